// Topics: which place of the manual a topic names, what is refused, how a topic travels in the
// hand-over to a running viewer, which page a bare fragment opens, and the topics the index lists.
#include "reader/topic.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "reader/manual.h"
#include "reader/search/manual_index.h"
#include "reader/search/topic_list.h"

namespace {

namespace fs = std::filesystem;
using Kind = TopicTarget::Kind;

// One topic as typed and what it should parse to. The uri stays percent-encoded, while path and
// fragment are decoded: "a%20b.html" keeps its "%20" in the uri and has the path "a b.html".
struct PageCase {
  std::string topic;
  std::string uri, path, fragment;
};

TEST(ParseTopic, PathsAndOriginUrlsNameAPageWithItsQueryAndFragment) {
  // A query shows up in the uri alone, never in path or fragment. A closing slash likewise stays
  // in the uri but is dropped from the path: "guide/setup/" gives "guide/setup".
  const PageCase cases[] = {
      {"printing.html", "manual-viewer://help/printing.html", "printing.html", ""},
      {"guide/setup/", "manual-viewer://help/guide/setup/", "guide/setup", ""},
      {"reference/api.html#open-file", "manual-viewer://help/reference/api.html#open-file",
       "reference/api.html", "open-file"},
      // Blanks and non-Latin letters stand as they are; a "%" begins an escape, as in a URL.
      {"Kapitel \u00fc/Seite 1.html?x=\u00e4#ziel-\u00fc",
       "manual-viewer://help/Kapitel%20%C3%BC/Seite%201.html?x=%C3%A4#ziel-%C3%BC",
       "Kapitel \u00fc/Seite 1.html", "ziel-\u00fc"},
      {"a%20b.html", "manual-viewer://help/a%20b.html", "a b.html", ""},
      {"\u0645\u0633\u0627\u0639\u062f\u0629.html",
       "manual-viewer://help/%D9%85%D8%B3%D8%A7%D8%B9%D8%AF%D8%A9.html",
       "\u0645\u0633\u0627\u0639\u062f\u0629.html", ""},
      // Dots that stay inside the folder are resolved.
      {"guide/../printing.html", "manual-viewer://help/printing.html", "printing.html", ""},
      {"./printing.html", "manual-viewer://help/printing.html", "printing.html", ""},
      {"manual-viewer://help/printing.html#paper", "manual-viewer://help/printing.html#paper",
       "printing.html", "paper"},
      {"MANUAL-VIEWER://help/Seite%20zwei.html", "manual-viewer://help/Seite%20zwei.html",
       "Seite zwei.html", ""},
  };
  for (const PageCase& c : cases) {
    const TopicTarget target = ParseTopic(c.topic);
    // An assertion, since comparing the parts of a refused topic would say nothing; the reason in
    // the message tells why it was refused.
    ASSERT_EQ(target.kind, Kind::Page) << c.topic << ": " << target.reason;
    EXPECT_EQ(target.uri, c.uri) << c.topic;
    EXPECT_EQ(target.path, c.path) << c.topic;
    EXPECT_EQ(target.fragment, c.fragment) << c.topic;
  }
}

TEST(ParseTopic, AFragmentAloneIsLookedForInEveryPage) {
  // The "#" is not part of the fragment, and escapes are decoded, so "#%C3%BCber" and "#über" name
  // the same id. A "#" with nothing after it names no id and is refused.
  EXPECT_EQ(ParseTopic("#open-file").kind, Kind::Fragment);
  EXPECT_EQ(ParseTopic("#open-file").fragment, "open-file");
  EXPECT_EQ(ParseTopic("#%C3%BCber").fragment, "\u00fcber");
  EXPECT_EQ(ParseTopic("#\u00fcber uns").fragment, "\u00fcber uns");
  EXPECT_EQ(ParseTopic("#").kind, Kind::Refused);
}

TEST(ParseTopic, WhateverLeavesTheManualIsRefusedWithAReason) {
  // Dots count after decoding, so "%2e%2e/" is refused just as "../" is.
  // "guide/../../outside.html" goes down one folder and up two, ending above the manual, while
  // "guide/../printing.html" in the first test ends inside it. The host must be "help" exactly: a
  // longer name, a port or the viewer's own host is refused, even under the right scheme.
  const char* const cases[] = {
      "../outside.html",
      "guide/../../outside.html",
      "%2e%2e/outside.html",
      "guide/%2E%2E/%2e%2e/outside.html",
      "a%2Fb.html",  // a "/" inside a segment
      "a%00.html",
      "/etc/passwd",
      "//etc/passwd",
      "file:///etc/passwd",
      "FILE:printing.html",
      "https://example.org/printing.html",
      "javascript:alert(1)",
      "C:\\Manual\\printing.html",
      "manual-viewer://help/../outside.html",
      "manual-viewer://help/%2e%2e/outside.html",
      "manual-viewer://helpx/printing.html",
      "manual-viewer://help:80/printing.html",
      "manual-viewer://viewer/search?q=x",
  };
  for (const char* topic : cases) {
    const TopicTarget target = ParseTopic(topic);
    // Printing the uri shows where a wrongly accepted topic would have led.
    EXPECT_EQ(target.kind, Kind::Refused) << topic << " -> " << target.uri;
    EXPECT_FALSE(target.reason.empty()) << topic;
    EXPECT_TRUE(target.uri.empty()) << topic;
  }
}

// The hand-over on the bus and the not-found page each carry any topic, each at an address of its
// own: the one is never taken for the other.
TEST(TopicHandOver, CarriesAnyTopicUnchanged) {
  // Some of these are topics ParseTopic refuses, such as "../outside.html": the hand-over carries
  // text and does not judge it. "a%20b?x=1&y=#z" must come back with its "%20" still written out
  // and not cut at "&", "=" or "#".
  const std::string topics[] = {"printing.html#paper",
                                "#\u00fcber uns",
                                "a%20b?x=1&y=#z",
                                "../outside.html",
                                "\"quoted\" 'too'",
                                "/etc/passwd",
                                "manual-viewer://help/x.html#y"};
  for (const std::string& topic : topics) {
    const std::string uri = TopicHandOverUri(topic);
    EXPECT_TRUE(uri.starts_with("manual-viewer://viewer/topic?")) << uri;
    // find_first_of looks for any one of the four characters. A bare "#" would begin a fragment,
    // and what follows it would no longer belong to the query.
    EXPECT_EQ(uri.find_first_of(" #\"'"), std::string::npos) << uri;
    EXPECT_EQ(TopicOfHandOver(uri), topic) << uri;
    const std::string not_found = TopicNotFoundUri(topic);
    EXPECT_TRUE(not_found.starts_with("manual-viewer://viewer/not-found?")) << not_found;
    EXPECT_EQ(not_found.find_first_of(" #\"'"), std::string::npos) << not_found;
    // Both addresses are on the host "viewer", so the path has to tell them apart.
    EXPECT_EQ(TopicOfHandOver(not_found), std::nullopt) << not_found;
  }
  // Near misses, each giving no value rather than an empty topic: a manual page, the right host
  // with another path, the path "topic" on the wrong host, and another scheme.
  EXPECT_EQ(TopicOfHandOver("manual-viewer://help/printing.html"), std::nullopt);
  EXPECT_EQ(TopicOfHandOver("manual-viewer://viewer/search?q=x"), std::nullopt);
  EXPECT_EQ(TopicOfHandOver("manual-viewer://help/topic?x"), std::nullopt);
  EXPECT_EQ(TopicOfHandOver("https://example.org/_viewer/topic?x"), std::nullopt);
}

// The same page in the reader's language folder: its path and URL move, what follows the path
// stays.
TEST(TopicInFolder, MovesThePathAndKeepsTheQueryAndFragment) {
  // "./" is the manual's own folder, so its moved path is just "de", with no slash left over,
  // while the uri ends in "de/".
  const struct {
    std::string topic, uri, path;
  } cases[] = {
      {"install.html#requirements", "manual-viewer://help/de/install.html#requirements",
       "de/install.html"},
      {"guide/setup/?x=1", "manual-viewer://help/de/guide/setup/?x=1", "de/guide/setup"},
      {"Seite \u00fc.html#ziel-\u00fc", "manual-viewer://help/de/Seite%20%C3%BC.html#ziel-%C3%BC",
       "de/Seite \u00fc.html"},
      {"./", "manual-viewer://help/de/", "de"},
      {"manual-viewer://help/a.html?q#f", "manual-viewer://help/de/a.html?q#f", "de/a.html"},
  };
  for (const auto& c : cases) {
    const TopicTarget page = ParseTopic(c.topic);
    ASSERT_EQ(page.kind, Kind::Page) << c.topic;
    const TopicTarget moved = TopicInFolder(page, "de");
    EXPECT_EQ(moved.uri, c.uri) << c.topic;
    EXPECT_EQ(moved.path, c.path) << c.topic;
    // Compared with the parsed page rather than with written-out values, as the move must pass
    // both through. The path has lost its closing slash, so trailing_slash is where that is
    // remembered.
    EXPECT_EQ(moved.fragment, page.fragment) << c.topic;
    EXPECT_EQ(moved.trailing_slash, page.trailing_slash) << c.topic;
  }
}

TEST(ChoosePageForFragment, StartPageThenShortestPathThenByName) {
  using V = std::vector<std::string>;
  EXPECT_EQ(ChoosePageForFragment(V{}, "Help.html"), "");
  // The start page wins although "x.html" is shorter.
  EXPECT_EQ(ChoosePageForFragment(V{"a/b/c.html", "Help.html", "x.html"}, "Help.html"),
            "Help.html");
  // The start page is not among the candidates, so it is not chosen. "a.html" and "b.html" are
  // equally long, and the name decides, not the order in the list.
  EXPECT_EQ(ChoosePageForFragment(V{"guide/long.html", "b.html", "a.html"}, "Help.html"), "a.html");
  EXPECT_EQ(ChoosePageForFragment(V{"guide/setup.html"}, "Help.html"), "guide/setup.html");
}

// The ids as the index records them, listed for --list-topics and looked up for a bare fragment.
TEST(TopicList, EveryIdOfEveryPageWithTheTextItMarks) {
  // The process id keeps runs at the same time apart; the blank and the "ü" put the index to work
  // on a path that needs care.
  const fs::path root =
      fs::temp_directory_path() / ("topic-test " + std::to_string(::getpid()) + " \u00fc");
  fs::create_directories(root / "guide");
  // The stream is a temporary, closed at the end of the statement, so the page is complete on disk
  // before the index reads it.
  const auto write = [&](const fs::path& file, const std::string& html) {
    std::ofstream(root / file, std::ios::binary) << html;
  };
  // The headerlink's sign is left out of the text "Start". The empty anchor is listed with the
  // heading before it, not the paragraph after it. An element with the same id and name is listed
  // once; hidden, empty and blank-holding ids are not listed.
  write("Help.html",
        "<h1 id=\"start\">Start <a class=\"headerlink\" href=\"#start\">\u00b6</a></h1>"
        "<a name=\"anchor\"></a><p>After the anchor</p>"
        "<a id=\"both\" name=\"both\">Both</a>"
        "<div hidden id=\"hidden-one\">Hidden</div><p id=\"\">no id</p>"
        "<p id=\"bad id\">blank in it</p>");
  // Repeats the id "start" from the other page, and its 300 letters are cut to 160 in the list.
  write("guide/Seite zwei.html",
        "<section id=\"paper\"><h2>Paper size</h2><p>Choose it.</p></section>"
        "<p id=\"start\">" +
            std::string(300, 'x') + "</p>");
  search::ManualIndex index(root);
  index.Refresh();
  std::ostringstream out;
  search::WriteTopicList(index, out);
  EXPECT_EQ(out.str(),
            "#start\tHelp.html\tStart\n"
            "#anchor\tHelp.html\tStart\n"
            "#both\tHelp.html\tBoth\n"
            "#paper\tguide/Seite zwei.html\tPaper size\n"
            "#start\tguide/Seite zwei.html\t" +
                std::string(160, 'x') + "\n");
  // An id found in several pages gives them all, the kind of list ChoosePageForFragment picks one
  // page from.
  EXPECT_EQ(search::PagesHoldingId(index, "start"),
            (std::vector<std::string>{"Help.html", "guide/Seite zwei.html"}));
  EXPECT_EQ(search::PagesHoldingId(index, "paper"),
            std::vector<std::string>{"guide/Seite zwei.html"});
  // A hidden element's id is missing from the list above but can still be looked up.
  EXPECT_EQ(search::PagesHoldingId(index, "hidden-one"), std::vector<std::string>{"Help.html"});
  EXPECT_TRUE(search::PagesHoldingId(index, "nothing").empty());
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

// The name that keeps one window per manual: one per product and per folder, whatever way the
// folder is reached.
TEST(ManualBusName, OneNamePerProductAndManual) {
  const fs::path root =
      fs::temp_directory_path() / ("instance-test " + std::to_string(::getpid()) + " \u00fc");
  fs::create_directories(root / "Hilfe A");
  fs::create_directories(root / "Hilfe B");
  fs::create_directory_symlink(root / "Hilfe A", root / "Link");
  const std::string a = (root / "Hilfe A").string(), b = (root / "Hilfe B").string();
  const std::string id = ManualBusName("org.example.Viewer", a);
  // "org.example.Viewer" has 18 characters, ".m" adds 2 and the part that tells folders apart 16,
  // 36 in all. The "m" keeps the last element from beginning with a digit, which is refused in
  // "1Viewer" below.
  ASSERT_EQ(id.size(), std::string("org.example.Viewer.m").size() + 16) << id;
  EXPECT_TRUE(id.starts_with("org.example.Viewer.m")) << id;
  EXPECT_EQ(ManualBusName("org.example.Viewer", a), id);
  // The link and the "/." spell the path differently but lead to the same folder, so the name must
  // follow the folder and not the text.
  EXPECT_EQ(ManualBusName("org.example.Viewer", (root / "Link").string()), id);
  EXPECT_EQ(ManualBusName("org.example.Viewer", (root / "Hilfe A" / ".").string()), id);
  EXPECT_NE(ManualBusName("org.example.Viewer", b), id);
  EXPECT_NE(ManualBusName("org.other.Viewer", a), ManualBusName("org.example.Viewer", a));
  // A hyphen, an underscore and a digit that does not come first are allowed in a product name.
  EXPECT_FALSE(ManualBusName("com.vendor-name.Help_1", a).empty());
  // A folder that is not there still has its name, the same each time.
  EXPECT_EQ(ManualBusName("org.example.Viewer", (root / "none").string()),
            ManualBusName("org.example.Viewer", (root / "none").string()));
  // One fault each: no name, an empty element, an element beginning with a digit, a blank. The
  // result is an empty name.
  for (const char* bad : {"", "org..Viewer", "org.example.1Viewer", "org.ex ample.V"})
    EXPECT_EQ(ManualBusName(bad, a), "") << bad;
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace
