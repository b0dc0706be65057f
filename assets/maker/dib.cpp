/*
 * Lays out Windows bitmaps byte by byte. The header, palette and row writers each append to the
 * caller's ByteWriter, so the order of the calls is the order in the output; encode_palette_bmp
 * runs them in that order behind the file header.
 */
#include "dib.h"

#include <fstream>
#include <stdexcept>

namespace maker {

void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state and the write does nothing, so this check
  // reports that too.
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

void write_info_header(ByteWriter& out, const InfoHeader& header) {
  constexpr std::uint32_t kUncompressed = 0;  // BI_RGB
  out.u32(kInfoHeaderSize);
  out.i32(header.width);
  out.i32(header.height);
  out.u16(1);  // planes
  out.u16(static_cast<std::uint16_t>(header.bits_per_pixel));
  out.u32(kUncompressed);
  out.u32(header.image_size);
  out.i32(0);  // no stated resolution: the pictures are drawn pixel for pixel
  out.i32(0);
  out.u32(header.colours_used);
  out.u32(0);  // all colours important
}

void write_palette(ByteWriter& out, std::span<const Rgb> palette) {
  for (Rgb c : palette) {
    // Palette entries are stored blue first, with a fourth, reserved byte of zero.
    out.u8(c.b);
    out.u8(c.g);
    out.u8(c.r);
    out.u8(0);
  }
}

void write_indexed_rows(ByteWriter& out, std::span<const std::uint8_t> indices, int width,
                        int height, int bits_per_pixel) {
  if (bits_per_pixel != 4 && bits_per_pixel != 8) throw std::logic_error("unsupported depth");
  const std::uint32_t stride = dib_stride(width, bits_per_pixel);
  // The last row goes out first, as a positive height in the header promises.
  for (int y = height - 1; y >= 0; --y) {
    // Starting from zeros fills the padding and lets the 4-bit case combine two pixels with |=.
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t index = indices[static_cast<std::size_t>(y) * width + x];
      if (bits_per_pixel == 8) {
        row[x] = index;
      } else {
        // The left pixel of a pair takes the high four bits: indices 3 and 10 become 0x3A. Indices
        // must stay below 16 here, or an odd pixel would spill into its neighbour.
        row[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
      }
    }
    out.append(row);
  }
}

std::vector<std::uint8_t> encode_palette_bmp(int width, int height, std::span<const Rgb> palette,
                                             std::span<const std::uint8_t> indices) {
  constexpr std::uint32_t kFileHeaderSize = 14;
  const std::uint32_t image_size = dib_stride(width, 8) * static_cast<std::uint32_t>(height);
  // The pixels follow both headers and four bytes per palette entry: with 256 colours, 14 + 40 +
  // 1024 = 1078.
  const std::uint32_t pixel_offset =
      kFileHeaderSize + kInfoHeaderSize + 4 * static_cast<std::uint32_t>(palette.size());

  ByteWriter out;
  out.u8('B');
  out.u8('M');
  out.u32(pixel_offset + image_size);
  out.u32(0);  // reserved
  out.u32(pixel_offset);
  write_info_header(out,
                    {width, height, 8, image_size, static_cast<std::uint32_t>(palette.size())});
  write_palette(out, palette);
  write_indexed_rows(out, indices, width, height, 8);
  return out.bytes();
}

}  // namespace maker
