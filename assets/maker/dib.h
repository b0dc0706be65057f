// Device-independent bitmap pieces shared by the .bmp pictures and the icon's images.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "byte_writer.h"
#include "colour.h"

namespace maker {

inline constexpr std::uint32_t kInfoHeaderSize = 40;

// Rows of a DIB are padded to a multiple of four bytes.
inline std::uint32_t dib_stride(int width, int bits_per_pixel) {
  return static_cast<std::uint32_t>((width * bits_per_pixel + 31) / 32 * 4);
}

struct InfoHeader {
  int width = 0;
  int height = 0;  // positive: rows are stored bottom-up
  int bits_per_pixel = 8;
  std::uint32_t image_size = 0;
  std::uint32_t colours_used = 0;
};

void write_info_header(ByteWriter& out, const InfoHeader& header);
void write_palette(ByteWriter& out, std::span<const Rgb> palette);
// Palette indices, top row first, written as bottom-up rows of 4 or 8 bits per pixel.
void write_indexed_rows(ByteWriter& out, std::span<const std::uint8_t> indices, int width,
                        int height, int bits_per_pixel);

// A whole .bmp file: an 8-bit palette picture, uncompressed, bottom-up, with exactly as many
// palette entries as the palette has.
std::vector<std::uint8_t> encode_palette_bmp(int width, int height, std::span<const Rgb> palette,
                                             std::span<const std::uint8_t> indices);

}  // namespace maker
