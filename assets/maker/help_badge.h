// The help badge: a white question mark on a round blue badge with a light rim. The application
// icon is this badge alone; the banner shows it before its title. One description of the shapes
// feeds both the cairo drawing and the scalable SVG, so the two cannot drift apart.
#pragma once

#include <cairo.h>

#include <string>

namespace maker {

// Draws the badge scaled to fill the square of side `size` whose top-left corner is (x, y).
void draw_help_badge(cairo_t* cr, double x, double y, double size);

// The badge as a standalone SVG document of the given nominal size.
std::string help_badge_svg(int size);

}  // namespace maker
