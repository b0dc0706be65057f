// The index of a Help folder on disk, its worker thread, and the results page it produces.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/gtk/reader/regular_file.h"
#include "platform/gtk/reader/search/manual_index.h"
#include "platform/gtk/reader/search/results_page.h"
#include "platform/gtk/reader/search/search_worker.h"

namespace {

namespace fs = std::filesystem;
using namespace search;

// A Help folder of its own under the system's temporary folder, removed at the end; its name
// has a blank and non-Latin letters, as readers' folders may.
class HelpFolder {
 public:
  HelpFolder() {
    root_ = fs::temp_directory_path() /
            ("search-test " + std::to_string(::getpid()) + "-" + std::to_string(counter_++) +
             " \u041f\u043e\u043c\u043e\u0449\u044c");
    fs::create_directories(root_);
  }
  ~HelpFolder() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  HelpFolder(const HelpFolder&) = delete;
  HelpFolder& operator=(const HelpFolder&) = delete;

  const fs::path& root() const { return root_; }

  void Write(const std::string& path, const std::string& html) const {
    const fs::path file = root_ / path;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << html;
  }

 private:
  static inline int counter_ = 0;
  fs::path root_;
};

std::vector<std::string> PathsOf(const SearchResults& results) {
  std::vector<std::string> paths;
  for (const SearchHit& hit : results.hits) paths.push_back(hit.path);
  return paths;
}

TEST(ManualIndex, FindsPagesInEveryFolderBestFirst) {
  HelpFolder help;
  help.Write("Help.html", "<title>Start</title><p>Welcome. See printing.</p>");
  help.Write("print/Printing.HTM", "<title>Printing a page</title><h1>Printing</h1><p>Ctrl+P.");
  help.Write("\u0444\u0430\u0439\u043b\u044b/page two.html",
             "<title>Other</title><p>Printing, printing and printing again.</p>");
  help.Write("notes.txt", "printing");
  help.Write("style.css", "printing{}");
  ManualIndex index(help.root());
  index.Refresh();
  EXPECT_EQ(index.PageCount(), 3u);
  const SearchResults results = index.Search("PRINTING");
  EXPECT_EQ(results.query, "PRINTING");
  EXPECT_EQ(results.pages_searched, 3u);
  EXPECT_EQ(PathsOf(results), (std::vector<std::string>{
                                  "print/Printing.HTM",
                                  "\u0444\u0430\u0439\u043b\u044b/page two.html", "Help.html"}));
  EXPECT_EQ(results.hits[0].title, "Printing a page");
  EXPECT_TRUE(index.Search("zzz").hits.empty());
  EXPECT_TRUE(index.Search("").hits.empty());
}

TEST(ManualIndex, ChangedNewAndRemovedPagesAreSeenAtTheNextRefresh) {
  HelpFolder help;
  help.Write("a.html", "<p>apple</p>");
  help.Write("b.html", "<p>banana</p>");
  ManualIndex index(help.root());
  index.Refresh();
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

TEST(ManualIndex, PagesThatCannotBeReadAreSkippedAndCounted) {
  HelpFolder help;
  help.Write("good.html", "<p>word</p>");
  fs::create_symlink(help.root() / "gone.html", help.root() / "dangling.html");
  // A pipe with a page's name: never opened for reading, so never waited on.
  ASSERT_EQ(::mkfifo((help.root() / "pipe.html").c_str(), 0600), 0);
  // A page over the size limit (a sparse file: nothing of it is read).
  {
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
  fs::create_symlink(help.root() / "pipe.html", help.root() / "link to pipe.html");
  EXPECT_TRUE(RegularFile((help.root() / "page.html").c_str()));
  for (const char* name : {"pipe.html", "link to pipe.html"}) {
    const RegularFile file((help.root() / name).c_str());
    EXPECT_FALSE(file) << name;
    EXPECT_EQ(file.fault(), RegularFile::Fault::NotRegular) << name;
  }
  EXPECT_EQ(RegularFile((help.root() / "none.html").c_str()).fault(), RegularFile::Fault::Missing);
}

// The pages the origin serves: links to pages and folders followed wherever they lead, a page
// reached by several paths listed once, under the path with the fewest folders, then the first
// by name.
TEST(ManualIndex, PagesThroughSymbolicLinksAreSearchedOnce) {
  HelpFolder help, shared;
  shared.Write("python/library/os.html", "<title>os</title><p>quokka</p>");
  shared.Write("elsewhere.html", "<title>Elsewhere</title><p>quokka</p>");
  help.Write("Help.html", "<p>start</p>");
  fs::create_directories(help.root() / "z");
  // Debian's documentation packages link whole folders in, and pages too.
  fs::create_directory_symlink(shared.root() / "python", help.root() / "python");
  fs::create_directory_symlink(shared.root() / "python", help.root() / "z" / "again");
  fs::create_symlink(shared.root() / "elsewhere.html", help.root() / "z" / "b.html");
  fs::create_symlink(shared.root() / "elsewhere.html", help.root() / "z" / "a.html");
  // A loop of folders ends.
  fs::create_directory_symlink(help.root(), help.root() / "z" / "up");
  ManualIndex index(help.root());
  index.Refresh();
  EXPECT_EQ(PathsOf(index.Search("quokka")),
            (std::vector<std::string>{"python/library/os.html", "z/a.html"}));
  EXPECT_EQ(index.PageCount(), 3u);
  EXPECT_EQ(index.SkippedCount(), 0u);
}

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
  for (int i = 0; i < 100000; ++i) separators += "a - ";
  separators += "end";
  const std::vector<std::string_view> long_titles{separators, separators};
  EXPECT_EQ(SharedTitleAffix(long_titles).suffix, " - a - a - a - end");

  const TitleAffix affix{"Manual: ", " | Tool"};
  EXPECT_EQ(affix.Strip("Manual: Setup | Tool"), "Setup");
  EXPECT_EQ(affix.Strip(" | Tool"), " | Tool");  // never to nothing
  EXPECT_EQ(affix.Strip("Other"), "Other");
}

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

TEST(ManualIndex, AFolderThatIsMissingIsAnEmptyManual) {
  ManualIndex index(fs::temp_directory_path() / "no such folder \u00e9");
  index.Refresh();
  EXPECT_EQ(index.PageCount(), 0u);
  EXPECT_TRUE(index.Search("word").hits.empty());
}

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
        reports.emplace_back(done, of);
        cancel = true;
      },
      &cancel);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front(), (std::pair<std::size_t, std::size_t>{0, 200}));
  EXPECT_EQ(index.PageCount(), 0u);
  // Uncancelled, the reports count up to every page.
  std::size_t last_done = 0;
  ManualIndex counted(help.root());
  counted.Refresh([&](std::size_t done, std::size_t of) {
    EXPECT_GE(done, last_done);
    EXPECT_EQ(of, 200u);
    last_done = done;
  });
  EXPECT_EQ(counted.PageCount(), 200u);
  // What a cancelled refresh left out is read by the next.
  index.Refresh();
  EXPECT_EQ(index.PageCount(), 200u);
  EXPECT_EQ(index.Search("word2999").hits.size(), 200u);
}

TEST(SearchWorker, SearchesOnItsOwnThreadInTheOrderAsked) {
  HelpFolder help;
  help.Write("one.html", "<p>alpha beta</p>");
  help.Write("two.html", "<p>beta</p>");
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<SearchResults> results;
  const std::thread::id caller = std::this_thread::get_id();
  {
    SearchWorker worker(help.root());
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
  EXPECT_EQ(results[0].hits.size(), 1u);
  EXPECT_EQ(results[1].hits.size(), 2u);
  EXPECT_TRUE(results[2].hits.empty());
}

// A page that keeps the parser busy for seconds (a tag of many attributes) holds up no ending.
TEST(SearchWorker, EndsAtOnceInTheMiddleOfAPage) {
  HelpFolder help;
  std::string slow = "<p ";
  for (int i = 0; i < 300000; ++i) slow += "a" + std::to_string(i) + " ";
  help.Write("slow.html", slow + ">text");
  std::atomic<bool> reading{false};
  std::chrono::steady_clock::time_point asked;
  {
    SearchWorker worker(help.root());
    worker.Search("text", [&](std::size_t, std::size_t) { reading = true; }, {});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!reading && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(reading);
    asked = std::chrono::steady_clock::now();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
}

TEST(SearchWorker, EndsPromptlyWithSearchesStillWaiting) {
  HelpFolder help;
  for (int i = 0; i < 50; ++i) help.Write("p" + std::to_string(i) + ".html", "<p>word</p>");
  const auto start = std::chrono::steady_clock::now();
  {
    SearchWorker worker(help.root());
    for (int i = 0; i < 100; ++i) worker.Search("word", {}, {});
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(ResultsPage, EscapesEverythingFromThePagesAndTheReader) {
  SearchResults results;
  results.query = "<script>alert(1)</script> & \"q\"";
  results.pages_skipped = 2;
  SearchHit hit;
  hit.path = "a/<b>.html";
  hit.title = "<img src=x onerror=alert(1)>";
  hit.excerpt.text = "before <i>match</i> after";
  hit.excerpt.marks = {{7, 19}};
  hit.excerpt.cut_before = true;
  results.hits.push_back(hit);
  const std::string html = RenderResultsPage(
      results, [](const SearchHit& h) { return "x:/" + PercentEncode(h.path, true) + "?\"'"; });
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

TEST(ResultsPage, CountsAndText) {
  SearchResults none;
  none.query = "zzz";
  const std::string html = RenderResultsPage(none, [](const SearchHit&) { return ""; });
  EXPECT_NE(html.find("No pages found for <q dir=\"auto\">zzz</q>."), std::string::npos);
  EXPECT_EQ(html.find("<ol>"), std::string::npos);
  EXPECT_EQ(html.find("could not be read"), std::string::npos);
  EXPECT_EQ(EscapeHtml("a\xff"
                       "b\xc3"),
            "a\uFFFD"
            "b\uFFFD");
  EXPECT_EQ(PercentEncode("a b/\u00e9~", false), "a%20b%2F%C3%A9~");
}

}  // namespace
