// Writes a prebuilt index (prebuilt_index.h) in the layout of prebuilt_index_format.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "reader/search/indexed_page.h"
#include "reader/search/prebuilt_index.h"
#include "reader/search/prebuilt_index_format.h"

namespace search {
namespace fs = std::filesystem;
namespace {

using prebuilt::FileHeader;
using prebuilt::PageRecord;
using prebuilt::Piece;

// Appends to the file through a buffer of its own, counting where it is.
class Output {
 public:
  // Writes at the file's place, which is `offset` bytes from its start.
  Output(int fd, std::uint64_t offset) : fd_(fd), offset_(offset) {}

  std::uint64_t offset() const { return offset_; }
  bool failed() const { return failed_; }

  Piece Put(std::string_view bytes) {
    const Piece piece{offset_, bytes.size()};
    Append(bytes);
    return piece;
  }
  template <typename T>
  Piece PutArray(std::span<const T> items) {
    Align(alignof(T));
    return Put({reinterpret_cast<const char*>(items.data()), items.size_bytes()});
  }
  void Align(std::size_t to) {
    static constexpr char kZeros[8] = {};
    if (offset_ % to != 0) Append({kZeros, to - offset_ % to});
  }
  bool Flush() {
    for (std::string_view rest = buffer_; !rest.empty() && !failed_;) {
      const ssize_t n = ::write(fd_, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed_ = true;
        break;
      }
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    buffer_.clear();
    return !failed_;
  }

 private:
  void Append(std::string_view bytes) {
    buffer_.append(bytes);
    offset_ += bytes.size();
    if (buffer_.size() >= kBufferBytes) Flush();
  }

  static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
  int fd_;
  std::string buffer_;
  std::uint64_t offset_ = 0;
  bool failed_ = false;
};

void PutLength(std::string& packed, std::size_t length) {
  const auto n = static_cast<std::uint32_t>(length);
  packed.append(reinterpret_cast<const char*>(&n), sizeof n);
}

// The data of every page, in the groups a search reads in turn.
void PutData(std::span<const PrebuiltPage> pages, std::vector<PageRecord>& records, Output& out) {
  for (std::size_t i = 0; i < pages.size(); ++i) {
    records[i].path = out.Put(pages[i].stamp.path);
    if (const IndexedPage* page = pages[i].page) {
      records[i].title = out.Put(page->title);
      records[i].title_folded = out.Put(page->title_folded);
    }
  }
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (const IndexedPage* page = pages[i].page) {
      records[i].body_folded = out.Put(page->body_folded);
    }
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (const IndexedPage* page = pages[i].page) records[i].body = out.Put(page->body);
  // The arrays together, which the reader checks at open: apart from the texts, so that the
  // check reads none of them.
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (const IndexedPage* page = pages[i].page) {
      records[i].heading_spans = out.PutArray(std::span(page->heading_spans));
      records[i].checkpoints = out.PutArray(std::span(page->checkpoints));
    }
  std::string packed;
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (const IndexedPage* page = pages[i].page) {
      packed.clear();
      for (const PageAnchor& anchor : page->anchors) {
        packed.push_back(static_cast<char>((anchor.listed ? AnchorList::kListed : 0) |
                                           (anchor.cut ? AnchorList::kCut : 0)));
        PutLength(packed, anchor.id.size());
        packed += anchor.id;
        PutLength(packed, anchor.text.size());
        packed += anchor.text;
      }
      records[i].anchors = out.Put(packed);
      records[i].anchor_count = static_cast<std::uint32_t>(page->anchors.size());
    }
}

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool WritePrebuiltIndex(std::span<const PrebuiltPage> pages, const fs::path& file,
                        std::string* error) {
  for (const PrebuiltPage& page : pages) {
    // The lengths in the packed anchors are 32-bit, and so are a body's checkpoints: a page is
    // never near that (the index skips pages over 32 MiB).
    if (!page.page) continue;
    for (const PageAnchor& anchor : page.page->anchors)
      if (anchor.id.size() > UINT32_MAX || anchor.text.size() > UINT32_MAX)
        return Fail(error, "an anchor is too long");
  }
  // Hidden while it is written, and in the same folder, so that the rename replaces the file.
  std::string temporary =
      (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return Fail(error, std::strerror(errno));
  // Readable by everyone who may read the manual, as the installed manual is.
  ::fchmod(fd, 0644);

  std::vector<PageRecord> records(pages.size());
  FileHeader header{};
  std::memcpy(header.magic, prebuilt::kMagic, sizeof header.magic);
  header.version = prebuilt::kVersion;
  header.byte_order = prebuilt::kByteOrderMark;
  header.table_offset = sizeof header;
  header.page_count = pages.size();
  header.data_offset = sizeof header + pages.size() * sizeof(PageRecord);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const PageStamp& stamp = pages[i].stamp;
    records[i].size = stamp.size;
    records[i].modified_ns = stamp.modified_ns;
    std::uint32_t flags = 0;
    if (stamp.known) flags |= prebuilt::kStamped;
    if (pages[i].page) flags |= prebuilt::kIndexed;
    if (pages[i].page && pages[i].page->mostly_links) flags |= prebuilt::kMostlyLinks;
    records[i].flags = flags;
  }

  // The data first, behind room for the header and the table, then those two at the front.
  Output out(fd, header.data_offset);
  bool written = ::lseek(fd, static_cast<off_t>(header.data_offset), SEEK_SET) >= 0;
  if (written) {
    PutData(pages, records, out);
    written = out.Flush();
  }
  header.file_size = out.offset();
  if (written) {
    std::string front(reinterpret_cast<const char*>(&header), sizeof header);
    front.append(reinterpret_cast<const char*>(records.data()),
                 records.size() * sizeof(PageRecord));
    header.digest = prebuilt::Digest(front);
    std::memcpy(front.data() + offsetof(FileHeader, digest), &header.digest, sizeof header.digest);
    Output table(fd, 0);
    written =
        ::lseek(fd, 0, SEEK_SET) == 0 && (table.Put(front), table.Flush()) && ::fsync(fd) == 0;
  }
  const int saved = errno;
  written = ::close(fd) == 0 && written;
  if (written && ::rename(temporary.c_str(), file.c_str()) == 0) return true;
  const std::string why = std::strerror(written ? errno : saved);
  ::unlink(temporary.c_str());
  return Fail(error, why);
}

}  // namespace search
