/*
 * Makes blank ARGB32 image surfaces, turning a cairo failure into an exception.
 */
#include "platform/core/graphics/cairo_ptr.h"

#include <string>

#include "platform/core/exceptions.h"

CairoSurfacePtr NewImageSurface(int width, int height) {
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  // cairo reports failure through an error surface, not a null pointer, so the status must be
  // asked.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw EInvalidOperation(
        "Cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
        " image: " + cairo_status_to_string(cairo_surface_status(surface.get())));
  return surface;
}
