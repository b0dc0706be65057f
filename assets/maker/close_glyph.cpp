// The close button's glyph: a white disc with a diagonal cross, over the part of the caption
// gradient it covers, so that it sits in the bar without a visible box around it.
#include <cmath>

#include "caption_gradient.h"
#include "pictures.h"

namespace maker {

namespace {

void set_source(cairo_t* cr, Rgb c, double alpha = 1) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

}  // namespace

Canvas draw_close_glyph(Rgb cross_colour) {
  Canvas canvas(18, 20);
  paint_caption_gradient(canvas, kCloseGlyphTop);
  cairo_t* cr = canvas.cr();

  // The disc keeps a margin of more than a pixel, so the outer rows and columns stay pure
  // gradient and the glyph meets the bar seamlessly.
  constexpr double cx = 9, cy = 10, radius = 7.4;
  cairo_pattern_t* shade = cairo_pattern_create_radial(cx - 2, cy - 2.5, 0.5, cx, cy, radius);
  cairo_pattern_add_color_stop_rgb(shade, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(shade, 0.7, 0.98, 0.985, 1);
  cairo_pattern_add_color_stop_rgb(shade, 1, 0.86, 0.89, 0.96);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  cairo_set_source(cr, shade);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(shade);
  // A fine darker ring keeps the disc apart from the light rows at the bar's top.
  set_source(cr, {28, 46, 112}, 0.45);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);

  constexpr double arm = 3.3;
  cairo_set_line_width(cr, 2.1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, cx - arm, cy - arm);
  cairo_line_to(cr, cx + arm, cy + arm);
  cairo_move_to(cr, cx + arm, cy - arm);
  cairo_line_to(cr, cx - arm, cy + arm);
  set_source(cr, cross_colour);
  cairo_stroke(cr);
  return canvas;
}

}  // namespace maker
