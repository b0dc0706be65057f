// Matching as readers expect it: case and accents ignored, words found by ICU's boundaries in any
// script, all words required, quoted phrases, and the ranking of the pages found.
#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <string>
#include <vector>

#include "reader/search/indexed_page.h"
#include "reader/search/search_query.h"
#include "reader/search/text_fold.h"

namespace {

using namespace search;

struct MatchCase {
  const char* query;
  const char* text;
  bool found;
};

// A page with a title and a body of plain text, no headings.
PageText Text(const char* title, const std::string& body) {
  PageText text;
  text.title = title;
  text.body = body;
  return text;
}

// A page as the extractor reads it from HTML.
IndexedPage FromHtml(const char* path, const char* html, TextFolder& folder) {
  return IndexPage(path, ExtractPageText(html).value(), folder);
}

bool Finds(TextFolder& folder, const char* query, const char* text) {
  const IndexedPage page = IndexPage("p.html", Text("", text), folder);
  return MatchPage(page, ParseQuery(query, folder)).has_value();
}

TEST(SearchMatching, Table) {
  const MatchCase cases[] = {
      // Case, accents and compatibility forms.
      {"install", "INSTALLING the program", true},
      {"Über", "uber alles", true},
      {"uber", "\u00dcber alles", true},
      {"\u00fcber", "U\u0308ber, decomposed", true},
      {"cafe", "Caf\u00e9 cr\u00e8me", true},
      {"CAF\u00c9", "caf\u00e9", true},
      {"strasse", "Stra\u00dfe", true},
      {"file", "the \ufb01le menu", true},
      {"abc", "\uff21\uff22\uff23", true},
      {"don't", "don\u2019t panic", true},
      // Persian and Arabic: Arabic kaf and yeh, vowel points, the zero-width non-joiner.
      {"\u06a9\u062a\u0627\u0628", "\u0627\u06cc\u0646 \u0643\u062a\u0627\u0628 \u062e\u0648\u0628",
       true},
      {"\u0643\u0650\u062a\u064e\u0627\u0628", "\u06a9\u062a\u0627\u0628", true},
      {"\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645",
       "\u0645\u064a\u062e\u0648\u0627\u0647\u0645", true},
      // Cyrillic and Greek: case, the diaeresis of ё, but й stays a letter of its own.
      {"\u043f\u0440\u0438\u0432\u0435\u0442",
       "\u041f\u0420\u0418\u0412\u0415\u0422, \u043c\u0438\u0440", true},
      {"\u0451\u043b\u043a\u0430", "\u0415\u043b\u043a\u0430", true},
      {"\u043c\u043e\u0439", "\u043c\u043e\u0438 \u0434\u0440\u0443\u0437\u044c\u044f", false},
      {"\u03ac\u03bb\u03c6\u03b1", "\u0391\u039b\u03a6\u0391", true},
      // Words begin at word boundaries, also inside dotted and underscored names.
      {"stall", "install", false},
      {"path", "os.path.join", true},
      {"join", "os.path.join", true},
      {"init", "__init__", true},
      {"os.path", "import os.path", true},
      {"e-mail", "send an E-Mail", true},
      {"e-mail", "email", false},
      // Several words, all required, in any order.
      {"print page", "the page you print", true},
      {"print missing", "the page you print", false},
      {"  print   page  ", "print the page", true},
      // Quoted phrases.
      {"\"print page\"", "page print", false},
      {"\"print page\"", "print the page", false},
      {"\"print page\"", "Print, page!", true},
      {"\u201cprint page\u201d", "print page", true},
      {"\"print page", "print page", true},
      {"\"print page\"", "print\npage", false},  // lines are blocks of the page
      // Scripts written without spaces: any character may begin a word.
      {"\u641c\u7d22", "\u5728\u624b\u518c\u4e2d\u641c\u7d22\u6240\u6709\u9875\u9762", true},
      {"\u691c\u7d22",
       "\u3059\u3079\u3066\u306e\u30da\u30fc\u30b8\u3092\u691c\u7d22\u3057\u307e\u3059", true},
      {"\u30da\u30fc\u30b8", "\u3059\u3079\u3066\u306e\u30da\u30fc\u30b8", true},
      {"python", "\u65e5\u672cPython", true},
      {"\u304b", "\u304c", false},  // the sound mark makes another kana
      {"\uac80\uc0c9", "\uc804\uccb4 \uac80\uc0c9 \uae30\ub2a5", true},
      // Nothing to look for.
      {"", "anything", false},
      {"!!! ...", "anything !!!", false},
  };
  TextFolder folder;
  for (const MatchCase& c : cases)
    EXPECT_EQ(Finds(folder, c.query, c.text), c.found) << c.query << " in " << c.text;
}

TEST(SearchMatching, QueryTermsArePhrasesWordsAndNoRepeats) {
  TextFolder folder;
  const SearchQuery query = ParseQuery("Print \"the Page\" print e-mail \"\" ,", folder);
  ASSERT_EQ(query.terms.size(), 3u);
  EXPECT_EQ(query.terms[0].folded, "print");
  EXPECT_FALSE(query.terms[0].phrase);
  EXPECT_EQ(query.terms[1].folded, "the page");
  EXPECT_TRUE(query.terms[1].phrase);
  EXPECT_EQ(query.terms[1].typed, "the Page");
  EXPECT_EQ(query.terms[2].folded, "e mail");
}

TEST(SearchMatching, AQueryIsCappedAndSplitInOnePass) {
  TextFolder folder;
  // Far more words than are searched for: the first ones, each once, and a note that it was cut.
  std::string many;
  for (int i = 0; i < 150000; ++i) many += "w" + std::to_string(i % 5000) + " ";
  const SearchQuery query = ParseQuery(many, folder);
  ASSERT_EQ(query.terms.size(), kMaxQueryTerms);
  EXPECT_TRUE(query.shortened);
  EXPECT_EQ(query.terms.front().folded, "w0");
  EXPECT_EQ(query.terms.back().folded, "w" + std::to_string(kMaxQueryTerms - 1));
  EXPECT_FALSE(ParseQuery("a b a b \"a b\"", folder).shortened);
  // The length is cut where a character ends, never inside one.
  const std::string latin(kMaxQueryBytes + 1, 'x');
  EXPECT_EQ(CapQueryLength(latin).size(), kMaxQueryBytes);
  std::string wide = "x";
  while (wide.size() < kMaxQueryBytes + 10) wide += "\u0436";  // two bytes each, from byte 1
  EXPECT_EQ(CapQueryLength(wide).size(), kMaxQueryBytes - 1);
  EXPECT_EQ(CapQueryLength("short"), "short");
}

TEST(SearchMatching, TitleThenHeadingsThenHowOften) {
  TextFolder folder;
  const std::vector<IndexedPage> pages = {
      FromHtml("often.html", "<title>Other</title><h1>Other</h1><p>zoom zoom zoom zoom zoom",
               folder),
      FromHtml("twice.html", "<title>Other</title><p>zoom and zoom", folder),
      FromHtml("heading.html", "<title>Other</title><h1>Other</h1><h2>Zoom</h2><p>once", folder),
      FromHtml("title.html", "<title>Zooming in</title><p>nothing here", folder),
      // Generated pages, mostly links, below every page of prose: an index with the word
      // everywhere, and a table of contents with it in its title.
      FromHtml("genindex.html",
               "<title>Index</title><h1>Index</h1><h2>Z</h2><ul><li><a href=a>zoom()</a> "
               "<a href=b>zoom (module)</a><li><a href=c>zoom_in</a><li><a href=d>zoom_out</a> "
               "(in module)</ul>",
               folder),
      FromHtml("contents.html",
               "<title>Zoom contents</title><ul><li><a href=a>Zooming in</a>"
               "<li><a href=b>Zooming out</a></ul>",
               folder),
  };
  const SearchQuery query = ParseQuery("zoom", folder);
  std::vector<std::pair<PageMatch, const IndexedPage*>> found;
  for (const IndexedPage& page : pages) {
    const auto match = MatchPage(page, query);
    ASSERT_TRUE(match) << page.path;
    found.emplace_back(*match, &page);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return RanksBefore(a.first, *a.second, b.first, *b.second);
  });
  std::vector<std::string> order;
  order.reserve(found.size());
  for (const auto& f : found) order.push_back(f.second->path);
  EXPECT_EQ(order, (std::vector<std::string>{"title.html", "heading.html", "often.html",
                                             "twice.html", "contents.html", "genindex.html"}));
  EXPECT_TRUE(pages[4].mostly_links);
  EXPECT_FALSE(pages[0].mostly_links);
}

TEST(SearchMatching, ThePageTitleFallsBackToItsHeadingThenItsFileName) {
  TextFolder folder;
  EXPECT_EQ(FromHtml("a/b.html", "<h1>First</h1><h1>Second</h1>", folder).title, "First");
  EXPECT_EQ(FromHtml("a/b.html", "<p>x", folder).title, "b.html");
}

std::string Marked(const Excerpt& e) {
  std::string out = e.cut_before ? "..." : "";
  std::size_t at = 0;
  for (const auto& [b, end] : e.marks) {
    out += e.text.substr(at, b - at) + "[" + e.text.substr(b, end - b) + "]";
    at = end;
  }
  return out + e.text.substr(at) + (e.cut_after ? "..." : "");
}

Excerpt ExcerptFor(TextFolder& folder, const char* query, const std::string& body) {
  const IndexedPage page = IndexPage("p.html", Text("", body), folder);
  const SearchQuery q = ParseQuery(query, folder);
  const auto match = MatchPage(page, q);
  EXPECT_TRUE(match) << query;
  return match ? MakeExcerpt(page, q, *match, folder) : Excerpt{};
}

TEST(SearchExcerpt, MarksTheMatchesAsThePageWritesThem) {
  TextFolder folder;
  Excerpt e = ExcerptFor(folder, "cafe", "At the Caf\u00e9 we\nmeet.");
  EXPECT_EQ(Marked(e), "At the [Caf\u00e9] we meet.");
  EXPECT_EQ(e.first_match, "Caf\u00e9");

  e = ExcerptFor(folder, "\"print the\" page", "You can print, the page, and the PAGE again.");
  EXPECT_EQ(Marked(e), "You can [print, the] [page], and the [PAGE] again.");
  EXPECT_EQ(e.first_match, "print, the");

  e = ExcerptFor(folder, "uber", "U\u0308ber alles");
  EXPECT_EQ(e.first_match, "U\u0308ber");
}

TEST(SearchExcerpt, ALongPageIsCutAroundTheFirstMatch) {
  TextFolder folder;
  std::string body;
  for (int i = 0; i < 2000; ++i) body += "filler" + std::to_string(i) + " ";
  body += "needle and more needle ";
  for (int i = 0; i < 2000; ++i) body += "after" + std::to_string(i) + " ";
  const Excerpt e = ExcerptFor(folder, "needle", body);
  EXPECT_TRUE(e.cut_before);
  EXPECT_TRUE(e.cut_after);
  EXPECT_LT(e.text.size(), 300u);
  ASSERT_EQ(e.marks.size(), 2u);
  EXPECT_EQ(e.text.substr(e.marks[0].first, e.marks[0].second - e.marks[0].first), "needle");
  EXPECT_EQ(e.first_match, "needle");
  EXPECT_NE(e.text.find("filler1999"), std::string::npos);
  EXPECT_NE(e.text.front(), ' ');
}

bool IsUtf8(const std::string& s) {
  for (int32_t i = 0, n = static_cast<int32_t>(s.size()); i < n;) {
    UChar32 c = 0;
    U8_NEXT(s.data(), i, n, c);
    if (c < 0) return false;
  }
  return true;
}

TEST(SearchExcerpt, TextWithoutBlanksIsCutBetweenCharacters) {
  TextFolder folder;
  std::string body;
  for (int i = 0; i < 100; ++i) body += "\u65e5\u672c\u8a9e";
  body += "\u691c\u7d22";
  for (int i = 0; i < 100; ++i) body += "\u65e5\u672c\u8a9e";
  const Excerpt e = ExcerptFor(folder, "\u691c\u7d22", body);
  EXPECT_TRUE(e.cut_before && e.cut_after);
  EXPECT_TRUE(IsUtf8(e.text));
  EXPECT_EQ(e.first_match, "\u691c\u7d22");
  ASSERT_EQ(e.marks.size(), 1u);
  // The page's start, when the match is in the title alone, is cut between characters too.
  const IndexedPage page = IndexPage("p.html", Text("\u691c\u7d22", body.substr(0, 600)), folder);
  const SearchQuery q = ParseQuery("\u691c\u7d22", folder);
  const auto match = MatchPage(page, q);
  ASSERT_TRUE(match);
  EXPECT_TRUE(IsUtf8(MakeExcerpt(page, q, *match, folder).text));
}

TEST(SearchExcerpt, AMatchInTheTitleAloneShowsThePagesStart) {
  TextFolder folder;
  const IndexedPage page = IndexPage("p.html", Text("Zoom", "The start."), folder);
  const SearchQuery q = ParseQuery("zoom", folder);
  const auto match = MatchPage(page, q);
  ASSERT_TRUE(match);
  const Excerpt e = MakeExcerpt(page, q, *match, folder);
  EXPECT_EQ(e.text, "The start.");
  EXPECT_TRUE(e.marks.empty());
  EXPECT_TRUE(e.first_match.empty());
}

TEST(SearchExcerpt, ATitleMatchOnALongPageEndsTheOpeningBetweenWholeLetters) {
  TextFolder folder;
  // Two-byte letters with no blank among them: the cut cannot fall at a blank, and must not fall
  // inside a letter.
  std::string body;
  for (int i = 0; i < 400; ++i) body += "\u00ff";
  const IndexedPage page = IndexPage("p.html", Text("Zoom", body), folder);
  const SearchQuery q = ParseQuery("zoom", folder);
  const auto match = MatchPage(page, q);
  ASSERT_TRUE(match);
  const Excerpt e = MakeExcerpt(page, q, *match, folder);
  EXPECT_TRUE(e.cut_after);
  ASSERT_FALSE(e.text.empty());
  EXPECT_EQ(e.text.size() % 2, 0u);
  EXPECT_EQ(body.compare(0, e.text.size(), e.text), 0);
}

TEST(SearchFold, FoldsWordsAndGaps) {
  TextFolder folder;
  EXPECT_EQ(folder.Fold("  Hello,  World!\n(Again) "), "hello world\nagain");
  EXPECT_EQ(folder.Fold("Ma\u00dfe \ufb01"), "masse fi");
  EXPECT_EQ(folder.Fold("..."), "");
}

}  // namespace
