// Owning handles for the cairo objects the graphics keep, so every path releases them.
#pragma once

#include <cairo.h>

#include <memory>

struct CairoSurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;

struct CairoContextRelease {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using CairoContextPtr = std::unique_ptr<cairo_t, CairoContextRelease>;

// A new ARGB32 image surface of the given size, or an exception when cairo cannot make one.
CairoSurfacePtr NewImageSurface(int width, int height);
