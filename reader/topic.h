// Topics: the place in the manual a launch or a product asks the viewer to show. Plain string
// rules without GTK or WebKit, so that tables of cases reach them; the browser resolves what these
// leave open (which page holds an id, whether a file is there) in webkit/topic_opener.
//
// A topic is one of:
//  - a path within the manual, relative to the Help folder, read as a URL path relative to the
//    folder (blanks and non-Latin letters may stand as they are; "%" begins an escape), with an
//    optional "?query" and "#fragment": "printing.html", "guide/setup/", "api.html#open-file";
//  - a "#fragment" alone: the page of the manual that holds an element with that id;
//  - a URL of the manual's own origin: "manual-viewer://help/printing.html#paper".
// Whatever would leave the manual (".." above the folder, an absolute path, another scheme, the
// escapes the origin refuses) is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TopicTarget {
  enum class Kind {
    Page,      // `uri` is the origin's URL to load; `path` the file's path within the folder
    Fragment,  // `fragment` is the id (decoded) to look for in every page
    Refused,   // `reason` says why, for the reader
  };
  Kind kind = Kind::Refused;
  std::string uri;
  std::string path;
  bool trailing_slash = false;  // the path named a folder ("guide/")
  std::string fragment;
  std::string reason;
};

TopicTarget ParseTopic(std::string_view topic);

// The viewer's own request for a topic: manual-viewer://viewer/topic?<topic, escaped>. The
// window's start and a hand-over to a running viewer carry a topic in it; the browser resolves
// it, and the origin answers it with the not-found page naming the topic.
std::string TopicRequestUri(std::string_view topic);
// The topic a request of TopicRequestUri carries; nullopt for any other URI.
std::optional<std::string> TopicOfRequest(std::string_view uri);

// Of the pages (paths within the folder) that hold an id, the one a bare "#fragment" opens: the
// start page, else the shortest path, else the first by byte order. Empty for none.
std::string ChoosePageForFragment(std::vector<std::string> paths, std::string_view start_page);

// The origin's URL of a page at a fragment (the fragment escaped as a URL needs it).
std::string ManualUriAtFragment(std::string_view path, std::string_view fragment);
