// Reads device-independent bitmap files. The header is checked here, against the file's real
// length and a pixel budget, before any decoder sees the data or anything sized by the header is
// allocated; the pixels are then decoded by gdk-pixbuf, except for the forms decoded faster or
// more faithfully here. Every decoder reads the pixels from the offset the file header declares.
// Every failure is an EInvalidGraphic whose message names the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/graphics/cairo_ptr.h"
#include "platform/core/graphics/graphic.h"

// The largest image the reader decodes, per side and in total.
constexpr int kBmpMaxSide = 16384;
constexpr std::int64_t kBmpMaxPixels = std::int64_t{64} * 1024 * 1024;

enum TBmpCompression : std::uint32_t { biRgb = 0, biRle8 = 1, biRle4 = 2, biBitfields = 3 };

struct TBmpHeader {
  std::uint32_t HeaderSize = 0;  // 12 (OS/2), 40, 52, 56, 108 (V4) or 124 (V5)
  int Width = 0;
  int Height = 0;  // always positive; TopDown tells the row order
  bool TopDown = false;
  int BitCount = 0;
  std::uint32_t Compression = biRgb;
  std::uint32_t PixelOffset = 0;
  // Where the header, its masks and its colour table end; the pixels may start later.
  std::uint32_t HeadBytes = 0;
  // Colour masks of a bit-field image (also the implied ones of 16 and 32-bit BI_RGB).
  std::uint32_t RedMask = 0, GreenMask = 0, BlueMask = 0, AlphaMask = 0;
  // The colour table of a palette-based image, as many entries as the file declares.
  std::vector<TPaletteEntry> Palette;
  // Bytes from PixelOffset on that the decoder needs (the whole stream for RLE).
  std::uint64_t PixelBytes = 0;
};

struct TBmpImage {
  TBmpHeader Header;
  CairoSurfacePtr Pixels;  // ARGB32, premultiplied
};

// Checks and reads the header from the file's first bytes (at least the header and palette, the
// whole file is fine); fileSize is the full length of the file.
TBmpHeader ReadBmpHeader(std::span<const std::uint8_t> head, std::uint64_t fileSize,
                         const std::string& name);

// Reads a whole BMP held in memory.
TBmpImage ReadBmp(std::span<const std::uint8_t> bytes, const std::string& name);

// Reads a BMP file; EFOpenError when it cannot be opened or read.
TBmpImage ReadBmpFile(const std::string& path);
