// The search of a whole manual on a real one of several hundred pages: Python's documentation
// from python3-doc, or the folder named in MV_SEARCH_MANUAL. The first search reads every page
// into the index; later ones look again for changed pages and then search.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "reader/search/manual_index.h"
#include "reader/search/results_page.h"
#include "reader/search/search_query.h"
#include "reader/search/shared_index.h"
#include "reader/search/text_fold.h"
#include "reader/search/topic_list.h"

namespace {

// An unset variable and one set to an empty string both select the Debian path, so the result is
// never an empty path. Nothing checks here that the folder exists; the benchmarks that read it do
// so themselves before touching the index.
std::filesystem::path ManualFolder() {
  const char* folder = std::getenv("MV_SEARCH_MANUAL");
  return folder && *folder ? folder : "/usr/share/doc/python3-doc/html";
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// Builds a new index in each iteration, so Refresh has no earlier state to reuse. The manual time
// spans construction, Refresh and one search; the counters are worked out after the clock stops
// and show the last iteration's values.
void BM_FirstSearch(benchmark::State& state) {
  if (!std::filesystem::is_directory(ManualFolder())) {
    state.SkipWithError("no manual: install python3-doc or set MV_SEARCH_MANUAL");
    return;
  }
  for (auto _ : state) {
    // Hands the memory freed with the previous iteration's index back to the system, so that each
    // round pays for growing the heap again.
    malloc_trim(0);
    const std::size_t heap_before = HeapInUse();
    const auto start = std::chrono::steady_clock::now();
    auto index = std::make_unique<search::ManualIndex>(ManualFolder());
    index->Refresh();
    const search::SearchResults results = index->Search("subprocess timeout");
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    // Read while both the index and the results are alive, so the figure includes the hits as well
    // as the index.
    const std::size_t heap = HeapInUse() - heap_before;
    state.counters["pages"] = static_cast<double>(index->PageCount());
    state.counters["skipped"] = static_cast<double>(index->SkippedCount());
    state.counters["hits"] = static_cast<double>(results.hits.size());
    state.counters["text_MB"] = static_cast<double>(index->TextSize()) / 1e6;
    state.counters["index_MB"] = static_cast<double>(index->Footprint()) / 1e6;
    state.counters["heap_MB"] = static_cast<double>(heap) / 1e6;
    // Bytes of index per byte of text: 30 MB for 20 MB of text would show as 1.5.
    state.counters["index_per_text"] =
        static_cast<double>(index->Footprint()) / static_cast<double>(index->TextSize());
    state.counters["heap_per_text"] =
        static_cast<double>(heap) / static_cast<double>(index->TextSize());
  }
}
BENCHMARK(BM_FirstSearch)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The first call constructs and fills the index; later calls return the same one. The comma
// expression makes Refresh part of a static's initialisation, which is what limits it to one run.
// Callers fetch the index before their timed loop, so the fill is not measured.
search::ManualIndex& BuiltIndex() {
  static search::ManualIndex index(ManualFolder());
  static const bool built = (index.Refresh(), true);
  (void)built;
  return index;
}

// Benchmarks pick a query by position, so the ranges registered below must stay within 0 to 4. The
// escaped quotes belong to the third query's text.
const char* const kQueries[] = {"subprocess", "the", "\"context manager\"", "asyncio event loop",
                                "zzzyzzy"};

void BM_LaterSearch(benchmark::State& state) {
  if (!std::filesystem::is_directory(ManualFolder())) {
    state.SkipWithError("no manual: install python3-doc or set MV_SEARCH_MANUAL");
    return;
  }
  search::ManualIndex& index = BuiltIndex();
  const char* query = kQueries[state.range(0)];
  state.SetLabel(query);
  std::size_t hits = 0;
  for (auto _ : state) {
    // Inside the timed loop because looking for changed pages is part of what a later search
    // costs.
    index.Refresh();
    const search::SearchResults results = index.Search(query);
    hits = results.hits.size();
    benchmark::DoNotOptimize(results);
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_LaterSearch)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_ResultsPage(benchmark::State& state) {
  if (!std::filesystem::is_directory(ManualFolder())) {
    state.SkipWithError("no manual: install python3-doc or set MV_SEARCH_MANUAL");
    return;
  }
  // Searched once, ahead of the loop, so only the rendering is timed.
  const search::SearchResults results = BuiltIndex().Search(kQueries[state.range(0)]);
  state.SetLabel(kQueries[state.range(0)]);
  for (auto _ : state) {
    std::string html = search::RenderResultsPage(
        results,
        {[](const search::SearchHit& hit) { return search::PercentEncode(hit.path, true); },
         [](std::size_t from) { return "?from=" + std::to_string(from); }});
    benchmark::DoNotOptimize(html);
  }
}
BENCHMARK(BM_ResultsPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A query far past the caps, as a page may put into a results page's address: 150,000 words.
void BM_LongQuery(benchmark::State& state) {
  std::string query;
  // Gives "w0 w1 ... w149999 ", about 1.09 million characters. Every word is different, so
  // dropping duplicates could not shorten the query.
  for (int i = 0; i < 150000; ++i) query += "w" + std::to_string(i) + " ";
  search::TextFolder folder;
  for (auto _ : state) benchmark::DoNotOptimize(search::ParseQuery(query, folder));
}
BENCHMARK(BM_LongQuery)->Unit(benchmark::kMicrosecond);

// A generated manual of many pages, as large reference manuals are (rustdoc's 32,000): each page
// the same template (five template ids, a menu, a script) around its own headings, ids and a few
// kilobytes of prose. MV_SEARCH_PAGES pages (30,000 by default), written once a run into a
// temporary folder.
namespace generated {

std::size_t PageCount() {
  const char* pages = std::getenv("MV_SEARCH_PAGES");
  return pages && *pages ? std::strtoul(pages, nullptr, 10) : 30000;
}

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("search-bench-" + std::to_string(::getpid()));
    const char* const words[] = {"value",  "returns", "the",    "iterator", "slice",  "buffer",
                                 "option", "result",  "string", "panics",   "memory", "thread",
                                 "lock",   "channel", "vector", "capacity"};
    std::size_t seed = 1;
    const auto word = [&] {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      return words[(seed >> 33) % std::size(words)];
    };
    for (std::size_t p = 0; p < PageCount(); ++p) {
      const std::filesystem::path file =
          root / ("module" + std::to_string(p / 500)) / ("item" + std::to_string(p) + ".html");
      std::filesystem::create_directories(file.parent_path());
      std::string html =
          "<!DOCTYPE html><html><head><title>item" + std::to_string(p) +
          " - Rust</title><style id=themeStyle>body{}</style><link id=mainThemeStyle>"
          "<script id=rustdoc-vars>var x = 1;</script></head><body><nav id=settings-menu>"
          "<a href=a.html>Settings</a><a href=b.html>Help</a></nav><main id=main-content>"
          "<h1 id=top>Struct item" +
          std::to_string(p) + "<a class=anchor href=\"#top\">\u00a7</a></h1>";
      for (int s = 0; s < 12; ++s) {
        // Each method's id is on one page in a thousand, as a method's name is on a few types.
        html += "<section id=\"method.m" + std::to_string(s) + "-" + std::to_string(p % 1000) +
                "\"><h4 class=code-header>pub fn m" + std::to_string(s) +
                "(&amp;self) -&gt; usize</h4></section><div class=docblock><p>";
        for (int w = 0; w < 40; ++w) html += std::string(word()) + " ";
        html += "</p></div>";
      }
      html += "</main><footer>Generated</footer></body></html>\n";
      std::ofstream(file, std::ios::binary) << html;
    }
    return root;
  }();
  return folder;
}

struct Cleanup {
  ~Cleanup() {
    std::error_code ignored;
    if (std::getenv("MV_SEARCH_PAGES_KEEP") == nullptr)
      std::filesystem::remove_all(
          std::filesystem::temp_directory_path() / ("search-bench-" + std::to_string(::getpid())),
          ignored);
  }
} cleanup;

std::size_t RssBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::strtoul(line.c_str() + 6, nullptr, 10) * 1024;
  return 0;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Where the index's memory goes, per page, after a full build: each part as the index counts it,
// and the heap beyond them (the allocator's own share).
void BM_GeneratedIndexMemory(benchmark::State& state) {
  Folder();
  for (auto _ : state) {
    malloc_trim(0);
    const std::size_t heap_before = HeapInUse();
    search::ManualIndex index(
        Folder(), {}, state.range(1) ? search::AnchorTexts::Dropped : search::AnchorTexts::Kept);
    const auto start = std::chrono::steady_clock::now();
    index.Refresh({}, nullptr, static_cast<search::PageDepth>(state.range(0)));
    state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
    const double heap = static_cast<double>(HeapInUse() - heap_before);
    double pages = 0, text = 0, folded = 0, titles = 0, paths = 0, checkpoints = 0, headings = 0,
           anchors = 0, anchor_count = 0, records = 0;
    index.ForEachPage([&](const search::IndexedPage& page) {
      ++pages;
      text += static_cast<double>(page.body.capacity());
      folded += static_cast<double>(page.body_folded.capacity());
      titles += static_cast<double>(page.title.capacity() + page.title_folded.capacity());
      paths += static_cast<double>(page.path.capacity());
      checkpoints += static_cast<double>(page.checkpoints.capacity() * sizeof(page.checkpoints[0]));
      headings +=
          static_cast<double>(page.heading_spans.capacity() * sizeof(page.heading_spans[0]));
      anchors += static_cast<double>(page.AnchorsFootprint());
      anchor_count += static_cast<double>(page.anchors.size());
      records += sizeof(search::IndexedPage);
    });
    state.counters["pages"] = pages;
    state.counters["heap_per_page"] = heap / pages;
    state.counters["index_per_page"] = static_cast<double>(index.Footprint()) / pages;
    state.counters["text_per_page"] = text / pages;
    state.counters["folded_per_page"] = folded / pages;
    state.counters["titles_per_page"] = titles / pages;
    state.counters["path_per_page"] = paths / pages;
    state.counters["checkpoints_per_page"] = checkpoints / pages;
    state.counters["headings_per_page"] = headings / pages;
    state.counters["anchors_per_page"] = anchors / pages;
    state.counters["anchor_count_per_page"] = anchor_count / pages;
    state.counters["record_per_page"] = records / pages;
    state.counters["heap_MB"] = heap / 1e6;
  }
}
BENCHMARK(BM_GeneratedIndexMemory)
    ->ArgNames({"full", "no_texts"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Context help on the shared index: the first bare "#id" (the pages' anchors read), one after it
// (the folder looked at again, nothing read), and the process's memory once the first topic and
// the first search are done, then after twenty more topics and three more searches.
struct Asks {
  std::vector<std::string> ids;      // three at least
  std::vector<std::string> queries;  // five
};

void TopicsAndSearches(benchmark::State& state, const std::filesystem::path& folder,
                       const Asks& asks) {
  for (auto _ : state) {
    search::SharedIndex shared(folder, {}, search::AnchorTexts::Dropped);
    const auto wait_for = [](auto&& ask) {
      std::promise<void> done;
      ask([&done] { done.set_value(); });
      done.get_future().wait();
    };
    const auto topic = [&](const std::string& id) {
      wait_for([&](auto finished) {
        shared.FindId(id, [finished](const std::vector<std::string>&) { finished(); });
      });
    };
    const auto search = [&](const std::string& query) {
      wait_for([&](auto finished) {
        shared.Search(query, {}, [finished](const search::SearchResults&) { finished(); });
      });
    };
    // Each ask's wall time, as a counter of that name.
    const auto timed = [&state](const char* counter, auto&& ask) {
      const auto start = std::chrono::steady_clock::now();
      ask();
      state.counters[counter] = Seconds(std::chrono::steady_clock::now() - start);
    };
    const std::size_t rss_idle = RssBytes();
    timed("first_topic_s", [&] { topic(asks.ids[0]); });
    timed("later_topic_s", [&] { topic(asks.ids[1]); });
    const std::size_t rss_topic = RssBytes();
    timed("first_search_s", [&] { search(asks.queries[0]); });
    timed("later_search_s", [&] { search(asks.queries[1]); });
    timed("topic_after_search_s", [&] { topic(asks.ids[2]); });
    const std::size_t rss_then = RssBytes();
    for (std::size_t i = 0; i < 20; ++i) topic(asks.ids[i % asks.ids.size()]);
    for (std::size_t i = 2; i < 5; ++i) search(asks.queries[i]);
    const std::size_t rss_after = RssBytes();
    // Beside it, what each topic cost before the index was shared: an index of every page read
    // in full for the one look-up.
    timed("unshared_topic_s", [&] {
      search::ManualIndex fresh(folder);
      fresh.Refresh();
      benchmark::DoNotOptimize(search::PagesHoldingId(fresh, asks.ids[0]));
    });
    state.SetIterationTime(0.001);
    state.counters["rss_idle_MB"] = static_cast<double>(rss_idle) / 1e6;
    state.counters["rss_topic_MB"] = static_cast<double>(rss_topic) / 1e6;
    state.counters["rss_then_MB"] = static_cast<double>(rss_then) / 1e6;
    state.counters["rss_after_MB"] = static_cast<double>(rss_after) / 1e6;
    state.counters["rss_growth"] = static_cast<double>(rss_after) / static_cast<double>(rss_then);
  }
}
void BM_GeneratedTopicsAndSearches(benchmark::State& state) {
  TopicsAndSearches(
      state, Folder(),
      {{"method.m3-7", "method.m4-999", "method.m5-0", "method.m0-500", "top", "method.m11-1"},
       {"capacity iterator", "panics", "lock channel", "\"the vector\"", "memory"}});
}
BENCHMARK(BM_GeneratedTopicsAndSearches)->UseManualTime()->Iterations(1);

// The same on the real manual of the benchmarks above (Python's documentation by default).
void BM_RealTopicsAndSearches(benchmark::State& state) {
  if (!std::filesystem::is_directory(ManualFolder())) {
    state.SkipWithError("no manual: install python3-doc or set MV_SEARCH_MANUAL");
    return;
  }
  TopicsAndSearches(
      state, ManualFolder(),
      {{"module-os", "subprocess.run", "os.path.join", "module-asyncio"},
       {"subprocess timeout", "the", "\"context manager\"", "asyncio event loop", "zzzyzzy"}});
}
BENCHMARK(BM_RealTopicsAndSearches)->UseManualTime()->Iterations(1);

}  // namespace generated

}  // namespace
