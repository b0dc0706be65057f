#include "icon_file.h"

#include <stdexcept>

#include "byte_writer.h"
#include "dib.h"
#include "palette.h"

namespace maker {

namespace {

// Half-covered edge pixels count as shown; the palette depths cannot blend them.
bool shown(Rgba p) { return p.a >= 128; }

void write_and_mask(ByteWriter& out, std::span<const Rgba> pixels, int size) {
  const std::uint32_t stride = dib_stride(size, 1);
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < size; ++x) {
      if (!shown(pixels[static_cast<std::size_t>(y) * size + x])) {
        row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    out.append(row);
  }
}

void write_bgra_rows(ByteWriter& out, std::span<const Rgba> pixels, int size) {
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const Rgba p = pixels[static_cast<std::size_t>(y) * size + x];
      out.u8(p.b);
      out.u8(p.g);
      out.u8(p.r);
      out.u8(p.a);
    }
  }
}

// Masked-out pixels take the black entry: the screen shows through (screen AND 1) XOR black.
void write_palette_rows(ByteWriter& out, std::span<const Rgba> pixels, int size,
                        int bits_per_pixel) {
  std::vector<Rgb> colours;
  for (Rgba p : pixels) colours.push_back(shown(p) ? Rgb{p.r, p.g, p.b} : kBlack);
  const Rgb required[] = {kBlack, kWhite};
  const std::vector<Rgb> palette =
      build_palette(colours, std::size_t{1} << bits_per_pixel, required);
  write_palette(out, palette);
  write_indexed_rows(out, map_to_palette(colours, palette), size, size, bits_per_pixel);
}

}  // namespace

IconImage encode_icon_image(std::span<const Rgba> pixels, int size, int bits_per_pixel) {
  if (pixels.size() != static_cast<std::size_t>(size) * size) {
    throw std::logic_error("icon pixels do not match its size");
  }
  const std::uint32_t image_size =
      (dib_stride(size, bits_per_pixel) + dib_stride(size, 1)) * static_cast<std::uint32_t>(size);
  ByteWriter out;
  // A zero colour count means the full 2^bits palette follows.
  write_info_header(out, {size, 2 * size, bits_per_pixel, image_size, 0});
  if (bits_per_pixel == 32) {
    write_bgra_rows(out, pixels, size);
  } else {
    write_palette_rows(out, pixels, size, bits_per_pixel);
  }
  write_and_mask(out, pixels, size);
  return {size, bits_per_pixel, out.bytes()};
}

std::vector<std::uint8_t> encode_icon_file(std::span<const IconImage> images) {
  constexpr std::uint32_t kDirSize = 6, kEntrySize = 16;
  ByteWriter out;
  out.u16(0);  // reserved
  out.u16(1);  // an icon, not a cursor
  out.u16(static_cast<std::uint16_t>(images.size()));
  std::uint32_t offset = kDirSize + kEntrySize * static_cast<std::uint32_t>(images.size());
  for (const IconImage& image : images) {
    // 256 pixels would be written as 0; this icon stays well below that.
    out.u8(static_cast<std::uint8_t>(image.size));
    out.u8(static_cast<std::uint8_t>(image.size));
    out.u8(image.bits_per_pixel == 4 ? 16 : 0);  // palette colours; 0 for 256 or none
    out.u8(0);                                   // reserved
    out.u16(1);                                  // planes
    out.u16(static_cast<std::uint16_t>(image.bits_per_pixel));
    out.u32(static_cast<std::uint32_t>(image.dib.size()));
    out.u32(offset);
    offset += static_cast<std::uint32_t>(image.dib.size());
  }
  for (const IconImage& image : images) out.append(image.dib);
  return out.bytes();
}

}  // namespace maker
