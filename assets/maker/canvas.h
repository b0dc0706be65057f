// An owned cairo image surface with its drawing context, plus direct pixel access for the parts
// of a picture that must hold exact colours (antialiased cairo drawing would only approximate
// them).
#pragma once

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "colour.h"

namespace maker {

class Canvas {
 public:
  // A fully transparent ARGB surface.
  Canvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  cairo_t* cr() const { return cr_.get(); }

  void set_pixel(int x, int y, Rgb colour);
  Rgba pixel(int x, int y) const;

  // Every pixel, top row first; throws unless the whole canvas is opaque, because a palette
  // picture has no alpha to carry what a half-covered pixel would need.
  std::vector<Rgb> opaque_pixels() const;
  // Every pixel, top row first, with straight alpha.
  std::vector<Rgba> pixels() const;

  void write_png(const std::filesystem::path& path) const;

 private:
  struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  };
  struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
  };

  int width_;
  int height_;
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface_;
  std::unique_ptr<cairo_t, ContextDeleter> cr_;
};

}  // namespace maker
