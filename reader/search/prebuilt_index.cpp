/*
 * Maps an index file read-only and turns it into page views that point straight into the mapped
 * bytes, so page texts are not copied. Open maps the file and hands the bytes to Parse, which
 * checks the header, then the page table, then each record, and gives up at the first fault.
 * KeepFolder may then narrow the result to one folder, and Matches compares the stamps with the
 * pages the caller found. The views stay valid only as long as the index, or for a direct Parse
 * the caller's bytes, lives.
 */
#include "reader/search/prebuilt_index.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "reader/search/prebuilt_index_format.h"

namespace search {
namespace fs = std::filesystem;
namespace {

using prebuilt::FileHeader;
using prebuilt::PageRecord;

constexpr std::int64_t kNsPerSecond = 1000000000;

// Whole seconds, rounded down for times before the epoch too.
std::int64_t Seconds(std::int64_t ns) {
  // Plain division rounds towards zero and would put -1 ns in second 0; this gives -((1 +
  // 999999999) / 1000000000) = -1, while exactly -1000000000 also stays -1.
  return ns >= 0 ? ns / kNsPerSecond : -((-ns + kNsPerSecond - 1) / kNsPerSecond);
}

// Two pages that could not be stat'ed match on path alone; one known and one unknown never match.
bool SameStamp(const PageStamp& a, const PageStamp& b) {
  if (a.path != b.path || a.known != b.known) return false;
  return !a.known || (a.size == b.size && Seconds(a.modified_ns) == Seconds(b.modified_ns));
}

// Reads the file's records and checks each piece against the file; the first fault refuses it.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  bool Piece(const prebuilt::Piece& piece, std::string_view& out) const {
    // A piece may not reach back into the header or page table. The length is compared with what
    // is left after the offset, so no sum is formed that could overflow, and the offset must be
    // tested first for that subtraction to hold. An empty piece at the very end passes.
    if (piece.offset < data_offset_ || piece.offset > bytes_.size() ||
        piece.length > bytes_.size() - piece.offset)
      return false;
    out = bytes_.substr(piece.offset, piece.length);
    return true;
  }

  // An array of 32-bit pairs, aligned as its type asks.
  template <typename T>
  bool Array(const prebuilt::Piece& piece, std::span<const T>& out) const {
    static_assert(sizeof(T) == 8);
    static_assert(alignof(T) == 4);
    std::string_view raw;
    // The span reads the bytes in place, so both the length and the actual address must fit T: 16
    // bytes give two elements, 12 are refused.
    if (!Piece(piece, raw) || raw.size() % sizeof(T) != 0 ||
        reinterpret_cast<std::uintptr_t>(raw.data()) % alignof(T) != 0)
      return false;
    out = {reinterpret_cast<const T*>(raw.data()), raw.size() / sizeof(T)};
    return true;
  }

  void set_data_offset(std::uint64_t offset) { data_offset_ = offset; }

 private:
  std::string_view bytes_;
  std::uint64_t data_offset_ = 0;
};

// The folded body's checkpoints and headings lie inside the texts they point into, in order:
// the excerpts cut the body where the checkpoints say.
bool InOrder(const PageView& page) {
  FoldCheckpoint last{0, 0};
  for (const FoldCheckpoint& c : page.checkpoints) {
    if (c.source < last.source || c.folded < last.folded || c.source > page.body.size() ||
        c.folded > page.body_folded.size())
      return false;
    last = c;
  }
  std::uint32_t end = 0;
  for (const auto& [b, e] : page.heading_spans) {
    // Headings may touch but not overlap: [0,5) then [5,9) passes, [0,5) then [4,9) does not.
    if (b < end || e < b || e > page.body_folded.size()) return false;
    end = e;
  }
  return true;
}

bool Refuse(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

}  // namespace

fs::path PrebuiltIndexPathFor(const fs::path& folder) {
  fs::path plain = folder;
  while (plain.has_parent_path() && !plain.has_filename()) plain = plain.parent_path();  // "Help/"
  // The suffix is appended to the whole name rather than replacing an extension, so a folder
  // "v1.2" gives "v1.2.index".
  return plain.parent_path() / (plain.filename().string() + ".index");
}

std::unique_ptr<PrebuiltIndex> PrebuiltIndex::Parse(std::string_view bytes, std::string* error,
                                                    std::string_view prefix,
                                                    std::span<const std::string> left_out) {
  if (error) error->clear();
  FileHeader header{};
  if (bytes.size() < sizeof header) {
    Refuse(error, "it is too short");
    return nullptr;
  }
  std::memcpy(&header, bytes.data(), sizeof header);
  if (std::memcmp(header.magic, prebuilt::kMagic, sizeof header.magic) != 0) {
    Refuse(error, "it is no index of this program");
    return nullptr;
  }
  if (header.byte_order != prebuilt::kByteOrderMark || header.version != prebuilt::kVersion) {
    Refuse(error, "it is of another version (" + std::to_string(header.version) + ")");
    return nullptr;
  }
  // Bounds the page count so that its product with the record size stays within 2^40 and cannot
  // wrap; the condition below tests it before multiplying.
  constexpr std::uint64_t kMaxPages = (std::uint64_t{1} << 40) / sizeof(PageRecord);
  if (header.file_size != bytes.size() || header.table_offset != sizeof header ||
      header.page_count > kMaxPages ||
      header.data_offset != sizeof header + header.page_count * sizeof(PageRecord) ||
      header.data_offset > bytes.size() || header.reserved != 0) {
    Refuse(error, "it is truncated or damaged");
    return nullptr;
  }
  // The digest covers the header and page table, not the texts behind them. It comes after the
  // size checks because data_offset must lie within the bytes first.
  if (prebuilt::Digest(bytes.substr(0, header.data_offset)) != header.digest) {
    Refuse(error, "it is damaged");
    return nullptr;
  }
  auto index = std::unique_ptr<PrebuiltIndex>(new PrebuiltIndex());
  index->bytes_ = bytes;
  Reader reader(bytes);
  reader.set_data_offset(header.data_offset);
  const auto count = static_cast<std::size_t>(header.page_count);
  index->stamps_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    PageRecord record{};
    std::memcpy(&record, bytes.data() + sizeof header + i * sizeof record, sizeof record);
    PageStamp stamp{.path = {},
                    .known = (record.flags & prebuilt::kStamped) != 0,
                    .size = record.size,
                    .modified_ns = record.modified_ns};
    // Paths must rise strictly, which also rules out duplicates; Matches relies on this order to
    // pair stamps by position.
    bool sound = (record.flags & ~prebuilt::kKnownFlags) == 0 &&
                 reader.Piece(record.path, stamp.path) &&
                 (index->stamps_.empty() || index->stamps_.back().path < stamp.path);
    if (sound && (record.flags & prebuilt::kIndexed)) {
      PageView page;
      page.path = stamp.path;
      page.mostly_links = (record.flags & prebuilt::kMostlyLinks) != 0;
      std::string_view anchors;
      sound = reader.Piece(record.title, page.title) && reader.Piece(record.body, page.body) &&
              reader.Piece(record.title_folded, page.title_folded) &&
              reader.Piece(record.body_folded, page.body_folded) &&
              reader.Array(record.checkpoints, page.checkpoints) &&
              reader.Array(record.heading_spans, page.heading_spans) &&
              reader.Piece(record.anchors, anchors) && InOrder(page);
      page.anchors = AnchorList(anchors);
      // An unsound page may be added here, but the check below then drops the whole index with it.
      index->pages_.push_back(page);
    } else {
      ++index->skipped_;
    }
    if (!sound) {
      Refuse(error, "it is damaged (its page " + std::to_string(i + 1) + ")");
      return nullptr;
    }
    index->stamps_.push_back(stamp);
  }
  // Narrowing comes after every record is checked, so a fault outside the wanted folder still
  // refuses the file.
  if (!prefix.empty() || !left_out.empty()) index->KeepFolder(prefix, left_out);
  return index;
}

// Removing the same prefix from every kept path leaves their order unchanged, so stamps_ stays
// sorted for Matches.
void PrebuiltIndex::KeepFolder(std::string_view prefix, std::span<const std::string> left_out) {
  const auto in_folder = [&](std::string_view path) {
    if (!path.starts_with(prefix)) return false;
    path.remove_prefix(prefix.size());
    return std::none_of(left_out.begin(), left_out.end(), [&](const std::string& folder) {
      // The slash test keeps "demo.html" when "de" is left out, while "de/a.html" goes. Folder
      // names are compared after the prefix is removed.
      return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
    });
  };
  std::vector<PageView> pages;
  for (PageView page : pages_)
    if (in_folder(page.path)) {
      page.path.remove_prefix(prefix.size());
      pages.push_back(page);
    }
  std::vector<PageStamp> stamps;
  for (PageStamp stamp : stamps_)
    if (in_folder(stamp.path)) {
      stamp.path.remove_prefix(prefix.size());
      stamps.push_back(stamp);
    }
  // Each indexed page has a stamp with the same path, so the difference is the number of skipped
  // ones. It must be taken before the vectors are moved from.
  skipped_ = stamps.size() - pages.size();
  pages_ = std::move(pages);
  stamps_ = std::move(stamps);
}

std::unique_ptr<PrebuiltIndex> PrebuiltIndex::Open(const fs::path& file, std::string_view prefix,
                                                   std::string* error,
                                                   std::span<const std::string> left_out) {
  if (error) error->clear();
  // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO, which the
  // regular-file check below then refuses. A missing file leaves `error` empty, unlike other
  // failures.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR && error) *error = std::strerror(errno);
    return nullptr;
  }
  struct stat info {};
  std::unique_ptr<PrebuiltIndex> index;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    Refuse(error, "it is not a regular file");
  } else if (info.st_size == 0) {
    // mmap fails for a length of zero, so an empty file gets its own message.
    Refuse(error, "it is empty");
  } else {
    const auto size = static_cast<std::size_t>(info.st_size);
    void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (mapping == MAP_FAILED) {
      Refuse(error, std::strerror(errno));
    } else {
      index = Parse({static_cast<const char*>(mapping), size}, error, prefix, left_out);
      if (index) {
        // From here the index owns the mapping and the descriptor, and returning skips the cleanup
        // below. Until then mapping_ is null, so an index dropped inside Parse does not unmap the
        // bytes.
        index->mapping_ = mapping;
        index->fd_ = fd;
        index->opened_ = info;
        return index;
      }
      ::munmap(mapping, size);
    }
  }
  ::close(fd);
  return index;
}

// KeepFolder leaves bytes_ whole, so its size is still the mapped length. An index made by Parse
// alone owns neither resource.
PrebuiltIndex::~PrebuiltIndex() {
  if (mapping_) ::munmap(mapping_, bytes_.size());
  if (fd_ >= 0) ::close(fd_);
}

bool PrebuiltIndex::Unchanged() const {
  // Without a descriptor there is no file to compare. With one, fstat looks at the file that was
  // opened, so a new file put at the same path does not count as a change.
  if (fd_ < 0) return true;
  struct stat now {};
  return ::fstat(fd_, &now) == 0 && now.st_size == opened_.st_size &&
         now.st_mtim.tv_sec == opened_.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == opened_.st_mtim.tv_nsec;
}

// Drops everything between the first page's folded body and the end of the last one's, so the
// pages must be given in file order. The views stay usable: a later read brings the bytes back
// from the file.
void PrebuiltIndex::Release(std::span<const PageView> pages) const {
  if (!mapping_ || pages.empty()) return;
  static const auto kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Whole pages of memory inside the stretch only: its neighbours' may still be read. The
  // mapping starts at a page's boundary, so offsets into it are aligned as addresses are.
  char* const base = static_cast<char*>(mapping_);
  const auto begin = static_cast<std::size_t>(pages.front().body_folded.data() - base);
  const auto end = static_cast<std::size_t>(pages.back().body_folded.data() - base) +
                   pages.back().body_folded.size();
  // With 4096-byte memory pages, bytes 5000 to 13000 give 8192 to 12288, one page; 5000 to 8000
  // give 8192 to 4096, so nothing is released.
  const std::size_t from = (begin + kPage - 1) / kPage * kPage, to = end / kPage * kPage;
  if (from < to && to <= bytes_.size()) ::madvise(base + from, to - from, MADV_DONTNEED);
}

void PrebuiltIndex::ReleaseAll() const {
  if (mapping_) ::madvise(mapping_, bytes_.size(), MADV_DONTNEED);
}

// Sorts pointers, leaving the caller's pages as they are, then compares position by position with
// stamps_. Paths must be relative to the same prefix the index was opened with.
bool PrebuiltIndex::Matches(std::span<const PageStamp> pages) const {
  if (pages.size() != stamps_.size()) return false;
  std::vector<const PageStamp*> sorted;
  sorted.reserve(pages.size());
  for (const PageStamp& page : pages) sorted.push_back(&page);
  std::sort(sorted.begin(), sorted.end(),
            [](const PageStamp* a, const PageStamp* b) { return a->path < b->path; });
  for (std::size_t i = 0; i < sorted.size(); ++i)
    if (!SameStamp(*sorted[i], stamps_[i])) return false;
  return true;
}

}  // namespace search
