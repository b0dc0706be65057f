// The banner's right picture: the help badge and the words "User's Manual" on the strip colour.
#include <cmath>

#include "help_badge.h"
#include "pictures.h"
#include "text_layout.h"

namespace maker {

Canvas draw_banner_right() {
  Canvas canvas(165, 36);
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) canvas.set_pixel(x, y, kStripColour);
  }
  cairo_t* cr = canvas.cr();

  constexpr double kBadgeLeft = 4, kBadgeSize = 30;
  draw_help_badge(cr, kBadgeLeft, (canvas.height() - kBadgeSize) / 2, kBadgeSize);

  const TextLayout title(cr, "User's Manual", {.pixel_size = 14, .bold = true});
  const TextBox ink = title.ink();
  // Centred between the badge and the picture's right end, on whole pixels so the stems stay
  // sharp.
  const double free_left = kBadgeLeft + kBadgeSize + 4;
  const double x = std::round(free_left + (canvas.width() - free_left - ink.width) / 2 - ink.x);
  const double y = std::round((canvas.height() - ink.height) / 2 - ink.y);
  cairo_set_source_rgb(cr, 1, 1, 1);
  title.show_at(x, y);
  return canvas;
}

}  // namespace maker
