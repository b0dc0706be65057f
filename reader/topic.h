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

// The not-found page for a topic, a viewer's page of its own address:
// manual-viewer://viewer/not-found?<topic, escaped>. The origin answers it naming the topic.
std::string TopicNotFoundUri(std::string_view topic);

// How a launch hands its topic to the running viewer over the session bus, whose Open takes
// URIs: manual-viewer://viewer/topic?<topic, escaped>. Only the bus carries it; a URL of the
// origin handed over is itself a topic.
std::string TopicHandOverUri(std::string_view topic);
// The topic a URI of TopicHandOverUri carries; nullopt for any other URI.
std::optional<std::string> TopicOfHandOver(std::string_view uri);

// A page topic of the manual's root as the same page in one of its folders ("de"): the path and
// the URL within it, the query and fragment kept.
TopicTarget TopicInFolder(const TopicTarget& page, std::string_view folder);

// Of the pages (paths within the folder) that hold an id, the one a bare "#fragment" opens: the
// start page, else the shortest path, else the first by byte order. Empty for none.
std::string ChoosePageForFragment(std::vector<std::string> paths, std::string_view start_page);

// The origin's URL of a page at a fragment (the fragment escaped as a URL needs it).
std::string ManualUriAtFragment(std::string_view path, std::string_view fragment);
