// The search of a whole manual on a real one of several hundred pages: Python's documentation
// from python3-doc, or the folder named in MV_SEARCH_MANUAL. The first search reads every page
// into the index; later ones look again for changed pages and then search.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "reader/search/manual_index.h"
#include "reader/search/results_page.h"
#include "reader/search/search_query.h"
#include "reader/search/text_fold.h"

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

}  // namespace
