// The index of a Help folder on disk, its worker thread, and the results page it produces.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "reader/regular_file.h"
#include "reader/search/index_holder.h"
#include "reader/search/manual_index.h"
#include "reader/search/results_page.h"
#include "reader/search/shared_index.h"
#include "tests/unit/help_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace search;

// Keeps the order of the hits, so comparing its result checks the ranking as well as which pages
// were found.
std::vector<std::string> PathsOf(const SearchResults& results) {
  std::vector<std::string> paths;
  for (const SearchHit& hit : results.hits) paths.push_back(hit.path);
  return paths;
}

// Three of the five files are pages: the extension counts in capitals too, while .txt and .css do
// not count although they hold the word. The expected order puts a match in title and heading
// before three in the text, and those before a single one.
TEST(ManualIndex, FindsPagesInEveryFolderBestFirst) {
  HelpFolder help;
  help.Write("Help.html", "<title>Start</title><p>Welcome. See printing.</p>");
  help.Write("print/Printing.HTM", "<title>Printing a page</title><h1>Printing</h1><p>Ctrl+P.");
  help.Write("\u0444\u0430\u0439\u043b\u044b/page two.html",
             "<title>Other</title><p>Printing, printing and printing again.</p>");
  help.Write("notes.txt", "printing");
  help.Write("style.css", "printing{}");
  ManualIndex index(help.root());
  // Making the index reads no pages; that is Refresh's work, so it has to come before the first
  // search.
  index.Refresh();
  EXPECT_EQ(index.PageCount(), 3u);
  const SearchResults results = index.Search("PRINTING");
  // Matching ignores case, but the query is handed back as typed so that it can be shown to the
  // reader.
  EXPECT_EQ(results.query, "PRINTING");
  EXPECT_EQ(results.pages_searched, 3u);
  EXPECT_EQ(PathsOf(results), (std::vector<std::string>{
                                  "print/Printing.HTM",
                                  "\u0444\u0430\u0439\u043b\u044b/page two.html", "Help.html"}));
  EXPECT_EQ(results.hits[0].title, "Printing a page");
  EXPECT_TRUE(index.Search("zzz").hits.empty());
  EXPECT_TRUE(index.Search("").hits.empty());
}

// One page changes, one is added and one goes between two refreshes. The word "apple" moves from
// a.html to c.html, so an index that kept old entries would find it twice, and one that missed the
// new page not at all.
TEST(ManualIndex, ChangedNewAndRemovedPagesAreSeenAtTheNextRefresh) {
  HelpFolder help;
  help.Write("a.html", "<p>apple</p>");
  help.Write("b.html", "<p>banana</p>");
  ManualIndex index(help.root());
  index.Refresh();
  // Shows that the first refresh did find the old text; without it the later checks could pass on
  // an index that had never read a.html.
  ASSERT_EQ(index.Search("apple").hits.size(), 1u);
  // The same size and, on a coarse clock, the same time: the change is still seen.
  help.Write("a.html", "<p>cherr</p>");
  help.Write("c.html", "<p>apple</p>");
  fs::remove(help.root() / "b.html");
  index.Refresh();
  EXPECT_EQ(PathsOf(index.Search("apple")), (std::vector<std::string>{"c.html"}));
  EXPECT_EQ(PathsOf(index.Search("cherr")), (std::vector<std::string>{"a.html"}));
  EXPECT_TRUE(index.Search("banana").hits.empty());
  EXPECT_EQ(index.PageCount(), 2u);
}

// Three names count as skipped: the dangling link, the pipe and the oversized file. The folder
// with a page's name is neither a page nor skipped. The content of binary.html is given with its
// length of 21 because it holds zero bytes, at which a plain C string would end.
TEST(ManualIndex, PagesThatCannotBeReadAreSkippedAndCounted) {
  HelpFolder help;
  help.Write("good.html", "<p>word</p>");
  fs::create_symlink(help.root() / "gone.html", help.root() / "dangling.html");
  // A pipe with a page's name: never opened for reading, so never waited on.
  ASSERT_EQ(::mkfifo((help.root() / "pipe.html").c_str(), 0600), 0);
  // A page over the size limit (a sparse file: nothing of it is read).
  {
    // The word is put into the file before it grows, so a reader that took in just the beginning
    // of a large page would show up as a further hit. One byte over the limit is enough to be left
    // out.
    std::ofstream(help.root() / "huge.html") << "<p>word</p>";
    fs::resize_file(help.root() / "huge.html", kMaxPageBytes + 1);
  }
  // Bytes that are no HTML at all make a page of what text they hold, as in a browser.
  help.Write("binary.html", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR word", 21));
  // A folder named like a page is no page.
  fs::create_directories(help.root() / "folder.html");
  ManualIndex index(help.root());
  index.Refresh();
  const SearchResults results = index.Search("word");
  EXPECT_EQ(results.pages_skipped, 3u);
  EXPECT_EQ(PathsOf(results), (std::vector<std::string>{"binary.html", "good.html"}));
}

// A name that was a regular file may be a pipe by the time it is opened (renamed over it): the
// open never waits, and the descriptor is what is checked.
TEST(RegularFile, OpensOnlyRegularFilesWithoutWaiting) {
  HelpFolder help;
  help.Write("page.html", "<p>x</p>");
  ASSERT_EQ(::mkfifo((help.root() / "pipe.html").c_str(), 0600), 0);
  // Opening follows the link, so the descriptor is that of the pipe and the fault is the same as
  // for the pipe's own name.
  fs::create_symlink(help.root() / "pipe.html", help.root() / "link to pipe.html");
  EXPECT_TRUE(RegularFile((help.root() / "page.html").c_str()));
  // Nobody ever writes to the pipe, so an open that waited for a writer would hang the test here
  // instead of failing it.
  for (const char* name : {"pipe.html", "link to pipe.html"}) {
    const RegularFile file((help.root() / name).c_str());
    EXPECT_FALSE(file) << name;
    EXPECT_EQ(file.fault(), RegularFile::Fault::NotRegular) << name;
  }
  // An absent name has a fault of its own, so callers can tell it from something that exists but
  // is no regular file.
  EXPECT_EQ(RegularFile((help.root() / "none.html").c_str()).fault(), RegularFile::Fault::Missing);
}

// The pages the origin serves: links to pages and folders followed wherever they lead, a page
// reached by several paths listed once, under the path with the fewest folders, then the first
// by name.
TEST(ManualIndex, PagesThroughSymbolicLinksAreSearchedOnce) {
  // The second folder lies outside the first, so the links lead out of the manual's root, and the
  // pages behind them must be found all the same.
  HelpFolder help, shared;
  shared.Write("python/library/os.html", "<title>os</title><p>quokka</p>");
  shared.Write("elsewhere.html", "<title>Elsewhere</title><p>quokka</p>");
  help.Write("Help.html", "<p>start</p>");
  fs::create_directories(help.root() / "z");
  // Debian's documentation packages link whole folders in, and pages too.
  fs::create_directory_symlink(shared.root() / "python", help.root() / "python");
  // os.html can now be reached as python/library/os.html, below two folders, and as
  // z/again/library/os.html, below three, so the first path is the one listed. The links z/a.html
  // and z/b.html lie equally deep, and there the name decides for a.html.
  fs::create_directory_symlink(shared.root() / "python", help.root() / "z" / "again");
  fs::create_symlink(shared.root() / "elsewhere.html", help.root() / "z" / "b.html");
  fs::create_symlink(shared.root() / "elsewhere.html", help.root() / "z" / "a.html");
  // A loop of folders ends.
  fs::create_directory_symlink(help.root(), help.root() / "z" / "up");
  ManualIndex index(help.root());
  index.Refresh();
  EXPECT_EQ(PathsOf(index.Search("quokka")),
            (std::vector<std::string>{"python/library/os.html", "z/a.html"}));
  // The three are Help.html, os.html and elsewhere.html, each counted once however many paths lead
  // to it. Further paths and the loop are not faults, so nothing counts as skipped.
  EXPECT_EQ(index.PageCount(), 3u);
  EXPECT_EQ(index.SkippedCount(), 0u);
}

// A folder link to the manual's own folder or one above it would walk the whole disk: it is not
// entered, and the pages beside the manual are not searched; a link elsewhere still is.
TEST(ManualIndex, AWalkStaysInsideTheManual) {
  HelpFolder outer, shared;
  outer.Write("beside.html", "<p>wombat</p>");
  outer.Write("Help/Help.html", "<p>start wombat</p>");
  shared.Write("page.html", "<p>wombat</p>");
  const fs::path help = outer.root() / "Help";
  fs::create_directory_symlink("/", help / "rootlink");
  fs::create_directory_symlink("..", help / "up");
  fs::create_directory_symlink("../..", help / "upper");
  fs::create_directory_symlink(".", help / "self");
  fs::create_directory_symlink(outer.root(), help / "absolute up");
  fs::create_directory_symlink(shared.root(), help / "shared");
  // The manual as a path through a link names it: "view/Help" with "view" a link to the folder
  // above it. What lies above "view" is above the manual too; seen from the folder itself, it
  // is a folder beside it.
  HelpFolder named;
  named.Write("beside view.html", "<p>wombat</p>");
  fs::create_directory_symlink(outer.root(), named.root() / "view");
  fs::create_directory_symlink(named.root(), help / "named up");
  const struct {
    fs::path manual;
    std::vector<std::string> found;
  } cases[] = {
      {help, {"Help.html", "named up/beside view.html", "shared/page.html"}},
      {named.root() / "view" / "Help", {"Help.html", "shared/page.html"}},
  };
  for (const auto& c : cases) {
    ManualIndex index(c.manual);
    index.Refresh();
    const SearchResults results = index.Search("wombat");
    EXPECT_EQ(PathsOf(results), c.found) << c.manual;
    EXPECT_FALSE(results.partial);
  }
}

TEST(ManualIndex, StopsAtACapOfPagesOrBytesAndSaysSo) {
  HelpFolder help;
  for (const char* name : {"a.html", "b.html", "c.html", "d/e.html", "d/f.html"})
    help.Write(name, "<p>numbat " + std::string(50, 'x') + "</p>");  // 64 bytes each
  const struct {
    IndexLimits limits;
    std::vector<std::string> searched;
    bool partial;
  } cases[] = {
      {{.max_pages = 3}, {"a.html", "b.html", "c.html"}, true},
      {{.max_bytes = 130}, {"a.html", "b.html"}, true},
      {{.max_pages = 5, .max_bytes = 5 * 64},
       {"a.html", "b.html", "c.html", "d/e.html", "d/f.html"},
       false},
  };
  for (const auto& c : cases) {
    ManualIndex index(help.root(), c.limits);
    index.Refresh();
    const SearchResults results = index.Search("numbat");
    EXPECT_EQ(PathsOf(results), c.searched);
    EXPECT_EQ(results.partial, c.partial);
    EXPECT_EQ(index.Partial(), c.partial);
    const std::string page = RenderResultsPage(
        results, {[](const SearchHit& hit) { return hit.path; }, [](std::size_t) { return ""; }});
    EXPECT_EQ(page.find("part of it was not searched") != std::string::npos, c.partial);
  }
}

// What the page hides is not indexed: its words find nothing, the page's shown words find it.
TEST(ManualIndex, HiddenTextDoesNotFindThePage) {
  const struct {
    const char* html;
    bool found;
  } cases[] = {
      {"<p hidden>okapi</p>", false},
      {"<div hidden=hidden><p>okapi</p></div>", false},
      {"<span aria-hidden=\"true\">okapi</span>", false},
      {"<span aria-hidden=TRUE>okapi</span>", false},
      {"<div style=\"display:none\"><b>okapi</b></div>", false},
      {"<div style=\"color: red; VISIBILITY : hidden\">okapi</div>", false},
      {"<template><p>okapi</p></template>", false},
      {"<noscript>okapi</noscript>", false},
      {"<span class=notable-traits aria-hidden=true><span>okapi</span></span>", false},
      {"<span aria-hidden=false>okapi</span>", true},
      {"<div hidden=until-found>okapi</div>", true},
      {"<div style=\"display: block\">okapi</div>", true},
  };
  HelpFolder help;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    help.Write("p" + std::to_string(i) + ".html", "<p>shown</p>" + std::string(cases[i].html));
  ManualIndex index(help.root());
  index.Refresh();
  const std::vector<std::string> found = PathsOf(index.Search("okapi"));
  EXPECT_EQ(index.Search("shown").total, std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(std::count(found.begin(), found.end(), "p" + std::to_string(i) + ".html") == 1,
              cases[i].found)
        << cases[i].html;
}

// The shared part has to begin or end at a separator and be common to enough titles, though not to
// all of them: ten of eleven are enough in the first case, two of four are too few. A single title
// has nothing to be compared with and stays whole.
TEST(TitleAffix, WhatAllTheManualsTitlesShareIsLeftOut) {
  const struct {
    const char* what;
    std::vector<std::string_view> titles;
    std::string prefix, suffix;
  } cases[] = {
      {"a suffix all share, one title without it (the start page)",
       {"bisect \u2014 Array bisection algorithm \u2014 Python 3.11.2 documentation",
        "Index \u2014 Python 3.11.2 documentation", "os \u2014 Python 3.11.2 documentation",
        "Search \u2014 Python 3.11.2 documentation", "glob \u2014 Python 3.11.2 documentation",
        "re \u2014 Python 3.11.2 documentation", "io \u2014 Python 3.11.2 documentation",
        "sys \u2014 Python 3.11.2 documentation", "time \u2014 Python 3.11.2 documentation",
        "json \u2014 Python 3.11.2 documentation", "3.11.2 Documentation"},
       "",
       " \u2014 Python 3.11.2 documentation"},
      {"a prefix", {"Manual: Setup", "Manual: Use", "Manual: Mend"}, "Manual: ", ""},
      {"a bar", {"Setup | Tool", "Use | Tool"}, "", " | Tool"},
      {"words shared without a separator stay", {"User Guide", "Admin Guide"}, "", ""},
      {"one page", {"Setup \u2014 Tool"}, "", ""},
      {"shared by too few", {"A - X", "B - X", "C - Y", "D"}, "", ""},
      {"hyphens inside words are no separator", {"Set-up", "Pick-up"}, "", ""},
  };
  for (const auto& c : cases) {
    const TitleAffix affix = SharedTitleAffix(c.titles);
    EXPECT_EQ(affix.prefix, c.prefix) << c.what;
    EXPECT_EQ(affix.suffix, c.suffix) << c.what;
  }
  // Titles made of separators are read in time proportional to them.
  std::string separators;
  // This makes a title of 400,000 bytes with a possible cut every four bytes. Comparing the whole
  // rest of the title at each cut would take time with the square of that length.
  for (int i = 0; i < 100000; ++i) separators += "a - ";
  separators += "end";
  const std::vector<std::string_view> long_titles{separators, separators};
  // The two titles are equal, yet the shared suffix reaches back over four separators and no
  // further, which bounds the work for each title.
  EXPECT_EQ(SharedTitleAffix(long_titles).suffix, " - a - a - a - end");

  const TitleAffix affix{"Manual: ", " | Tool"};
  // Both ends are taken off in one call. A title that consists of nothing but the suffix is given
  // back whole, since a result needs something to click on.
  EXPECT_EQ(affix.Strip("Manual: Setup | Tool"), "Setup");
  EXPECT_EQ(affix.Strip(" | Tool"), " | Tool");  // never to nothing
  EXPECT_EQ(affix.Strip("Other"), "Other");
}

// A tag inside a title element is plain text in HTML, so "&lt;vector&gt;" and "<vector>" must give
// the same title. The titles come out unescaped; escaping them is left to the results page.
TEST(ManualIndex, TitlesAreShownWithoutTheManualsOwnPart) {
  HelpFolder help;
  help.Write("a.html", "<title>Setup \u2014 Tool 2 documentation</title><p>word</p>");
  help.Write("b.html", "<title>Using &lt;vector&gt; \u2014 Tool 2 documentation</title><p>word");
  help.Write("c.html", "<title>Using <vector> in C++ \u2014 Tool 2 documentation</title><p>word");
  ManualIndex index(help.root());
  index.Refresh();
  std::vector<std::string> titles;
  for (const SearchHit& hit : index.Search("word").hits) titles.push_back(hit.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Setup", "Using <vector>", "Using <vector> in C++"}));
}

// A folder that does not exist must lead neither to an exception from Refresh nor to a failed
// search, just to zero pages.
TEST(ManualIndex, AFolderThatIsMissingIsAnEmptyManual) {
  ManualIndex index(fs::temp_directory_path() / "no such folder \u00e9");
  index.Refresh();
  EXPECT_EQ(index.PageCount(), 0u);
  EXPECT_TRUE(index.Search("word").hits.empty());
}

// The same index is first cancelled and later refreshed in full, so the test also shows that a
// cancelled refresh leaves it usable.
TEST(ManualIndex, ALargeManualReportsProgressAndCanBeCancelled) {
  HelpFolder help;
  std::string filler;
  for (int i = 0; i < 3000; ++i) filler += "<p>word" + std::to_string(i) + " and more text</p>";
  for (int i = 0; i < 200; ++i) help.Write("p" + std::to_string(i) + ".html", filler);
  ManualIndex index(help.root());
  // The first report comes before any page is read, whatever the machine's speed; cancelled
  // there, the refresh reads nothing.
  std::vector<std::pair<std::size_t, std::size_t>> reports;
  std::atomic<bool> cancel{false};
  index.Refresh(
      [&](std::size_t done, std::size_t of) {
        // The flag is set inside the first report, so the refresh must look at it again after
        // reporting and before it reads a page. The total of 200 is already known then, as the
        // files are listed first.
        reports.emplace_back(done, of);
        cancel = true;
      },
      &cancel);
  // An assertion and not an expectation, because front() on an empty vector is undefined.
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front(), (std::pair<std::size_t, std::size_t>{0, 200}));
  EXPECT_EQ(index.PageCount(), 0u);
  // Uncancelled, the reports count up to every page.
  std::size_t last_done = 0;
  ManualIndex counted(help.root());
  counted.Refresh([&](std::size_t done, std::size_t of) {
    // The number done may repeat but never fall, and the total stays the same from report to
    // report, as a progress bar needs it.
    EXPECT_GE(done, last_done);
    EXPECT_EQ(of, 200u);
    last_done = done;
  });
  EXPECT_EQ(counted.PageCount(), 200u);
  // What a cancelled refresh left out is read by the next.
  index.Refresh();
  // The variable cancel is still true, but this call is given no flag and so runs to its end.
  EXPECT_EQ(index.PageCount(), 200u);
  // The word stands once in each page. The total is checked and not the number of hits, because a
  // search returns one page of results at a time.
  EXPECT_EQ(index.Search("word2999").total, 200u);
}

TEST(ManualIndex, ResultsComeAPageAtATimeInOneRanking) {
  HelpFolder help;
  // Each page with the word a different number of times, so the ranking is one order.
  for (int i = 0; i < 250; ++i) {
    std::string words;
    // Page i holds the word i % 7 + 1 times: p0 once, p6 seven times, p7 once again. Many pages
    // therefore have equal counts, and their order among themselves must also be the same from one
    // search to the next.
    for (int n = 0; n <= i % 7; ++n) words += " kiwi";
    help.Write("p" + std::to_string(i) + ".html", "<p>" + words + "</p>");
  }
  ManualIndex index(help.root());
  index.Refresh();
  // The whole ranking in a single piece is the measure for the pages fetched one by one below.
  const SearchResults all = index.Search("kiwi", 0, SIZE_MAX);
  ASSERT_EQ(all.hits.size(), 250u);
  std::vector<std::string> paged;
  for (std::size_t from = 0; from < 250; from += kResultsPerPage) {
    const SearchResults page = index.Search("kiwi", from);
    EXPECT_EQ(page.total, 250u);
    EXPECT_EQ(page.first, from);
    // Pages are full except perhaps the last, which holds what is left of the 250.
    EXPECT_EQ(page.hits.size(), std::min<std::size_t>(kResultsPerPage, 250 - from));
    for (const SearchHit& hit : page.hits) paged.push_back(hit.path);
  }
  // Equal lists mean that no hit was lost or repeated where one page of results ends and the next
  // begins.
  EXPECT_EQ(paged, PathsOf(all));
  // A query of more terms than are searched for says so.
  std::string many = "kiwi";
  // With the "kiwi" already there this makes kMaxQueryTerms + 1 terms, one more than are searched
  // for.
  for (std::size_t i = 0; i < kMaxQueryTerms; ++i) many += " kiwi" + std::to_string(i);
  EXPECT_TRUE(index.Search(many).query_shortened);
  EXPECT_FALSE(all.query_shortened);
  // Past the end: nothing more, and the count still holds.
  const SearchResults beyond = index.Search("kiwi", 1000);
  EXPECT_TRUE(beyond.hits.empty());
  // A start past the end is drawn back to the total, so 1000 becomes 250.
  EXPECT_EQ(beyond.first, 250u);
  EXPECT_EQ(beyond.total, 250u);
}

// The title repeats a two-byte letter and a word, seven bytes each time, up to at least 100,000
// bytes, so a cut at a fixed byte could fall inside a letter.
TEST(ManualIndex, AResultsTitleStaysShort) {
  HelpFolder help;
  std::string title;
  while (title.size() < 100000) title += "\u0436word ";
  help.Write("long.html", "<title>" + title + "</title><p>word</p>");
  ManualIndex index(help.root());
  index.Refresh();
  const SearchResults results = index.Search("word");
  ASSERT_EQ(results.hits.size(), 1u);
  EXPECT_LT(results.hits[0].title.size(), 400u);
  EXPECT_TRUE(results.hits[0].title.ends_with("\u2026"));
  // EscapeHtml turns broken UTF-8 into U+FFFD, so finding none shows that the title was cut
  // between characters.
  EXPECT_EQ(EscapeHtml(results.hits[0].title).find("\uFFFD"), std::string::npos);
}

// Waits, with a deadline, for what a callback on the index's thread hands over.
template <typename T>
class Handed {
 public:
  std::function<void(T)> Take() {
    return [this](T value) {
      const std::lock_guard lock(mutex_);
      value_ = std::move(value);
      arrived_.notify_all();
    };
  }
  T Wait() {
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(
        arrived_.wait_for(lock, std::chrono::seconds(60), [&] { return value_.has_value(); }));
    T value = value_.value_or(T{});
    value_.reset();
    return value;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::optional<T> value_;
};

// What the index holds, page by page: its depth, or nothing.
std::map<std::string, PageDepth> DepthsOf(SharedIndex& shared) {
  Handed<std::map<std::string, PageDepth>> depths;
  shared.Use(PageDepth::Anchors, [take = depths.Take()](const ManualIndex& index) {
    std::map<std::string, PageDepth> seen;
    index.ForEachPage([&](const IndexedPage& page) { seen[page.path] = page.depth; });
    take(seen);
  });
  return depths.Wait();
}

// A topic before any search reads only the pages' anchors, and keeps them; the first search reads
// the pages in full, and a topic after it uses what the search read; only a changed page is
// read again.
TEST(SharedIndex, TopicsAndSearchesShareOneIndex) {
  HelpFolder help;
  help.Write("a.html", "<h1 id=one>One</h1><p>tapir</p>");
  help.Write("b.html", "<h1 id=two>Two</h1><p>tapir</p>");
  SharedIndex shared(help.root());
  Handed<std::vector<std::string>> found;
  shared.FindId("two", found.Take());
  EXPECT_EQ(found.Wait(), std::vector<std::string>{"b.html"});
  using Depths = std::map<std::string, PageDepth>;
  EXPECT_EQ(DepthsOf(shared),
            (Depths{{"a.html", PageDepth::Anchors}, {"b.html", PageDepth::Anchors}}));
  Handed<SearchResults> results;
  std::atomic<int> reports{0};
  shared.Search(
      "tapir", [&](std::size_t, std::size_t) { ++reports; }, results.Take());
  EXPECT_EQ(results.Wait().total, 2u);
  EXPECT_GT(reports.load(), 0);
  EXPECT_EQ(DepthsOf(shared), (Depths{{"a.html", PageDepth::Full}, {"b.html", PageDepth::Full}}));
  help.Write("b.html", "<h1 id=three>Three</h1><p>tapir tapir</p>");
  shared.FindId("three", found.Take());
  EXPECT_EQ(found.Wait(), std::vector<std::string>{"b.html"});
  EXPECT_EQ(DepthsOf(shared),
            (Depths{{"a.html", PageDepth::Full}, {"b.html", PageDepth::Anchors}}));
  // Nothing changed: the search reads the one page it lacks in full, and no other.
  std::atomic<std::size_t> to_read{0};
  shared.Search(
      "tapir", [&](std::size_t, std::size_t total) { to_read = total; }, results.Take());
  EXPECT_EQ(PathsOf(results.Wait()), (std::vector<std::string>{"b.html", "a.html"}));
  EXPECT_EQ(to_read.load(), 1u);
}

// The program's end stops every index at once, in the middle of a page too; what is asked after
// is never answered, by an index made before or after.
TEST(IndexHolder, OneIndexAFolderForTheWholeProcessUntilItsEnd) {
  HelpFolder one, two;
  std::string slow = "<p ";
  for (int i = 0; i < 300000; ++i) slow += "a" + std::to_string(i) + " ";
  one.Write("slow.html", slow + ">text");
  IndexHolder holder;
  SharedIndex& first = holder.Of(one.root());
  EXPECT_EQ(&holder.Of(one.root()), &first);
  EXPECT_NE(&holder.Of(two.root()), &first);
  std::atomic<bool> reading{false};
  first.Search("text", [&](std::size_t, std::size_t) { reading = true; }, {});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!reading && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(reading);
  const auto asked = std::chrono::steady_clock::now();
  holder.StopAll();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
  std::atomic<int> answers{0};
  first.FindId("x", [&](const std::vector<std::string>&) { ++answers; });
  HelpFolder three;
  holder.Of(three.root()).FindId("x", [&](const std::vector<std::string>&) { ++answers; });
  // Their threads have ended: nothing is left to answer.
  EXPECT_EQ(answers.load(), 0);
}

TEST(SharedIndex, SearchesOnItsOwnThreadInTheOrderAsked) {
  HelpFolder help;
  help.Write("one.html", "<p>alpha beta</p>");
  help.Write("two.html", "<p>beta</p>");
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<SearchResults> results;
  const std::thread::id caller = std::this_thread::get_id();
  {
    SharedIndex worker(help.root());
    for (const char* query : {"alpha", "beta", "gamma"})
      worker.Search(query, {}, [&](SearchResults r) {
        EXPECT_NE(std::this_thread::get_id(), caller);
        const std::lock_guard lock(mutex);
        results.push_back(std::move(r));
        arrived.notify_all();
      });
    std::unique_lock lock(mutex);
    ASSERT_TRUE(
        arrived.wait_for(lock, std::chrono::seconds(60), [&] { return results.size() == 3; }));
  }
  EXPECT_EQ(results[0].query, "alpha");
  EXPECT_EQ(results[0].total, 1u);
  EXPECT_EQ(results[0].hits.size(), 1u);
  EXPECT_EQ(results[1].hits.size(), 2u);
  EXPECT_TRUE(results[2].hits.empty());
}

// A page that keeps the parser busy for seconds (a tag of many attributes) holds up no ending.
TEST(SharedIndex, EndsAtOnceInTheMiddleOfAPage) {
  HelpFolder help;
  std::string slow = "<p ";
  for (int i = 0; i < 300000; ++i) slow += "a" + std::to_string(i) + " ";
  help.Write("slow.html", slow + ">text");
  std::atomic<bool> reading{false};
  std::chrono::steady_clock::time_point asked;
  {
    SharedIndex worker(help.root());
    worker.Search("text", 0, [&](std::size_t, std::size_t) { reading = true; }, {});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!reading && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(reading);
    asked = std::chrono::steady_clock::now();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
}

TEST(SharedIndex, GivesThePageOfResultsAskedFor) {
  HelpFolder help;
  for (int i = 0; i < 120; ++i) help.Write("p" + std::to_string(i) + ".html", "<p>fig</p>");
  std::mutex mutex;
  std::condition_variable arrived;
  std::optional<SearchResults> results;
  SharedIndex worker(help.root());
  worker.Search("fig", 100, {}, [&](SearchResults r) {
    const std::lock_guard lock(mutex);
    results = std::move(r);
    arrived.notify_all();
  });
  std::unique_lock lock(mutex);
  ASSERT_TRUE(
      arrived.wait_for(lock, std::chrono::seconds(60), [&] { return results.has_value(); }));
  EXPECT_EQ(results->first, 100u);
  EXPECT_EQ(results->hits.size(), 20u);
  EXPECT_EQ(results->total, 120u);
}

TEST(SharedIndex, EndsPromptlyWithSearchesStillWaiting) {
  HelpFolder help;
  for (int i = 0; i < 50; ++i) help.Write("p" + std::to_string(i) + ".html", "<p>word</p>");
  const auto start = std::chrono::steady_clock::now();
  {
    SharedIndex worker(help.root());
    for (int i = 0; i < 100; ++i) worker.Search("word", {}, {});
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(ResultsPage, EscapesEverythingFromThePagesAndTheReader) {
  SearchResults results;
  results.query = "<script>alert(1)</script> & \"q\"";
  results.pages_skipped = 2;
  SearchHit hit;
  // The link function percent-encodes the path and keeps its slash, giving a/%3Cb%3E.html. The
  // quotes it adds afterwards are for the renderer to escape, since they would otherwise end the
  // href attribute.
  hit.path = "a/<b>.html";
  hit.title = "<img src=x onerror=alert(1)>";
  hit.excerpt.text = "before <i>match</i> after";
  // Marks are byte offsets into the unescaped text, with the end left out: "before " takes 7 bytes
  // and "<i>match</i>" 12, hence 7 to 19. The text must be divided at the marks before it is
  // escaped, because escaping moves the offsets.
  hit.excerpt.marks = {{7, 19}};
  hit.excerpt.cut_before = true;
  results.hits.push_back(hit);
  // The renderer states the count from total and not from the number of hits, so it is set by hand
  // here.
  results.total = 1;
  const std::string html = RenderResultsPage(
      results, {[](const SearchHit& h) { return "x:/" + PercentEncode(h.path, true) + "?\"'"; },
                [](std::size_t) { return std::string("more"); }});
  // These checks hold just as long as the page's own markup uses none of these four tags; a style
  // that brought in <b> or <i> would fail them without any escaping being wrong.
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_EQ(html.find("<i>"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;q&quot;"),
            std::string::npos);
  EXPECT_NE(html.find("<mark>&lt;i&gt;match&lt;/i&gt;</mark>"), std::string::npos);
  EXPECT_NE(html.find("href=\"x:/a/%3Cb%3E.html?&quot;&#39;\""), std::string::npos);
  EXPECT_NE(html.find("1 page found"), std::string::npos);
  EXPECT_NE(html.find("2 pages could not be read."), std::string::npos);
  EXPECT_NE(html.find("\u2026before"), std::string::npos);
}

ResultLinks NoLinks() {
  return {[](const SearchHit&) { return std::string(); },
          [](std::size_t from) { return "from=" + std::to_string(from); }};
}

// A page of results as a search would return it, with the number shown set apart from the total:
// Found(200, 50, 250) is the last page of 250 hits.
SearchResults Found(std::size_t first, std::size_t shown, std::size_t total) {
  SearchResults results;
  results.query = "kiwi";
  results.first = first;
  results.total = total;
  for (std::size_t i = 0; i < shown; ++i) results.hits.push_back({"p.html", "Kiwi", {}});
  return results;
}

// Places count from 0 and the list's numbers from 1, so first 100 gives start="101". The link
// onward names how many really follow: after 100 to 199 of 250 it is "Next 50 results", and when
// one is left the number is dropped.
TEST(ResultsPage, ShowsAPageOfResultsWithLinksToTheOthers) {
  const struct {
    std::size_t first, shown, total;
    const char* start;     // of the list, or "" for none
    const char* previous;  // the link to earlier results, or ""
    const char* next;      // the link to later results, or ""
  } cases[] = {
      {0, 3, 3, "", "", ""},
      {0, 100, 250, "", "", "<a rel=\"next\" href=\"from=100\">Next 100 results</a>"},
      {100, 100, 250, " start=\"101\"", "<a rel=\"prev\" href=\"from=0\">Previous 100 results</a>",
       "<a rel=\"next\" href=\"from=200\">Next 50 results</a>"},
      {200, 50, 250, " start=\"201\"", "href=\"from=100\">Previous 100 results", ""},
      {0, 100, 101, "", "", "<a rel=\"next\" href=\"from=100\">Next result</a>"},
  };
  for (const auto& c : cases) {
    const std::string html = RenderResultsPage(Found(c.first, c.shown, c.total), NoLinks());
    SCOPED_TRACE(std::to_string(c.first) + " of " + std::to_string(c.total));
    EXPECT_NE(html.find(std::to_string(c.total) + " pages found"), std::string::npos);
    // The closing bracket belongs to what is sought, so a first page that carried a start
    // attribute would be noticed.
    EXPECT_NE(html.find("<ol class=\"results\"" + std::string(c.start) + ">"), std::string::npos);
    // The capital letter matters: rel="next" stands in the link's markup, while "Next" is in its
    // visible text alone.
    EXPECT_EQ(html.find("Previous") != std::string::npos, *c.previous != 0);
    EXPECT_EQ(html.find("Next") != std::string::npos, *c.next != 0);
    if (*c.previous) {
      EXPECT_NE(html.find(c.previous), std::string::npos);
    }
    if (*c.next) {
      EXPECT_NE(html.find(c.next), std::string::npos);
    }
    // The range is stated when not everything fits on the page: with first 100 and 100 shown it
    // reads "Results 101 to 200 are shown."
    const bool partial = c.shown < c.total;
    EXPECT_EQ(html.find("Results " + std::to_string(c.first + 1) + " to " +
                        std::to_string(c.first + c.shown) + " are shown.") != std::string::npos,
              partial);
  }
}

// Controls that embed, override or isolate text are replaced by their code in a span, so a name
// like gnp.exe cannot be made to read backwards. The span is real markup while the "<" next to it
// is still escaped. The two bytes E2 80 are the start of such a control cut short and become a
// single U+FFFD.
TEST(ResultsPage, BidirectionalControlsShowAndReorderNothing) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"gnp\u202Eexe.html", "gnp<span class=\"bidi-control\">U+202E</span>exe.html"},
      {"\u2066a\u2069<\u202A",
       "<span class=\"bidi-control\">U+2066</span>a"
       "<span class=\"bidi-control\">U+2069</span>&lt;"
       "<span class=\"bidi-control\">U+202A</span>"},
      // The marks that only set the direction of what stands beside them stay, as Persian and
      // Arabic text needs them; so does a zero-width non-joiner.
      {"a\u200Fb\u200Ec\u200Cd", "a\u200Fb\u200Ec\u200Cd"},
      {"bad\xE2\x80", "bad\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeShown(c.text), c.shown) << c.text;

  SearchResults results = Found(0, 1, 1);
  results.query = "q\u202Ex";
  results.hits[0] = {"dir\u202E/gnp.exe.html", "Title \u202Egnp.exe", {}};
  results.hits[0].excerpt.text = "before \u202Ematch after";
  // The mark begins with the control itself: three bytes for U+202E and five for "match" lead from
  // 7 to 15.
  results.hits[0].excerpt.marks = {{7, 15}};
  const std::string html = RenderResultsPage(results, NoLinks());
  // Nowhere in the page's body: only the tab's title keeps the query as typed.
  const std::string body = html.substr(html.find("<body>"));
  // The search for "<body>" above needs the tag to stay without attributes; if it is not found,
  // substr throws.
  EXPECT_EQ(body.find("\u202E"), std::string::npos);
  // Title, path, excerpt and query are looked at one by one because each is written at its own
  // place and could miss the replacement. The path is always laid out from left to right, so that
  // its folders keep their order.
  EXPECT_NE(body.find("<bdi>Title <span class=\"bidi-control\">U+202E</span>gnp.exe</bdi>"),
            std::string::npos);
  EXPECT_NE(body.find("<bdi dir=\"ltr\">dir<span class=\"bidi-control\">U+202E</span>/gnp"),
            std::string::npos);
  EXPECT_NE(body.find("<mark><span class=\"bidi-control\">U+202E</span>match</mark>"),
            std::string::npos);
  EXPECT_NE(body.find("<q><bdi>q<span class=\"bidi-control\">U+202E</span>x</bdi></q>"),
            std::string::npos);
}

// The first letter with a direction decides, whatever follows it: Persian before Latin is "rtl",
// Latin before Persian "ltr". Text without such a letter gives an empty answer, which lets the
// caller try something else.
TEST(ResultsPage, EachResultInItsOwnDirection) {
  const struct {
    const char* text;
    const char* dir;
  } cases[] = {
      {"Printing", "ltr"},
      {"\u06a9\u062a\u0627\u0628 Printing", "rtl"},          // Persian, then Latin
      {"123 \u2026 \u05e2\u05d1\u05e8\u05d9\u05ea", "rtl"},  // digits and marks are neither
      {"(1) Print \u06a9\u062a\u0627\u0628", "ltr"},
      {"123 ...", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DirectionOf(c.text), c.dir) << c.text;

  SearchResults results = Found(0, 3, 3);
  results.hits[0].title = "\u06a9\u062a\u0627\u0628";
  // No letter in the title: the excerpt's direction.
  results.hits[1].title = "42";
  results.hits[1].excerpt.text = "\u05e2\u05d1\u05e8\u05d9\u05ea";
  // The title has a direction, so the Hebrew excerpt does not change that of the whole result.
  results.hits[2].title = "Kiwi";
  results.hits[2].excerpt.text = "\u05e2\u05d1\u05e8\u05d9\u05ea";
  const std::string html = RenderResultsPage(results, NoLinks());
  std::vector<std::string> dirs;
  const std::string item = "<li class=\"result\" dir=\"";
  // Each search begins behind the last find, or the loop would never end. Three characters are
  // enough to tell "rtl" from "ltr".
  for (std::size_t at = 0; (at = html.find(item, at)) != std::string::npos;) {
    at += item.size();
    dirs.push_back(html.substr(at, 3));
  }
  EXPECT_EQ(dirs, (std::vector<std::string>{"rtl", "rtl", "ltr"}));
  // The excerpt finds its own direction, so the Hebrew text under "Kiwi" still reads from right to
  // left.
  EXPECT_NE(html.find("<p class=\"excerpt\" dir=\"auto\">"), std::string::npos);
}

TEST(ResultsPage, CountsAndText) {
  SearchResults none;
  none.query = "zzz";
  const std::string html = RenderResultsPage(none, NoLinks());
  EXPECT_NE(html.find("No pages found for <q><bdi>zzz</bdi></q>."), std::string::npos);
  EXPECT_EQ(html.find("searched for"), std::string::npos);
  // The page in html was made before this change, so the checks on it further down are still about
  // the query that was not shortened.
  none.query_shortened = true;
  EXPECT_NE(RenderResultsPage(none, NoLinks())
                .find("Only its first " + std::to_string(kMaxQueryTerms) +
                      " words and phrases were searched for."),
            std::string::npos);
  // With no hits there is neither an empty list nor a navigation block.
  EXPECT_EQ(html.find("<ol"), std::string::npos);
  EXPECT_EQ(html.find("<nav"), std::string::npos);
  EXPECT_EQ(html.find("could not be read"), std::string::npos);
  // 0xFF is never valid in UTF-8, and 0xC3 at the end lacks its second byte; each becomes one
  // U+FFFD and the letters around them stay. The literals are split so that the b is not read as
  // part of the hex escape.
  EXPECT_EQ(EscapeHtml("a\xff"
                       "b\xc3"),
            "a\uFFFD"
            "b\uFFFD");
  // With false the slash is encoded as well, whereas true keeps it for whole paths. The é is
  // encoded byte by byte as C3 A9, and the tilde may stand in an address as it is.
  EXPECT_EQ(PercentEncode("a b/\u00e9~", false), "a%20b%2F%C3%A9~");
}

}  // namespace
