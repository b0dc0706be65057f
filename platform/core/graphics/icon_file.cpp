/*
 * Turns the bytes of an icon file into top-down ARGB images. The directory is checked as a whole,
 * then each entry is checked against the file before its header and pixels are read. Entries of
 * another format are passed over, while a damaged one throws and drops the images gathered so far.
 */
#include "platform/core/graphics/icon_file.h"

#include "platform/core/escape_controls.h"
#include "platform/core/exceptions.h"

namespace {

// Puts n bytes together little-endian, starting from the last: the bytes 20 01 (hex) give 0x01,
// then 0x0120. It checks no bounds, so the caller must know that at + n lies within b.
std::uint32_t Le(std::span<const std::uint8_t> b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

}  // namespace

std::vector<TIconImage> ReadIconImages(std::span<const std::uint8_t> bytes,
                                       const std::string& sourceName) {
  auto fail = [&](const std::string& what) -> void {
    throw EInvalidGraphic(EscapeControls(sourceName) + ": " + what);
  };
  if (bytes.size() < 6 || Le(bytes, 0, 2) != 0 || Le(bytes, 2, 2) != 1) fail("not an icon file");
  const std::size_t count = Le(bytes, 4, 2);
  if (bytes.size() < 6 + count * 16) fail("the icon directory is cut short");
  std::vector<TIconImage> images;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = 6 + i * 16;
    const std::size_t size = Le(bytes, entry + 8, 4);
    const std::size_t offset = Le(bytes, entry + 12, 4);
    // Comparing size with what remains after offset avoids a sum that could overflow. The minimum
    // of 40 bytes lets the header fields below be read without further checks.
    if (offset > bytes.size() || size > bytes.size() - offset || size < 40)
      fail("image " + std::to_string(i) + " lies outside the file");
    const auto image = bytes.subspan(offset, size);
    if (Le(image, 0, 4) < 40) continue;  // not a BITMAPINFOHEADER image (PNG-compressed ones)
    const int width = static_cast<int>(Le(image, 4, 4));
    const int height = static_cast<int>(Le(image, 8, 4)) / 2;  // XOR and AND masks stacked
    const int bits = static_cast<int>(Le(image, 14, 2));
    if (bits != 32) continue;
    if (width <= 0 || height <= 0 || width > 512 || height > 512)
      fail("image " + std::to_string(i) + " has an impossible size");
    const std::size_t header = Le(image, 0, 4);
    // At most 512 * 512 * 4 = 1048576 bytes after the size check, so the product cannot overflow.
    const std::size_t pixels = static_cast<std::size_t>(width) * height * 4;
    if (header > image.size() || image.size() - header < pixels)
      fail("image " + std::to_string(i) + " is cut short");
    TIconImage out;
    out.Width = width;
    out.Height = height;
    out.Argb.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      // Rows are stored bottom-up: with a height of 32, y = 0 reads stored row 31.
      const std::size_t row = header + static_cast<std::size_t>(height - 1 - y) * width * 4;
      for (int x = 0; x < width; ++x) {
        const std::size_t p = row + static_cast<std::size_t>(x) * 4;
        // Each pixel is stored as blue, green, red, alpha: 10 20 30 FF (hex) becomes 0xFF302010.
        out.Argb[static_cast<std::size_t>(y) * width + x] =
            (std::uint32_t(image[p + 3]) << 24) | (std::uint32_t(image[p + 2]) << 16) |
            (std::uint32_t(image[p + 1]) << 8) | image[p];
      }
    }
    images.push_back(std::move(out));
  }
  return images;
}
