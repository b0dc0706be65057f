// The prebuilt index against reading the pages, on a generated manual (MV_BENCH_PAGES pages, 30,000
// by default, written once into MV_BENCH_MANUAL/Help or /tmp/mv-bench-manual-N/Help; a real
// manual's folder linked there as Help is used as it is, with MV_BENCH_QUERIES): the first search
// of each way, later searches, writing the index, and the process's resident memory around each, in
// one table. With SQLite's development files present at build time it also builds the same folded
// texts into an FTS5 table with the trigram tokenizer and times its look-ups, the embedded engine
// the prebuilt index's format was measured against (bench/README.md).
//
//   prebuilt-bench [--keep]   --keep leaves the generated manual for the next run
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "reader/search/manual_index.h"
#include "reader/search/prebuilt_index.h"
#include "reader/search/topic_list.h"

#ifdef MV_BENCH_SQLITE
#include <sqlite3.h>
#endif

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The process's resident memory now and at its peak since the last ResetPeak, in MB.
double StatusMb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field))
      return std::strtod(line.c_str() + std::strlen(field), nullptr) / 1e3;
  return 0;
}
double RssMb() { return StatusMb("VmRSS:"); }
double PeakMb() { return StatusMb("VmHWM:"); }
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Words of a made-up language, a few common and many rare, as a manual's are.
class Words {
 public:
  explicit Words(unsigned seed) : random_(seed) {
    const char* syllables[] = {"ka", "lo",  "mi",  "ra",  "te",  "su",  "no",  "vi",  "pe", "da",
                               "zo", "qui", "fer", "lan", "tor", "gen", "bul", "sha", "ix", "om"};
    for (int i = 0; i < 20000; ++i) {
      std::string word;
      for (int s = 0, n = 1 + i % 4; s < n; ++s) word += syllables[(i * 7 + s * 13 + i / 20) % 20];
      // The rarer words each of their own.
      vocabulary_.push_back(word + (i >= 2000 ? std::to_string(i) : i % 3 == 0 ? "x" : ""));
    }
  }
  const std::string& Word(std::size_t i) const { return vocabulary_[i]; }
  const std::string& Next() {
    // Zipf-like: the square of a uniform number picks the common words far more often.
    const double u = std::uniform_real_distribution<double>(0, 1)(random_);
    return vocabulary_[static_cast<std::size_t>(u * u * u * (vocabulary_.size() - 1))];
  }
  std::string Sentence(int words) {
    std::string s;
    for (int i = 0; i < words; ++i) (s += i ? " " : "") += Next();
    return s + ".";
  }

 private:
  std::mt19937 random_;
  std::vector<std::string> vocabulary_;
};

// A page of about 6 KB of HTML and 3.5 KB of text: a template's navigation and footer, a title
// shared with the whole manual, headings with ids, paragraphs, a list of links.
void WriteManual(const fs::path& folder, int pages) {
  Words words(42);
  for (int p = 0; p < pages; ++p) {
    const fs::path dir = folder / ("part" + std::to_string(p / 500));
    if (p % 500 == 0) fs::create_directories(dir);
    std::string html = "<!DOCTYPE html><html><head><meta charset=utf-8><title>" +
                       words.Sentence(3) +
                       " \u2014 Generated Manual 1.0</title>"
                       "<link rel=stylesheet href=../style.css></head><body>"
                       "<nav><a href=../index.html>Home</a> <a href=#top>Top</a></nav><main>";
    html += "<h1 id=top>" + words.Sentence(4) + "</h1>";
    for (int s = 0; s < 4; ++s) {
      html += "<h2 id=section-" + std::to_string(s) + ">" + words.Sentence(3) + "</h2>";
      for (int para = 0; para < 3; ++para) html += "<p>" + words.Sentence(45) + "</p>";
      html += "<ul>";
      for (int l = 0; l < 3; ++l)
        html += "<li><a href=page" + std::to_string((p + l) % pages) + ".html>" +
                words.Sentence(2) + "</a></li>";
      html += "</ul>";
    }
    html += "</main><footer>\u00a9 The makers of the generated manual</footer></body></html>";
    std::ofstream(dir / ("page" + std::to_string(p) + ".html")) << html;
  }
  std::ofstream(folder / "index.html") << "<title>Generated Manual</title><p>Start.</p>";
}

// A common word, a rarer one, a phrase of two common words, two letters (the start of many
// words), and words on no page.
// MV_BENCH_QUERIES, '|' between them, for a real manual.
std::vector<std::string> Queries() {
  if (const char* given = std::getenv("MV_BENCH_QUERIES")) {
    std::vector<std::string> queries;
    for (std::string_view rest = given; !rest.empty();) {
      const std::size_t bar = std::min(rest.find('|'), rest.size());
      queries.emplace_back(rest.substr(0, bar));
      rest.remove_prefix(std::min(bar + 1, rest.size()));
    }
    return queries;
  }
  const Words words(42);
  return {words.Word(1), words.Word(19990), "\"" + words.Word(0) + " " + words.Word(1) + "\"", "ka",
          "zzyzzx unknown"};
}

struct Row {
  const char* what;
  double seconds;
  double rss_before, rss_peak, rss_after;
};

void Print(const Row& row) {
  std::printf("| %-44s | %7.3f s | %7.0f | %7.0f (+%4.0f) | %7.0f |\n", row.what, row.seconds,
              row.rss_before, row.rss_peak, row.rss_peak - row.rss_before, row.rss_after);
}

template <typename Work>
Row Measure(const char* what, Work&& work) {
  ResetPeak();
  Row row{what, 0, RssMb(), 0, 0};
  const auto start = Clock::now();
  work();
  row.seconds = Seconds(start);
  row.rss_peak = PeakMb();
  row.rss_after = RssMb();
  Print(row);
  return row;
}

// A session's first search of `index` (its pages read, or its prebuilt index mapped), then each
// query again as a later search; `label` starts each row's name.
void MeasureSearches(const std::string& label, search::ManualIndex& index,
                     const std::vector<std::string>& queries) {
  Measure((label + ": first search").c_str(), [&] {
    index.Refresh();
    index.Search(queries[0]);
  });
  for (const std::string& query : queries) {
    std::size_t found = 0;
    std::string what = label;
    what.append(": later search ").append(query);
    Measure(what.c_str(), [&] {
      index.Refresh();
      found = index.Search(query).total;
    });
    std::printf("|   %zu pages found\n", found);
  }
}

#ifdef MV_BENCH_SQLITE
// The same folded texts in an FTS5 table with the trigram tokenizer: its size, how long it takes
// to build, and how long a look-up of each query's candidates takes (the rules of where a match
// may begin, the ranking and the excerpts would still read the folded text of every candidate).
void MeasureSqlite(const search::ManualIndex& index, const fs::path& file,
                   const std::vector<std::string>& queries) {
  fs::remove(file);
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
               "CREATE VIRTUAL TABLE pages USING fts5(path UNINDEXED, title, body,"
               " tokenize='trigram');",
               nullptr, nullptr, nullptr);
  auto start = Clock::now();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO pages VALUES (?, ?, ?)", -1, &insert, nullptr);
  index.ForEachView([&](const search::PageView& page) {
    sqlite3_bind_text(insert, 1, page.path.data(), static_cast<int>(page.path.size()), nullptr);
    sqlite3_bind_text(insert, 2, page.title_folded.data(),
                      static_cast<int>(page.title_folded.size()), nullptr);
    sqlite3_bind_text(insert, 3, page.body_folded.data(), static_cast<int>(page.body_folded.size()),
                      nullptr);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  });
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "INSERT INTO pages(pages) VALUES('optimize')", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  std::printf("| %-44s | %7.3f s | %.0f MB\n", "sqlite fts5 trigram: build", Seconds(start),
              static_cast<double>(fs::file_size(file)) / 1e6);
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_exec(db, "PRAGMA mmap_size=4000000000", nullptr, nullptr, nullptr);
  for (std::string query : queries) {
    // Each word a quoted string of FTS5's, all of them required.
    if (!query.starts_with('"')) {
      std::string words;
      for (std::size_t at = 0, blank; at < query.size(); at = blank + 1) {
        blank = std::min(query.find(' ', at), query.size());
        words += (words.empty() ? "\"" : " AND \"") + query.substr(at, blank - at) + "\"";
      }
      query = words;
    }
    const std::string what = "sqlite candidates " + query;
    std::size_t rows = 0, bytes = 0;
    Measure(what.c_str(), [&] {
      sqlite3_stmt* select = nullptr;
      sqlite3_prepare_v2(db, "SELECT path, length(body) FROM pages WHERE pages MATCH ?", -1,
                         &select, nullptr);
      sqlite3_bind_text(select, 1, query.c_str(), -1, nullptr);
      while (sqlite3_step(select) == SQLITE_ROW) {
        ++rows;
        bytes += static_cast<std::size_t>(sqlite3_column_int64(select, 1));
      }
      sqlite3_finalize(select);
    });
    std::printf("|   %zu candidates, %.1f MB of their folded text\n", rows,
                static_cast<double>(bytes) / 1e6);
  }
  sqlite3_close(db);
  fs::remove(file);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const bool keep = argc > 1 && std::string(argv[1]) == "--keep";
  const char* pages_text = std::getenv("MV_BENCH_PAGES");
  const int pages = pages_text ? std::atoi(pages_text) : 30000;
  const char* manual_text = std::getenv("MV_BENCH_MANUAL");
  const fs::path root =
      manual_text ? fs::path(manual_text)
                  : fs::temp_directory_path() / ("mv-bench-manual-" + std::to_string(pages));
  const fs::path folder = root / "Help";
  if (!fs::exists(folder / "index.html")) {
    const auto start = Clock::now();
    WriteManual(folder, pages);
    std::printf("generated %d pages in %s in %.1f s\n", pages, folder.c_str(), Seconds(start));
  }
  const fs::path prebuilt = search::PrebuiltIndexPathFor(folder);
  const std::vector<std::string> queries = Queries();
  fs::remove(prebuilt);
  std::printf("| %-44s | %9s | RSS MB  | peak MB (above)  | after   |\n", "what", "time");
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(11, '-').c_str(),
              std::string(9, '-').c_str(), std::string(18, '-').c_str(),
              std::string(9, '-').c_str());

  {
    search::ManualIndex live(folder, {});
    MeasureSearches("pages read", live, queries);
    std::printf("| text %.0f MB in %zu pages, the index holds %.0f MB\n",
                static_cast<double>(live.TextSize()) / 1e6, live.PageCount(),
                static_cast<double>(live.Footprint()) / 1e6);
    Measure("write the prebuilt index", [&] {
      std::string error;
      if (!live.WritePrebuilt(prebuilt, &error)) std::printf("failed: %s\n", error.c_str());
    });
    std::printf("| prebuilt index file: %.0f MB\n",
                static_cast<double>(fs::file_size(prebuilt)) / 1e6);
#ifdef MV_BENCH_SQLITE
    MeasureSqlite(live, root / "fts5-trigram.db", queries);
#endif
  }

  malloc_trim(0);
  // A bare #id before any search, as a product's F1 asks: the pages' anchors alone, or the
  // prebuilt index.
  const char* const kTopic = "section-2";
  {
    search::ManualIndex anchors(folder, {}, search::AnchorTexts::Dropped);
    std::size_t pages = 0;
    Measure("pages read (anchors): first #id", [&] {
      anchors.Refresh({}, nullptr, search::PageDepth::Anchors);
      pages = search::PagesHoldingId(anchors, kTopic).size();
    });
    std::printf("|   %zu pages hold it\n", pages);
  }
  malloc_trim(0);
  {
    search::ManualIndex topics(folder, {}, search::AnchorTexts::Dropped, {prebuilt, ""});
    std::size_t pages = 0;
    Measure("prebuilt: first #id", [&] {
      topics.Refresh({}, nullptr, search::PageDepth::Anchors);
      pages = search::PagesHoldingId(topics, kTopic).size();
    });
    std::printf("|   %zu pages hold it\n", pages);
    Measure("prebuilt: later #id", [&] {
      topics.Refresh({}, nullptr, search::PageDepth::Anchors);
      pages = search::PagesHoldingId(topics, kTopic).size();
    });
  }
  malloc_trim(0);
  // The page cache holds the file as it would once the manual was read before: the figures are
  // of a warm cache.
  search::ManualIndex mapped(folder, {}, search::AnchorTexts::Kept, {prebuilt, ""});
  MeasureSearches("prebuilt", mapped, queries);
  if (!mapped.UsesPrebuilt()) std::printf("the prebuilt index was not used\n");
  if (!keep) fs::remove_all(root);
  return 0;
}
