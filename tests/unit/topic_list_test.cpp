// The list of the manual's places (--list-topics) and the bare "#id" look-up, from the index: the
// list names what a reader can be taken to, one line each, and the look-up finds every id.
#include "reader/search/topic_list.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "reader/search/manual_index.h"
#include "tests/unit/help_folder.h"

namespace {

using namespace search;

// Keeps the written text and its counts together, so a test can compare both after the index they
// came from is gone.
struct Listed {
  std::string lines;
  TopicListSummary summary;
};

// Indexes the folder anew on each call, so every page must be written before the call and two
// calls never share an index. Tests that also look ids up build their own index instead.
Listed ListOf(const HelpFolder& help, PageDepth depth = PageDepth::Anchors) {
  ManualIndex index(help.root());
  index.Refresh({}, nullptr, depth);
  std::ostringstream out;
  const TopicListSummary summary = WriteTopicList(index, out);
  return {out.str(), summary};
}

struct ListCase {
  const char* what;
  std::string html;   // the body of p.html, in a manual of three pages
  std::string lines;  // what is listed of p.html
  // Ids refused for their form rather than for their place. Rows that leave it out expect 0, so
  // ids in scripts, navigation or hidden elements must not be counted here.
  std::size_t odd_ids = 0;
};

TEST(TopicList, NamesThePlacesAReaderCanBeTakenTo) {
  // Exactly at the limit: the row that uses it expects this id to be listed, and the same id with
  // one "m" more to be counted as odd.
  const std::string long_id(kLongestListedId, 'l');
  const ListCase cases[] = {
      {"a heading without its mark",
       "<h2 id=s>Setup<a class=headerlink href=\"#s\">\u00b6</a></h2>", "#s\tp.html\tSetup\n"},
      {"an anchor on the mark itself takes its heading",
       "<h2 id=x>Title<a name=m href=\"#x\">\u00b6</a></h2><p>Text \u00e9t\u00e9</p>",
       "#x\tp.html\tTitle\n#m\tp.html\tTitle\n"},
      {"a mark that is no link", "<dt id=\"os.path\">os.path \u00b6</dt><h3 id=c>C#</h3>",
       "#os.path\tp.html\tos.path\n#c\tp.html\tC#\n"},
      {"a section by its heading, not the links before it",
       "<section id=new><a href=src>source</a><a href=\"#new\">\u00a7</a>"
       "<h4>pub fn new()</h4><p>Makes one.</p></section>",
       "#new\tp.html\tpub fn new()\n"},
      {"an empty anchor before a heading", "<a name=x></a><h2>Title</h2><p>Text</p>",
       "#x\tp.html\tTitle\n"},
      {"an empty element takes its heading, never the footer",
       "<h1>Search</h1><p>The form.</p><div id=\"search-progress\"></div>"
       "<footer>\u00a9 Powered by Sphinx</footer>",
       "#search-progress\tp.html\tSearch\n"},
      {"an empty element under no heading", "<span id=top></span><p>Text</p>", "#top\tp.html\t\n"},
      {"scripts, styles and templates",
       "<script id=documentation_options>var x</script><style id=themeStyle>p{}</style>"
       "<template id=t><p id=inner>x</p></template><p>Text</p>",
       ""},
      {"navigation",
       "<nav id=menu><a id=m1 href=\"#\">x</a></nav><div role=navigation id=side>"
       "y</div><p>Text</p>",
       ""},
      {"hidden elements",
       "<div hidden id=h>a</div><div aria-hidden=true id=ah>b</div>"
       "<div style=\"display: none\" id=dn>c</div><p>Text</p>",
       ""},
      {"an id the parser would cut at a control character", "<p id=\"ctl&#1;&#27;[31mred\">x</p>",
       "", 1},
      {"a reference in hexadecimal, in a name", "<a name=\"x&#X1B;y\">x</a>", "", 1},
      {"a reference before the tag is not the tag's",
       "<!-- <p id=\"&#1;\"> --><p title=\"&#1;\" id=fine>x</p>", "#fine\tp.html\tx\n"},
      {"control characters and blanks in ids", "<p id=\"a\x1b[31mb\">x</p><p id=\"a b\">y</p>", "",
       2},
      {"ids up to 256 bytes, no longer", "<p id=" + long_id + ">x</p><p id=" + long_id + "m>y</p>",
       "#" + long_id + "\tp.html\tx\n", 1},
      {"bidirectional controls escaped", "<p id=\"bidi\u202eevil\">Text \u2067x\u2069 y</p>",
       "#bidi\\u202eevil\tp.html\tText \\u2067x\\u2069 y\n"},
      {"control characters in a text are blanks", "<pre id=p>a\u0085b</pre>", "#p\tp.html\ta b\n"},
  };
  for (const ListCase& c : cases) {
    // A new folder for each row, so no page of an earlier row is indexed with it.
    HelpFolder help;
    // The two filler pages hold no ids and add no lines. They keep each id of p.html on one page
    // of three, too small a share to pass for an id of the template.
    help.Write("a.html", "<p>a</p>");
    help.Write("b.html", "<p>b</p>");
    help.Write("p.html", c.html);
    const Listed listed = ListOf(help);
    EXPECT_EQ(listed.lines, c.lines) << c.what;
    EXPECT_EQ(listed.summary.odd_ids, c.odd_ids) << c.what;
  }
}

TEST(TopicList, LeavesOutTheTemplatesIdsAndPathsNoLineCarries) {
  HelpFolder help;
  const std::string page = "<div id=main-content><h1 id=own>Own</h1></div>";
  help.Write("a.html", page);
  help.Write("b.html", page);
  help.Write("c.html", "<h1 id=main-content>Half</h1>");
  help.Write("d.html", "<h1 id=own>Other</h1><p id=rare>Rare</p><p id=main-content></p>");
  // A line break or a tab in a path would split a line or shift its columns, so these two pages
  // are left out whole. They still count as pages: "own" is on 3 of 7 and stays, while 3 of 5
  // would be a larger share than the 4 of 7 that drops "main-content".
  help.Write("line\nbreak.html", "<p id=x>x</p>");
  help.Write("tab\t.html", "<p id=y>y</p>");
  // A direction control does not break the line format, so this page is listed with its path
  // escaped and is not counted as odd.
  help.Write("\u202e.html", "<p id=z>z</p>");
  ManualIndex index(help.root());
  index.Refresh({}, nullptr, PageDepth::Anchors);
  std::ostringstream out;
  const TopicListSummary summary = WriteTopicList(index, out);
  // main-content is on four of seven pages; own on three, so it stays.
  EXPECT_EQ(out.str(),
            "#own\ta.html\tOwn\n"
            "#own\tb.html\tOwn\n"
            "#own\td.html\tOther\n"
            "#rare\td.html\tRare\n"
            "#z\t\\u202e.html\tz\n");
  // The pages with the line break and the tab in their names.
  EXPECT_EQ(summary.odd_pages, 2u);
  // One for each line written: "own" counts three times, once per page, and the dropped
  // "main-content" not at all.
  EXPECT_EQ(summary.places, 5u);
  // The look-up still finds every id, the template's too.
  EXPECT_EQ(PagesHoldingId(index, "main-content"),
            (std::vector<std::string>{"a.html", "b.html", "c.html", "d.html"}));
  // The look-up returns the path as it is, tab included, even for a page the list leaves out.
  EXPECT_EQ(PagesHoldingId(index, "y"), std::vector<std::string>{"tab\t.html"});
}

// A list of some of the pages (the root's, without its language folders): the others are not
// listed and count for nothing, not even in telling the template's ids.
TEST(TopicList, OfThePagesAskedFor) {
  HelpFolder help;
  help.Write("a.html", "<h1 id=shared>A</h1>");
  help.Write("b.html", "<h1 id=shared>B</h1>");
  help.Write("c.html", "<h1 id=own>C</h1>");
  // Were these three counted, "shared" would be on only 2 of 6 pages and would be listed.
  for (const char* page : {"de/a.html", "de/b.html", "de/c.html"})
    help.Write(page, "<h1 id=other>D</h1>");
  ManualIndex index(help.root());
  index.Refresh({}, nullptr, PageDepth::Anchors);
  std::ostringstream out;
  // The filter gets the path relative to the manual's root and keeps a page by returning true.
  WriteTopicList(index, out, [](const std::string& path) { return !path.starts_with("de/"); });
  // "shared" is on two of the three pages asked for: the template's.
  EXPECT_EQ(out.str(), "#own\tc.html\tC\n");
}

// What the list leaves out for its place in the page can still be the target of a bare "#id".
TEST(TopicList, ALookUpFindsHiddenAndScriptIdsButNoCutOne) {
  HelpFolder help;
  help.Write("p.html",
             "<script id=s>x</script><div hidden id=h></div><nav id=n></nav>"
             "<p id=\"ctl&#1;x\">x</p>");
  ManualIndex index(help.root());
  index.Refresh({}, nullptr, PageDepth::Anchors);
  for (const char* id : {"s", "h", "n"})
    EXPECT_EQ(PagesHoldingId(index, id), std::vector<std::string>{"p.html"}) << id;
  // The stored id is "ctl", a control character and "x". Finding it under "ctl" would send a
  // reader to an id the page never wrote.
  EXPECT_TRUE(PagesHoldingId(index, "ctl").empty());
}

TEST(TopicList, TheSameFromAnIndexOfAnchorsAndAFullOne) {
  HelpFolder help;
  help.Write("Help.html",
             "<main><h1 id=a>A \u00b6</h1><p id=b>Text</p></main>"
             "<footer id=f>Foot</footer>");
  help.Write("x.html", "<h2 id=c>C</h2>");
  // Equality alone would also hold for two empty lists, so the next check pins the text.
  EXPECT_EQ(ListOf(help, PageDepth::Anchors).lines, ListOf(help, PageDepth::Full).lines);
  // With two pages each id is on exactly half of them, which is not enough to drop it. The
  // footer's id is listed too, unlike one in navigation.
  EXPECT_EQ(ListOf(help).lines,
            "#a\tHelp.html\tA\n#b\tHelp.html\tText\n#f\tHelp.html\tFoot\n"
            "#c\tx.html\tC\n");
}

}  // namespace
