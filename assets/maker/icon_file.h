// The application icon: the help badge at several sizes and colour depths in one .ico file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "colour.h"

namespace maker {

struct IconImage {
  int size = 0;            // width and height in pixels
  int bits_per_pixel = 0;  // 4, 8 or 32
  std::vector<std::uint8_t> dib;
};

// One icon image from straight-alpha pixels (top row first): a BITMAPINFOHEADER with doubled
// height, the palette for 4 and 8 bits, the colour rows, then the 1-bit transparency mask, all
// bottom-up. The palette depths have no alpha, so a pixel is either shown or masked out.
IconImage encode_icon_image(std::span<const Rgba> pixels, int size, int bits_per_pixel);

// ICONDIR, one ICONDIRENTRY per image, then the images in the same order.
std::vector<std::uint8_t> encode_icon_file(std::span<const IconImage> images);

}  // namespace maker
