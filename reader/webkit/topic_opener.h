// Shows a topic in the manual pane: the page it names, scrolled to its fragment, or the origin's
// not-found page naming it. The rules are topic.h's; the look-ups they leave (whether the file is
// there, which page holds an id) are made here, in the manual's folder of the reader's language
// first and in its root for what that lacks (reader/manual.h). A bare "#fragment" is looked up in
// the manual's one index, on its thread, so the window never waits for a large manual and a
// manual is read once a process, whatever the number of topics.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

void OpenTopic(WebKitWebView* view, const std::string& topic);

struct TopicTarget;
// The one line on standard error that says why a topic is not shown.
void ReportRefusedTopic(const std::string& topic, const TopicTarget& target);
