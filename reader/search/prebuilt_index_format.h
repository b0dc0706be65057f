// The layout of a prebuilt index file, shared by its writer and its reader (prebuilt_index.h says
// what the file is for and how it is checked). Every number is in the writing machine's byte
// order, which the header's byte-order mark tells; a reader of the other order refuses the file.
//
//   header       64 bytes (FileHeader)
//   page table   page_count records of 152 bytes (PageRecord), by page path in byte order
//   data         the pages' texts and arrays, grouped so that a search reads one stretch: every
//                page's path, title and folded title; then every folded body; then every body;
//                then every page's headings' places and checkpoints (which the reader checks at
//                open, reading none of the texts); then every page's anchors
//
// A Piece names bytes of the file by offset from its start and length. Arrays of 32-bit numbers
// (checkpoints, headings' places) start at a multiple of 4. The digest is 64-bit FNV-1a over the
// header (with the digest's own 8 bytes left out) and the page table: a damaged table is refused
// before anything in it is used. The texts are not in the digest (reading them all at open would
// cost what the prebuilt index saves); every piece is checked to lie inside the file and every
// array to be in order, so damaged text can change what a search finds, never what it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace search::prebuilt {

inline constexpr char kMagic[8] = {'M', 'V', 'I', 'N', 'D', 'E', 'X', '\n'};
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::uint32_t kByteOrderMark = 0x01020304;

struct FileHeader {
  char magic[8];
  std::uint32_t version;
  std::uint32_t byte_order;
  std::uint64_t file_size;     // the whole file: a truncated or lengthened file is refused
  std::uint64_t table_offset;  // = sizeof(FileHeader)
  std::uint64_t page_count;
  std::uint64_t data_offset;  // = table_offset + page_count * sizeof(PageRecord)
  std::uint64_t digest;       // of the header's other bytes and the page table
  std::uint64_t reserved;     // 0
};
static_assert(sizeof(FileHeader) == 64);

struct Piece {
  std::uint64_t offset;
  std::uint64_t length;
};

enum PageFlags : std::uint32_t {
  kStamped = 1,      // the walk found the file (size and time below); else it could not be read
  kIndexed = 2,      // its text is here; else it was skipped (could not be read or parsed)
  kMostlyLinks = 4,  // more than half its text is the text of links
  kKnownFlags = 7,
};

struct PageRecord {
  std::uint64_t size;          // of the page's file, in bytes
  std::int64_t modified_ns;    // its modification time, nanoseconds since the epoch
  std::uint32_t flags;         // PageFlags
  std::uint32_t anchor_count;  // anchors in `anchors`
  Piece path;                  // within the manual's folder, '/' between folders
  Piece title, body, title_folded, body_folded;
  Piece checkpoints;    // FoldCheckpoint {u32 source, u32 folded}, in order of both
  Piece heading_spans;  // {u32 begin, u32 end} in body_folded, in order
  Piece anchors;  // anchor_count times: u8 flags (1 listed, 2 cut), u32 id length, id, u32 text
                  // length, text
};
static_assert(sizeof(PageRecord) == 152);

// The digest of the header and the page table (`bytes`, from the file's start to its data),
// the header's digest field read as 0.
inline std::uint64_t Digest(std::string_view bytes) {
  constexpr std::size_t kDigestAt = offsetof(FileHeader, digest);
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const bool in_field = i >= kDigestAt && i < kDigestAt + sizeof(std::uint64_t);
    hash = (hash ^ (in_field ? 0U : static_cast<unsigned char>(bytes[i]))) * 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace search::prebuilt
