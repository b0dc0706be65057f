// The index of every HTML page under the manual's folder, held in memory only. Each refresh reads
// the pages that are new or changed since the last one (several at a time) and forgets those that
// are gone; a page that cannot be read or parsed is skipped and counted, and read again once it
// changes.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/reader/search/indexed_page.h"
#include "platform/gtk/reader/search/search_query.h"

namespace search {

struct SearchHit {
  std::string path;  // within the manual's folder, '/' between folders
  std::string title;
  Excerpt excerpt;
};

struct SearchResults {
  std::string query;            // as the reader typed it
  std::vector<SearchHit> hits;  // best first
  std::size_t pages_searched = 0;
  std::size_t pages_skipped = 0;  // could not be read or parsed
};

// Whether a file name is one of a page: .html, .htm or .xhtml in any case.
bool IsPageFileName(const std::filesystem::path& name);

// One thread at a time: the index reads pages on threads of its own inside Refresh.
class ManualIndex {
 public:
  // Called now and then while pages are read: how many of how many are done.
  using Progress = std::function<void(std::size_t done, std::size_t total)>;

  explicit ManualIndex(std::filesystem::path folder);
  ~ManualIndex();
  ManualIndex(const ManualIndex&) = delete;
  ManualIndex& operator=(const ManualIndex&) = delete;

  // Brings the index up to date with the folder. `cancel`, when set, stops it between pages;
  // what was read until then is kept.
  void Refresh(const Progress& progress = {}, const std::atomic<bool>* cancel = nullptr);

  SearchResults Search(std::string_view query);

  // Every page read, by path within the folder.
  void ForEachPage(const std::function<void(const IndexedPage&)>& visit) const;

  std::size_t PageCount() const;     // pages in the index
  std::size_t SkippedCount() const;  // pages that could not be read or parsed
  std::size_t Footprint() const;     // bytes the index holds
  std::size_t TextSize() const;      // bytes of the pages' visible text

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

  static std::optional<Stamp> StampOf(const std::filesystem::path& file);
  static void ReadPage(Job& job, TextFolder& folder);

  std::filesystem::path folder_;
  std::map<std::string, Entry> entries_;     // by path within the folder
  std::unique_ptr<TextFolder> folder_text_;  // for queries and excerpts
};

}  // namespace search
