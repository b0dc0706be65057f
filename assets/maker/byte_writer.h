// Little-endian byte output for the Windows file formats the maker writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace maker {

class ByteWriter {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u16(std::uint16_t v) {
    // The cast keeps the low byte, which goes first: 0x1234 is stored as 34 12.
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    // Low half first, so 0x11223344 comes out as 44 33 22 11.
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
  }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void append(std::span<const std::uint8_t> more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
  }

  std::size_t size() const { return bytes_.size(); }
  // Refers to the writer's own buffer: valid only while the writer lives, and changed by later
  // writes.
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace maker
