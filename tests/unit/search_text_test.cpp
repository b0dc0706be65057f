// Reading a page's visible text with libxml2's HTML parser: what shows and what does not, the
// page's charset, and pages that are not well formed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "reader/search/page_text.h"

namespace {

using search::ExtractPageText;

std::string BodyOf(const std::string& html) {
  const auto page = ExtractPageText(html);
  return page ? page->body : "<none>";
}

// One page and the body text expected of it; `what` is printed when they differ, so it has to tell
// the cases of a table apart.
struct BodyCase {
  const char* what;
  std::string html;
  std::string body;
};

// Blocks are joined by a single line break with none at the end, while inline tags add nothing:
// "one <b>two</b>three" runs together as "one twothree". Something hidden takes everything inside
// it along, as the paragraph in the hidden div shows.
TEST(PageText, OnlyWhatTheReaderSeesAndOneLinePerBlock) {
  const BodyCase cases[] = {
      {"inline elements join, blanks collapse", "<p>one <b>two</b>three\n\t four</p>",
       "one twothree four"},
      {"blocks are lines", "<h1>Title</h1><p>first</p><div>second<br>third</div><li>item",
       "Title\nfirst\nsecond\nthird\nitem"},
      {"table cells are lines", "<table><tr><td>a</td><td>b</td></tr></table>", "a\nb"},
      {"scripts and styles", "<p>a<script>var x = 'secret';</script>b<style>p{}</style>c</p>",
       "abc"},
      {"script-less fallbacks and templates", "<noscript>x</noscript><template>y</template>z", "z"},
      {"the hidden attribute", "<p>shown</p><p hidden>secret</p><div hidden><p>deep</p></div>",
       "shown"},
      {"inline styles that hide",
       "<p style=\"display: none\">a</p><span STYLE='Visibility:Hidden'>"
       "b</span><p style='color:red'>c</p>",
       "c"},
      {"aria-hidden, until-found shows",
       "<p aria-hidden=\"true\">a</p><p aria-hidden=false>b</p>"
       "<p hidden=until-found>c</p>",
       "b\nc"},
      {"closed dialogs, open ones show", "<dialog>a</dialog><dialog open>b</dialog>", "b"},
      {"the head holds no body text", "<head><title>T</title><meta name=x content=y></head>z", "z"},
      {"entities", "<p>caf&eacute; &amp; &lt;tag&gt; &#x41;&#66;</p>", "caf\u00e9 & <tag> AB"},
      {"preformatted text keeps its lines", "<pre>line one\n  line two</pre>",
       "line one\nline two"},
      {"comments", "<p>a<!-- b -->c</p>", "ac"},
      {"unclosed paragraphs", "<p>one<p>two<p>three", "one\ntwo\nthree"},
      {"a page cut short", "<html><body><div><span>cut", "cut"},
      {"stray end tags", "</div><p>a</i></b> b</span>", "a b"},
      {"an attribute left open swallows the rest, as in a browser", "<p>a</p><p class=\"x>b</p>",
       "a"},
      {"no markup at all", "just text", "just text"},
      {"an empty file", "", ""},
      {"markup and no text", "<html><body></body></html>", ""},
  };
  // EXPECT and not ASSERT, so one wrong case does not keep the later ones from running.
  for (const BodyCase& c : cases) EXPECT_EQ(BodyOf(c.html), c.body) << c.what;
}

// Only the head's title counts: the one inside the svg is neither the page's title nor part of its
// body. A hidden heading is missing from the headings as well as from the body, which keeps the
// two in step.
TEST(PageText, TitleAndHeadings) {
  const auto page = ExtractPageText(
      "<html><head><title>  The\n Manual </title></head><body><h1>Start <em>here</em></h1>"
      "<p>text</p><h3 hidden>gone</h3><h2>Next</h2><svg><title>tip</title></svg></body></html>");
  // Ends the test here when nothing was read, since the lines below look inside the result.
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title, "The Manual");
  EXPECT_EQ(page->headings, (std::vector<std::string>{"Start here", "Next"}));
  EXPECT_EQ(page->body, "Start here\ntext\nNext");
}

TEST(PageText, CountsTheTextOfLinks) {
  const struct {
    const char* html;
    // The length expected of all the text within links. A blank inside one piece counts, so "the
    // guide" is 3 + 1 + 5 = 9, but one where two pieces meet does not, so "one ", "two" and
    // "three" make 3 + 3 + 5 = 11.
    std::size_t link_text;
  } cases[] = {
      {"<p>plain prose</p>", 0},
      {"<p>see <a href=a.html>the guide</a> now</p>", 9},
      // The blanks between pieces of text count for neither.
      {"<p><a href=a.html>one <b>two</b></a> <a href=b.html>three</a></p>", 11},
      // Anchors without an address are no links; hidden links show nothing.
      {"<p><a name=x>target</a><a href=a hidden>gone</a></p>", 0},
      {"<ul><li><a href=a>ab</a><li><a href=b>c</a></ul>", 3},
  };
  for (const auto& c : cases) {
    const auto page = ExtractPageText(c.html);
    ASSERT_TRUE(page) << c.html;
    // The body is printed too, since a wrong count often comes from text wrongly kept or dropped
    // there.
    EXPECT_EQ(page->link_text, c.link_text) << c.html << " body " << page->body;
  }
}

// Here `html` holds the raw bytes of the page in its own charset, and `body` the same text in
// UTF-8, whatever the page was written in.
struct CharsetCase {
  const char* what;
  std::string html;
  std::string body;
};

TEST(PageText, ThePagesOwnCharset) {
  // The UTF-16 page contains zero bytes, so its string needs an explicit length: 2 for the mark, 6
  // for the opening tag, 6 for three letters and 8 for the end tag, 22 in all. In the last case
  // the byte 0xE9 is not valid UTF-8 and nothing names a charset, so it is read as a single-byte
  // Western letter.
  const CharsetCase cases[] = {
      {"UTF-8 without a declaration", "<p>Gr\xc3\xbc\xc3\x9f \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85</p>",
       "Gr\u00fc\u00df \u0633\u0644\u0627\u0645"},
      {"meta charset", "<meta charset=\"iso-8859-1\"><p>caf\xe9</p>", "caf\u00e9"},
      {"meta http-equiv",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; "
       "charset=windows-1251\"><p>\xcf\xf0\xe8\xe2\xe5\xf2</p>",
       "\u041f\u0440\u0438\u0432\u0435\u0442"},
      {"Shift_JIS", "<meta charset=\"Shift_JIS\"><p>\x8c\x9f\x8d\xf5</p>", "\u691c\u7d22"},
      {"UTF-16 with its byte-order mark",
       std::string("\xff\xfe<\0p\0>\0\x1f\x04@\x04\x38\x04<\0/\0p\0>\0", 22), "\u041f\u0440\u0438"},
      {"bytes that are not UTF-8 and no declaration", "<p>caf\xe9 ol\xe9</p>",
       "caf\u00e9 ol\u00e9"},
  };
  for (const CharsetCase& c : cases) EXPECT_EQ(BodyOf(c.html), c.body) << c.what;
}

// Content is chosen in steps: a main element or role first, then all the articles together, then
// the whole page, which also serves when the marked part shows nothing. Navigation is dropped even
// from a whole page, and its role is matched as one word of a list, in either case.
TEST(PageText, TheContentAndNotTheThemesNavigation) {
  const BodyCase cases[] = {
      {"navigation is left out",
       "<nav>Contents Next</nav><div role=navigation>Previous topic</div>"
       "<div role='region NAVIGATION'>menu</div><p>text</p>",
       "text"},
      {"a page that marks its main content: that alone",
       "<div class=sidebar>Table of Contents</div><div class=body role=main><h1>Setup</h1>"
       "<p>Install it.</p></div><footer>Copyright</footer>",
       "Setup\nInstall it."},
      {"<main> before <article>",
       "<article>teaser</article><main>real <article>inner</article>"
       "</main><aside>more</aside>",
       "real\ninner"},
      {"every article when there is no main",
       "<div>menu</div><article>one</article><div>ads</div><article>two</article>", "one\ntwo"},
      {"marked content that shows nothing keeps the whole page",
       "<main hidden>x</main><p>visible</p>", "visible"},
      {"header links after headings, inside or beside them",
       "<h1>Setup<a class=headerlink href=#setup>\u00b6</a></h1><p>a</p>"
       "<h2>Use</h2><a href=#use> # </a><p>b <a href=#x>\u00a7</a></p>"
       "<h3>Link <a href=#l>\U0001f517</a></h3>",
       "Setup\na\nUse\nb \u00a7\nLink"},
      {"a heading's link with words is text", "<h2><a href=#s>Section</a> one</h2>", "Section one"},
  };
  for (const BodyCase& c : cases) EXPECT_EQ(BodyOf(c.html), c.body) << c.what;

  // The headings that stay are those of the content, where they now stand.
  const auto page = ExtractPageText(
      "<h1>Site</h1><div role=main><h1>Page<a href=#p>\u00b6</a></h1><p>x</p><h2>Part</h2></div>");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->body, "Page\nx\nPart");
  // "Site" is a heading of the page but stands outside the main content, so it must not be listed:
  // the body holds no such line.
  EXPECT_EQ(page->headings, (std::vector<std::string>{"Page", "Part"}));
  using Span = std::pair<std::uint32_t, std::uint32_t>;
  EXPECT_EQ(page->heading_spans, (std::vector<Span>{{0, 4}, {6, 11}}));
}

// Tags inside a title are text and keep their spelling, capitals and quotes included, while
// entities are decoded and blanks collapsed. A title may therefore come out looking like markup,
// as "<b>Books</b>" does, and has to be handled as plain text.
TEST(PageText, TitlesAsThePaneShowsThem) {
  const struct {
    const char* html;
    const char* title;
  } cases[] = {
      {"<title>Using <vector> in C++</title><p>x", "Using <vector> in C++"},
      {"<title>A <B class=\"x\">bold</B> &amp; <i>it</title>", "A <B class=\"x\">bold</B> & <i>it"},
      {"<title>&lt;b&gt;Books&lt;/b&gt;</title>", "<b>Books</b>"},
      {"<TITLE>  two\n  lines </TITLE>", "two lines"},
      // A tag first in the title, and one of an element with no end (no end tag is made up).
      {"<title><img src=x onerror=alert(1)> raw</title>", "<img src=x onerror=alert(1)> raw"},
      {"<title lang=en><b>Bold</b> <br/>line <hr></title><p>x", "<b>Bold</b> <br/>line <hr>"},
  };
  for (const auto& c : cases) {
    const auto page = ExtractPageText(c.html);
    ASSERT_TRUE(page) << c.html;
    EXPECT_EQ(page->title, c.title) << c.html;
  }
}

TEST(PageText, LinkTextIsCounted) {
  // Three kinds of anchor in one page: real links, a named anchor that is text but no link, and a
  // header link whose sign is left out of the body and so must be left out of the count as well.
  const auto page = ExtractPageText(
      "<p>Some prose <a href=a.html>one link</a> <a name=x>no link</a></p>"
      "<h2>Head<a class=headerlink href=#h>\u00b6</a></h2><ul><li><a href=b.html>two</a></ul>");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->body, "Some prose one link no link\nHead\ntwo");
  // "one link" and "two": the blank and the line break before them count for neither.
  EXPECT_EQ(page->link_text, 11u);
}

// A page's headings never closed, each a heading in a browser: their text together is no
// longer than the page's (each used to hold the rest of the page).
TEST(PageText, HeadingsNeverClosedTakeNoMoreThanThePage) {
  // Each heading yields just "word", so the total is 20000 * 4 = 80000 bytes, below a body that
  // also has the line breaks. If each held all that follows it, they would add up to some 200
  // million words.
  std::string html;
  for (int i = 0; i < 20000; ++i) html += "<h1>word ";
  const auto page = ExtractPageText(html);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->headings.size(), 20000u);
  std::size_t total = 0;
  for (const std::string& heading : page->headings) total += heading.size();
  EXPECT_LE(total, page->body.size());
  EXPECT_EQ(page->headings.back(), "word");
}

// Pages made to keep libxml2 busy: stray end tags after deep nesting (each makes it search
// every open element), a tag with many attributes (each checked against all before it).
TEST(PageText, APageThatKeepsTheParserBusyIsGivenUp) {
  // With 2000 elements open, 300000 stray end tags could cost 600 million steps, so the page is
  // refused for its depth. The shallow page below has a third as many strays but only three open
  // elements, and must still be read.
  std::string deep_strays;
  for (int i = 0; i < 2000; ++i) deep_strays += "<div>";
  for (int i = 0; i < 300000; ++i) deep_strays += "</p>";
  search::PageFault fault{};
  EXPECT_FALSE(ExtractPageText(deep_strays, {}, &fault));
  EXPECT_EQ(fault, search::PageFault::TooDeep);

  std::string strays = "<div><div><div>";
  for (int i = 0; i < 100000; ++i) strays += "</p>";
  strays += "<p>end";
  EXPECT_EQ(BodyOf(strays), "end");  // shallow: quick, and read

  // The names all differ, so none can be dropped early as a repeat; checking each against those
  // before it takes about 20 billion comparisons, far beyond the 200 milliseconds allowed.
  std::string attributes = "<p ";
  for (int i = 0; i < 200000; ++i) attributes += "a" + std::to_string(i) + " ";
  attributes += ">text";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ExtractPageText(attributes, {.max_time = std::chrono::milliseconds(200)}, &fault));
  // `fault` still held TooDeep from the first page, so this also shows that a later failure
  // replaces the earlier reason.
  EXPECT_EQ(fault, search::PageFault::TooSlow);
  // Processor time, so a busy machine takes longer, but nowhere near the minutes it would take.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(PageText, ReadingStopsAtOnceWhenCancelled) {
  std::string attributes = "<p ";
  for (int i = 0; i < 200000; ++i) attributes += "a" + std::to_string(i) + " ";
  std::atomic<bool> cancel{false};
  std::chrono::steady_clock::time_point cancelled;
  // The page must still be parsing when the flag is set after 100 milliseconds, hence the same
  // costly attributes as above. The time is stored before the flag, so the delay measured covers
  // the whole wait.
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancelled = std::chrono::steady_clock::now();
    cancel = true;
  });
  search::PageFault fault{};
  EXPECT_FALSE(ExtractPageText(attributes, {.cancel = &cancel}, &fault));
  const auto stopped = std::chrono::steady_clock::now();
  // Joining comes before `cancelled` is read, as that variable is not atomic. The check above is
  // an EXPECT because an early return would destroy a thread not yet joined, which ends the
  // program.
  canceller.join();
  EXPECT_EQ(fault, search::PageFault::Cancelled);
  EXPECT_LT(stopped - cancelled, std::chrono::seconds(2));

  // A source that fails is a page that cannot be read.
  EXPECT_FALSE(ExtractPageText([](char*, int) { return -1; }, {}, &fault));
  // The source reports its error with a negative count; a count of zero would be the ordinary end
  // of the input.
  EXPECT_EQ(fault, search::PageFault::ReadFailed);
}

// The results are thrown away: a page or a refusal will do, as long as the call returns. A crash,
// such as a stack used up by 200000 nested elements, would end the whole test program.
TEST(PageText, DeepNestingAndGarbageEndCleanly) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<div><span>";
  deep += "bottom";
  EXPECT_NO_FATAL_FAILURE((void)ExtractPageText(deep));
  std::string garbage;
  // 7919 is odd, so each run of 256 steps gives every byte value once, zero included; the 4096
  // bytes are 16 such rounds and the same on each run.
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 7919) & 0xff));
  EXPECT_NO_FATAL_FAILURE((void)ExtractPageText(garbage));
  // The length is given because the string would otherwise stop at its first zero byte: 3 for the
  // tag, 3 zeros and 4 for the end tag.
  EXPECT_NO_FATAL_FAILURE((void)ExtractPageText(std::string("<p>\0\0\0</p>", 10)));
}

}  // namespace
