// A raster image: its pixels in a cairo ARGB32 image surface (premultiplied, as cairo keeps
// them), and, when it came from a palette-based file, that file's colour table and bit depth.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/core/graphics/cairo_ptr.h"
#include "platform/core/graphics/color.h"
#include "platform/core/graphics/graphic.h"

class TCanvas;

class TBitmap : public TGraphic {
 public:
  TBitmap();
  TBitmap(int width, int height);
  ~TBitmap() override;

  TGraphicKind Kind() const override { return TGraphicKind::Bitmap; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // Bits per pixel of the file it was read from (1, 4, 8, 16, 24, 32); 32 for a bitmap made in
  // memory. Palette-based when 8 or fewer.
  int BitCount() const { return bit_count_; }

  // Keeps the pixels that still fit at the top-left and fills the new area opaque white; palette
  // and depth stay. More than the BMP reader's pixel budget is an EInvalidOperation.
  void SetSize(int width, int height);
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }

  // Replaces the image with a BMP file's; on failure (EFOpenError, EInvalidGraphic) the bitmap is
  // left as it was.
  void LoadFromFile(const std::string& path);
  // The same from bytes in memory; name is what an error message calls them.
  void LoadFromMemory(std::span<const std::uint8_t> bytes, const std::string& name);

  // The name the image was read from memory under (an embedded file, as a window description
  // names it), so a writer can name it again; empty once the pixels came from anywhere else.
  const std::string& SourceName() const { return source_name_; }

  // The drawing surface on the pixels; drawing on it reports a change of the bitmap.
  TCanvas& Canvas();
  // The pixels (a 0 x 0 surface while the bitmap is empty).
  cairo_surface_t* Surface() const { return surface_.get(); }

  // One pixel as cairo stores it: premultiplied 0xAARRGGBB.
  std::uint32_t PixelArgb(int x, int y) const;
  // One pixel as a colour, alpha dropped (un-premultiplied).
  TColor Pixel(int x, int y) const;
  bool SamePixels(const TBitmap& other) const;

  // The colour drawn see-through while Transparent is on: the bottom-left pixel's, unless a
  // colour is set.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor color);

  // True when some pixel is less than opaque (a 32-bit or 16-bit file with an alpha mask).
  bool SupportsPartialTransparency() const override;
  void Draw(TCanvas& canvas, const TRect& rect) const override;
  std::unique_ptr<TGraphic> Clone() const override;
  void Assign(const TGraphic& source) override;

 private:
  void TakeImage(CairoSurfacePtr surface, int width, int height, int bitCount,
                 std::vector<TPaletteEntry> palette);
  CairoSurfacePtr TransparentCopy() const;

  CairoSurfacePtr surface_;
  int width_ = 0;
  int height_ = 0;
  int bit_count_ = 32;
  TColor transparent_color_ = clDefault;
  std::string source_name_;
  std::unique_ptr<TCanvas> canvas_;
};
