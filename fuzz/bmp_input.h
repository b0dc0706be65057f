// The BMP reader under any bytes, held in memory as a file would be. A refusal is a clean
// EInvalidGraphic; an image that is read must have the size its header declares.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.h"
#include "platform/core/exceptions.h"
#include "platform/core/graphics/bmp_reader.h"

namespace fuzz {

inline void RunBmpInput(std::span<const std::uint8_t> data) {
  try {
    const TBmpImage image = ReadBmp(data, "fuzz.bmp");
    cairo_surface_t* pixels = image.Pixels.get();
    Require(pixels && cairo_surface_status(pixels) == CAIRO_STATUS_SUCCESS,
            "a read bitmap has pixels");
    Require(cairo_image_surface_get_width(pixels) == image.Header.Width &&
                cairo_image_surface_get_height(pixels) == image.Header.Height,
            "a read bitmap has the size its header declares");
  } catch (const EInvalidGraphic&) {
  }
}

}  // namespace fuzz
