// The index of every HTML page under the manual's folder, held in memory only. Each refresh reads
// the pages that are new or changed since the last one (several at a time) and forgets those that
// are gone; a page that cannot be read or parsed is skipped and counted, and read again once it
// changes.
//
// The pages are those the manual's origin serves: every page under the folder, symbolic links
// followed wherever they lead, each folder entered once. A file reached by several paths is one
// page, under the path with the fewest folders, then the first by name, folder by folder. Two
// bounds keep a hostile or mistaken manual from making the walk read a whole disk: a folder link
// to the manual's own folder or to one above it (a link to "/" or "..") is not entered, and the
// walk stops at a cap of pages and of bytes of pages (IndexLimits), after which the index says it
// holds only part of the manual.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/search/indexed_page.h"
#include "reader/search/prebuilt_index.h"
#include "reader/search/search_query.h"

namespace search {

struct SearchHit {
  std::string path;  // within the manual's folder, '/' between folders
  std::string title;
  Excerpt excerpt;
};

// Results are shown this many at a time, the best first: however many pages match, one page of
// results stays small, and excerpts are made only for the results shown.
inline constexpr std::size_t kResultsPerPage = 100;

struct SearchResults {
  std::string query;             // as the reader typed it
  std::vector<SearchHit> hits;   // best first: the matches from `first` on
  std::size_t first = 0;         // the place of hits[0] among all matches, from 0
  std::size_t total = 0;         // how many pages match in all
  bool query_shortened = false;  // the query had more terms than are searched for
  std::size_t pages_searched = 0;
  std::size_t pages_skipped = 0;  // could not be read or parsed
  bool partial = false;           // the walk stopped at a cap: part of the manual was not searched
};

// Whether a file name is one of a page: .html, .htm or .xhtml in any case.
bool IsPageFileName(const std::filesystem::path& name);

// A page larger than this is skipped (and counted): no page a reader reads is near it, and the
// index keeps a few times a page's text.
inline constexpr std::size_t kMaxPageBytes = std::size_t{32} << 20;
// The bytes of pages read at the same time: reading stays within a few times this, however large
// the pages (a page over it waits until it can be read alone).
inline constexpr std::size_t kReadingBudget = std::size_t{64} << 20;

// The walk's caps: pages beyond them, in the walk's order (folders by depth, names in order), are
// not read. A large real manual (32,000 pages, 580 MB) stays far below both.
struct IndexLimits {
  std::size_t max_pages = 200'000;
  std::size_t max_bytes = std::size_t{2} << 30;  // the pages' sizes together
};

// Whether the index keeps the text each anchor marks: a list of topics shows it, a look-up of an
// id and the search need it not (a large reference manual has dozens of ids a page).
enum class AnchorTexts : std::uint8_t { Kept, Dropped };

// The part that all titles of a manual share, or nearly all (nine in ten), after or before a
// separator (" — ", " | ", ": " ...): " — Python 3.11.2 documentation". What is shown of a title
// leaves it out.
struct TitleAffix {
  std::string prefix, suffix;
  std::string Strip(const std::string& title) const;
};
TitleAffix SharedTitleAffix(const std::vector<std::string_view>& titles);

// One thread at a time: the index reads pages on threads of its own inside Refresh.
class ManualIndex {
 public:
  // Called before the first page is read and now and then after: how many of how many are done.
  using Progress = std::function<void(std::size_t done, std::size_t total)>;

  // The index of the pages in `folder`, but for those in its folders named in `left_out` (a
  // root reader's manual leaves out its language folders, "de", "fa"); from `prebuilt`
  // (prebuilt_index.h, of the same pages) while that matches them, else read from the pages
  // themselves.
  explicit ManualIndex(std::filesystem::path folder, IndexLimits limits = {},
                       AnchorTexts anchor_texts = AnchorTexts::Kept, PrebuiltSource prebuilt = {},
                       std::vector<std::string> left_out = {});
  ~ManualIndex();
  ManualIndex(const ManualIndex&) = delete;
  ManualIndex& operator=(const ManualIndex&) = delete;

  // Brings the index up to date with the folder, every page to at least `depth` (a page read
  // deeper before stays so). `cancel`, when set, stops it at once, in the middle of a page too;
  // what was read until then is kept. What the index freed goes back to the system.
  void Refresh(const Progress& progress = {}, const std::atomic<bool>* cancel = nullptr,
               PageDepth depth = PageDepth::Full);

  // The matches in places [from, from + count) of the ranking, and how many there are in all.
  SearchResults Search(std::string_view query, std::size_t from = 0,
                       std::size_t count = kResultsPerPage);

  // Every page read, by path within the folder, to the depth it was read to (a search reads
  // every page in full). None while the index is a prebuilt one.
  void ForEachPage(const std::function<void(const IndexedPage&)>& visit) const;
  // Every page the index holds, read or prebuilt (whose pages are all in full), by path.
  void ForEachView(const std::function<void(const PageView&)>& visit) const;

  // Writes what the index holds, every page read in full, as a prebuilt index
  // (prebuilt_index.h) to `file`; false, with the reason, when it could not.
  bool WritePrebuilt(const std::filesystem::path& file, std::string* error) const;
  // Whether the index is the prebuilt one, mapped from its file.
  bool UsesPrebuilt() const { return prebuilt_ != nullptr; }

  std::size_t PageCount() const;     // pages in the index
  std::size_t SkippedCount() const;  // pages that could not be read or parsed
  std::size_t Footprint() const;     // bytes the index holds
  std::size_t TextSize() const;      // bytes of the pages' visible text
  // Whether the last refresh stopped at a cap of IndexLimits, leaving pages unread.
  bool Partial() const { return partial_; }

 private:
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modified_ns = 0, changed_ns = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Entry {
    Stamp stamp;
    std::optional<IndexedPage> page;  // nullopt: skipped
  };
  struct Job {
    std::string path;
    std::filesystem::path file;
    Stamp stamp;
    std::optional<IndexedPage> page;
  };
  class Budget;

  static Stamp StampOf(const struct stat& info);
  // False when it stopped for `cancel`: the page is then neither read nor skipped.
  static bool ReadPage(Job& job, TextFolder& folder, Budget& budget,
                       const std::atomic<bool>* cancel, PageDepth depth, AnchorTexts anchor_texts);
  // Reads the jobs' pages on a few threads and keeps what they give.
  void ReadJobs(std::vector<Job>& jobs, const Progress& progress, const std::atomic<bool>* cancel,
                PageDepth depth);

  // Takes the prebuilt index while it matches the pages the walk found, and drops it (saying so
  // on standard error, once) once it no longer does. True while it is in use.
  bool UsePrebuiltFor(const std::vector<PageStamp>& pages);

  std::filesystem::path folder_;
  std::vector<std::string> left_out_;  // folders of folder_ whose pages are not indexed
  IndexLimits limits_;
  AnchorTexts anchor_texts_;
  bool partial_ = false;
  PrebuiltSource prebuilt_source_;  // no file: none is looked for
  bool prebuilt_tried_ = false;
  std::unique_ptr<PrebuiltIndex> prebuilt_;  // in use while set; entries_ is empty then
  std::map<std::string, Entry> entries_;     // by path within the folder
  std::unique_ptr<TextFolder> folder_text_;  // for queries and excerpts
  TitleAffix title_affix_;
};

}  // namespace search
