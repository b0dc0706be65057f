/*
 * Keeps an image as one cairo ARGB32 surface and swaps that surface whole whenever the image is
 * loaded, resized or assigned. The new surface is built first, so a failed read or an oversized
 * request throws before the members change. A canvas already handed out is then pointed at the new
 * surface, and listeners are told last. Code that touches the pixel bytes directly flushes cairo
 * first, and marks the surface dirty after writing.
 */
#include "platform/core/graphics/bitmap.h"

#include <cstring>

#include "platform/core/exceptions.h"
#include "platform/core/graphics/bmp_reader.h"
#include "platform/core/graphics/canvas.h"

namespace {

void FillWhite(cairo_surface_t* surface) {
  CairoContextPtr cr(cairo_create(surface));
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
}

// Copies row by row because the two surfaces may have different strides. Both must be at least
// width x height; a zero side skips the copy and leaves the new surface as made.
CairoSurfacePtr CopySurface(cairo_surface_t* source, int width, int height) {
  CairoSurfacePtr copy = NewImageSurface(width, height);
  if (width > 0 && height > 0) {
    cairo_surface_flush(source);
    cairo_surface_flush(copy.get());
    const int from = cairo_image_surface_get_stride(source);
    const int to = cairo_image_surface_get_stride(copy.get());
    for (int y = 0; y < height; ++y)
      std::memcpy(cairo_image_surface_get_data(copy.get()) + y * to,
                  cairo_image_surface_get_data(source) + y * from, std::size_t(width) * 4);
    cairo_surface_mark_dirty(copy.get());
  }
  return copy;
}

// The stride counts bytes, so the row offset is added before the cast to 32-bit pixels. Callers
// flush the surface first.
const std::uint32_t* Row(cairo_surface_t* surface, int y) {
  return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                y * cairo_image_surface_get_stride(surface));
}

}  // namespace

TBitmap::TBitmap() : surface_(NewImageSurface(0, 0)) {}

TBitmap::TBitmap(int width, int height) : TBitmap() { SetSize(width, height); }

TBitmap::~TBitmap() = default;

// Does not report the change: callers do so once they have finished, as LoadFromMemory still has
// to set the name cleared here.
void TBitmap::TakeImage(CairoSurfacePtr surface, int width, int height, int bitCount,
                        std::vector<TPaletteEntry> palette) {
  source_name_.clear();
  surface_ = std::move(surface);
  width_ = width;
  height_ = height;
  bit_count_ = bitCount;
  SetPalette(std::move(palette));
  if (Palette().empty()) SetPaletteModified(false);
  if (canvas_) canvas_->AttachSurface(surface_.get());
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // An unchanged size returns early, so no change is reported and the source name survives.
  if (width == width_ && height == height_) return;
  // The product is taken in 64 bits, as two large sides could overflow an int.
  if (width > kBmpMaxSide || height > kBmpMaxSide || std::int64_t{width} * height > kBmpMaxPixels)
    throw EInvalidOperation("A bitmap of " + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels is too large");
  CairoSurfacePtr grown = NewImageSurface(width, height);
  FillWhite(grown.get());
  if (width_ > 0 && height_ > 0) {
    CairoContextPtr cr(cairo_create(grown.get()));
    // SOURCE replaces the white instead of blending with it, so translucent pixels keep their
    // alpha.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr.get(), surface_.get(), 0, 0);
    // The fill must stop at the old area: beyond the old surface the source is transparent, and
    // SOURCE would wipe out the white there.
    cairo_rectangle(cr.get(), 0, 0, width_, height_);
    cairo_fill(cr.get());
  }
  surface_ = std::move(grown);
  source_name_.clear();
  width_ = width;
  height_ = height;
  if (canvas_) canvas_->AttachSurface(surface_.get());
  Changed();
}

void TBitmap::LoadFromFile(const std::string& path) {
  TBmpImage image = ReadBmpFile(path);
  const TBmpHeader& h = image.Header;
  TakeImage(std::move(image.Pixels), h.Width, h.Height, h.BitCount, h.Palette);
  Changed();
}

void TBitmap::LoadFromMemory(std::span<const std::uint8_t> bytes, const std::string& name) {
  TBmpImage image = ReadBmp(bytes, name);
  const TBmpHeader& h = image.Header;
  TakeImage(std::move(image.Pixels), h.Width, h.Height, h.BitCount, h.Palette);
  source_name_ = name;
  Changed();
}

TCanvas& TBitmap::Canvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<TCanvas>(surface_.get());
    // Drawing makes the pixels differ from the named image, so the name is dropped before
    // listeners hear of the change.
    canvas_->OnChange = [this] {
      cairo_surface_flush(surface_.get());
      source_name_.clear();
      Changed();
    };
  }
  return *canvas_;
}

std::uint32_t TBitmap::PixelArgb(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  cairo_surface_flush(surface_.get());
  return Row(surface_.get(), y)[x];
}

// Fully transparent pixels and positions outside the image both give black, since PixelArgb
// returns 0 for the latter.
TColor TBitmap::Pixel(int x, int y) const {
  const std::uint32_t p = PixelArgb(x, y);
  const std::uint32_t a = p >> 24;
  if (a == 0) return clBlack;
  // Undoes the premultiplication, rounding to nearest: a stored 64 at alpha 128 gives (64 * 255 +
  // 64) / 128 = 128.
  const auto un = [a](std::uint32_t c) { return static_cast<int>((c * 255 + a / 2) / a); };
  return RGB(un(p >> 16 & 0xFF), un(p >> 8 & 0xFF), un(p & 0xFF));
}

// Compares only the visible part of each row, as stride padding may differ. Palette, depth and
// name play no part.
bool TBitmap::SamePixels(const TBitmap& other) const {
  if (width_ != other.width_ || height_ != other.height_) return false;
  cairo_surface_flush(surface_.get());
  cairo_surface_flush(other.surface_.get());
  for (int y = 0; y < height_; ++y)
    if (std::memcmp(Row(surface_.get(), y), Row(other.surface_.get(), y),
                    std::size_t(width_) * 4) != 0)
      return false;
  return true;
}

bool TBitmap::SupportsPartialTransparency() const {
  cairo_surface_flush(surface_.get());
  for (int y = 0; y < height_; ++y) {
    const std::uint32_t* row = Row(surface_.get(), y);
    for (int x = 0; x < width_; ++x)
      if ((row[x] >> 24) != 0xFF) return true;
  }
  return false;
}

TColor TBitmap::TransparentColor() const {
  if (transparent_color_ != clDefault) return transparent_color_;
  return height_ > 0 ? Pixel(0, height_ - 1) : clBlack;
}

void TBitmap::SetTransparentColor(TColor color) {
  if (color == transparent_color_) return;
  transparent_color_ = color;
  // Without transparency the key colour does not affect drawing, so there is nothing to report.
  if (Transparent()) Changed();
}

CairoSurfacePtr TBitmap::TransparentCopy() const {
  CairoSurfacePtr copy = CopySurface(surface_.get(), width_, height_);
  const TColor key = ColorToRGB(TransparentColor());
  cairo_surface_flush(copy.get());
  const int stride = cairo_image_surface_get_stride(copy.get());
  unsigned char* data = cairo_image_surface_get_data(copy.get());
  // An opaque pixel of the key colour as cairo stores it; only the rare translucent pixels need
  // un-premultiplying to be compared.
  const std::uint32_t opaqueKey = 0xFF000000u | std::uint32_t(GetRValue(key)) << 16 |
                                  std::uint32_t(GetGValue(key)) << 8 | GetBValue(key);
  for (int y = 0; y < height_; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width_; ++x) {
      const bool opaque = (row[x] >> 24) == 0xFF;
      // Pixel reads the original surface, so clearing pixels in the copy cannot disturb later
      // comparisons.
      if (opaque ? row[x] == opaqueKey : Pixel(x, y) == key) row[x] = 0;
    }
  }
  cairo_surface_mark_dirty(copy.get());
  return copy;
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
  if (Empty() || rect.IsEmpty()) return;
  cairo_t* cr = canvas.Handle();
  CairoSurfacePtr keyed;
  cairo_surface_t* source = surface_.get();
  if (Transparent()) {
    keyed = TransparentCopy();
    source = keyed.get();
  }
  cairo_save(cr);
  cairo_rectangle(cr, rect.Left, rect.Top, rect.Width(), rect.Height());
  cairo_clip(cr);
  // Moves the origin before scaling, so the offset stays unscaled. A 10-pixel-wide bitmap in a
  // 30-wide rectangle at Left 5 scales by 3, and its column 2 covers 11 to 14.
  cairo_translate(cr, rect.Left, rect.Top);
  cairo_scale(cr, double(rect.Width()) / width_, double(rect.Height()) / height_);
  cairo_set_source_surface(cr, source, 0, 0);
  // Whole source pixels, as a stretching blit copies them: no blur at edges or when enlarged.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  // Samples falling just past the border repeat the edge pixel instead of fading to transparent.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);
}

std::unique_ptr<TGraphic> TBitmap::Clone() const {
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(*this);
  return copy;
}

void TBitmap::Assign(const TGraphic& source) {
  if (&source == this) return;
  const auto* other = dynamic_cast<const TBitmap*>(&source);
  if (!other) throw EInvalidGraphic("Cannot assign a graphic of another kind to a bitmap");
  // A deep copy, so later drawing on either bitmap leaves the other alone. The kind check above
  // comes first, so a refused source changes nothing.
  surface_ = CopySurface(other->surface_.get(), other->width_, other->height_);
  width_ = other->width_;
  height_ = other->height_;
  bit_count_ = other->bit_count_;
  transparent_color_ = other->transparent_color_;
  source_name_ = other->source_name_;
  CopyBaseFrom(*other);
  if (canvas_) canvas_->AttachSurface(surface_.get());
  Changed();
}
