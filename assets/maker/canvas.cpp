/*
 * Joins cairo drawing and direct pixel access on one ARGB32 surface. Cairo may hold drawing back,
 * so direct access flushes first, and a write marks its pixel dirty afterwards. The surface stores
 * colours premultiplied; pixel() undoes that, pixels() collects its results and opaque_pixels()
 * drops the alpha.
 */
#include "canvas.h"

#include <cstring>
#include <stdexcept>

namespace maker {

namespace {

// The stride counts bytes, so the row is found on the byte pointer before the cast. x and y must
// lie inside the surface.
std::uint32_t* pixel_address(cairo_surface_t* surface, int x, int y) {
  unsigned char* row =
      cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<std::uint32_t*>(row) + x;
}

// Adding alpha / 2 rounds to nearest: channel 64 at alpha 128 gives (16320 + 64) / 128 = 128.
// alpha must not be 0.
std::uint8_t unpremultiply(std::uint32_t channel, std::uint32_t alpha) {
  return static_cast<std::uint8_t>((channel * 255 + alpha / 2) / alpha);
}

}  // namespace

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_.get())) {
  // Cairo reports a failed creation through the object's status, not through a null pointer.
  if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_status(cr_.get()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot create a drawing surface");
  }
}

void Canvas::set_pixel(int x, int y, Rgb colour) {
  cairo_surface_flush(surface_.get());
  *pixel_address(surface_.get(), x, y) =
      0xFF000000u | (std::uint32_t{colour.r} << 16) | (std::uint32_t{colour.g} << 8) | colour.b;
  cairo_surface_mark_dirty_rectangle(surface_.get(), x, y, 1, 1);
}

Rgba Canvas::pixel(int x, int y) const {
  cairo_surface_flush(surface_.get());
  const std::uint32_t v = *pixel_address(surface_.get(), x, y);
  const std::uint32_t a = v >> 24;
  // A fully transparent pixel has no colour to recover, and dividing by its alpha would be a
  // division by zero.
  if (a == 0) return {};
  return {unpremultiply((v >> 16) & 0xFF, a), unpremultiply((v >> 8) & 0xFF, a),
          unpremultiply(v & 0xFF, a), static_cast<std::uint8_t>(a)};
}

std::vector<Rgba> Canvas::pixels() const {
  std::vector<Rgba> out;
  out.reserve(static_cast<std::size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) out.push_back(pixel(x, y));
  }
  return out;
}

std::vector<Rgb> Canvas::opaque_pixels() const {
  std::vector<Rgb> out;
  out.reserve(static_cast<std::size_t>(width_) * height_);
  for (const Rgba& p : pixels()) {
    if (p.a != 255) throw std::logic_error("a palette picture has a see-through pixel");
    out.push_back({p.r, p.g, p.b});
  }
  return out;
}

void Canvas::write_png(const std::filesystem::path& path) const {
  cairo_surface_flush(surface_.get());
  if (cairo_surface_write_to_png(surface_.get(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace maker
