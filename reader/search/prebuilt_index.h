// A prebuilt index: the search's index of a manual written to a file once (by `manual-viewer
// --write-index`, when the bundle is installed) and mapped from it read-only by every viewer that
// opens the manual, so a large manual's first search neither reads its pages nor holds their
// text in the viewer's own memory. The file lies beside the manual's folder, never inside it
// (Help.index beside Help/), so that the manual's origin never serves it and the index never
// indexes itself.
//
// It is trusted only while it matches the manual: the same pages (by path within the folder),
// each of the same size and modified in the same second (a package's archive keeps times to the
// second). Otherwise, and whenever the file is damaged, the live folder is indexed instead.
// The layout is prebuilt_index_format.h.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reader/search/page_view.h"

namespace search {

struct IndexedPage;

// Where the prebuilt index of the manual in `folder` lies: "Help.index" beside "Help".
std::filesystem::path PrebuiltIndexPathFor(const std::filesystem::path& folder);

// Where the prebuilt index of a folder's pages may lie: the file, and the folder's path within
// the folder the file was written of, with its "/" ("de/" for the pages of Help/de/ in
// Help.index), empty for that folder itself. Without a file none is looked for.
struct PrebuiltSource {
  std::filesystem::path file;
  std::string prefix;
};

// A page of the manual as the walk finds it, for the check.
struct PageStamp {
  std::string_view path;  // within the manual's folder
  bool known = false;     // false: the walk could not stat it (size and time are 0)
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
};

struct PrebuiltPage {
  PageStamp stamp;
  const IndexedPage* page = nullptr;  // nullptr: skipped
};

// Writes the pages (by path, each once) to `file` through a new file beside it that replaces
// it once complete, so a reader never maps half an index. False, with the reason, when it could
// not.
bool WritePrebuiltIndex(std::span<const PrebuiltPage> pages, const std::filesystem::path& file,
                        std::string* error);

class PrebuiltIndex {
 public:
  // The index in `file`, mapped, of the pages whose paths begin with `prefix` (which their paths
  // leave out), but for those in the folders `left_out` names there (the language folders, for
  // a reader of the root's: "de" leaves out "de/..."); nullptr when there is none (`error` left
  // empty) or when it is refused (`error` says why).
  static std::unique_ptr<PrebuiltIndex> Open(const std::filesystem::path& file,
                                             std::string_view prefix, std::string* error,
                                             std::span<const std::string> left_out = {});
  // The index in `bytes`, which the caller keeps alive (for tests and the fuzzer); nullptr, with
  // the reason, when it is refused.
  static std::unique_ptr<PrebuiltIndex> Parse(std::string_view bytes, std::string* error,
                                              std::string_view prefix = {},
                                              std::span<const std::string> left_out = {});

  ~PrebuiltIndex();
  PrebuiltIndex(const PrebuiltIndex&) = delete;
  PrebuiltIndex& operator=(const PrebuiltIndex&) = delete;

  // Whether the index is of exactly these pages, as they are now (in any order).
  bool Matches(std::span<const PageStamp> pages) const;
  // Whether the mapped file is still as it was opened: one written over in place (rather than
  // replaced by a new file, as the writer does) may be shorter now, and reading the mapping
  // past its end would end the program, so it is given up before anything of it is read.
  bool Unchanged() const;

  // The indexed pages, by path.
  std::span<const PageView> Pages() const { return pages_; }

  // Tells the system that the folded bodies of these pages (next to each other in Pages()) were
  // read: their memory leaves the process (the system's file cache keeps them for the next
  // search), so a search through the whole manual holds only what it reads at the moment.
  void Release(std::span<const PageView> pages) const;
  // The same for the whole file, once a search is done with it.
  void ReleaseAll() const;
  std::size_t SkippedCount() const { return skipped_; }
  std::size_t FileSize() const { return bytes_.size(); }
  // The bytes it holds in memory (the pages' texts stay in the file).
  std::size_t Footprint() const {
    return sizeof(*this) + pages_.capacity() * sizeof(PageView) +
           stamps_.capacity() * sizeof(PageStamp);
  }

 private:
  PrebuiltIndex() = default;
  // Keeps only the pages under `prefix` outside its folders `left_out`, by their paths within it.
  void KeepFolder(std::string_view prefix, std::span<const std::string> left_out);

  void* mapping_ = nullptr;  // munmap'd at the end when set
  int fd_ = -1;              // the mapped file, to see whether it changes
  struct stat opened_ {};
  std::string_view bytes_;
  std::vector<PageView> pages_;
  std::vector<PageStamp> stamps_;  // every page, the skipped ones too, by path
  std::size_t skipped_ = 0;
};

}  // namespace search
