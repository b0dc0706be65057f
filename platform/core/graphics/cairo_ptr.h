// Owning handles for the cairo objects the graphics keep, so every path releases them.
#pragma once

#include <cairo.h>

#include "platform/core/glib_ptr.h"

using CairoSurfacePtr = GOwned<cairo_surface_t, cairo_surface_destroy>;
using CairoContextPtr = GOwned<cairo_t, cairo_destroy>;

// A new ARGB32 image surface of the given size, or an exception when cairo cannot make one.
CairoSurfacePtr NewImageSurface(int width, int height);
