// The caption bar's left piece: two stacks of gold coins over the gradient, the taller one
// behind and to the right of the shorter, with a light line down the bar's left edge.
#include <cmath>

#include "caption_gradient.h"
#include "pictures.h"

namespace maker {

namespace {

constexpr double kCoinRadiusX = 6.2;
constexpr double kCoinRadiusY = 2.1;
constexpr double kCoinThickness = 2.3;

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

// One coin lying flat, its lower face centred at (cx, bottom).
void draw_coin(cairo_t* cr, double cx, double bottom) {
  const double top = bottom - kCoinThickness;

  // The rim: lower half ellipse, the sides up to the top face. Shaded across, lit from the left.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - kCoinRadiusX, top);
  cairo_line_to(cr, cx - kCoinRadiusX, bottom);
  cairo_save(cr);
  cairo_translate(cr, cx, bottom);
  cairo_scale(cr, kCoinRadiusX, kCoinRadiusY);
  cairo_arc_negative(cr, 0, 0, 1, M_PI, 0);
  cairo_restore(cr);
  cairo_line_to(cr, cx + kCoinRadiusX, top);
  cairo_close_path(cr);
  cairo_pattern_t* side = cairo_pattern_create_linear(cx - kCoinRadiusX, 0, cx + kCoinRadiusX, 0);
  cairo_pattern_add_color_stop_rgb(side, 0, 0.62, 0.43, 0.10);
  cairo_pattern_add_color_stop_rgb(side, 0.3, 0.86, 0.64, 0.18);
  cairo_pattern_add_color_stop_rgb(side, 1, 0.45, 0.29, 0.06);
  cairo_set_source(cr, side);
  cairo_fill(cr);
  cairo_pattern_destroy(side);

  // The groove between this coin and the one below.
  cairo_save(cr);
  cairo_translate(cr, cx, bottom);
  cairo_scale(cr, kCoinRadiusX, kCoinRadiusY);
  cairo_arc_negative(cr, 0, 0, 1, M_PI, 0);
  cairo_restore(cr);
  cairo_set_source_rgba(cr, 0.30, 0.18, 0.02, 0.55);
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);

  // The top face, brightest towards the upper left.
  ellipse(cr, cx, top, kCoinRadiusX, kCoinRadiusY);
  cairo_pattern_t* face = cairo_pattern_create_linear(cx - kCoinRadiusX, top - kCoinRadiusY,
                                                      cx + kCoinRadiusX, top + kCoinRadiusY);
  cairo_pattern_add_color_stop_rgb(face, 0, 1.0, 0.92, 0.55);
  cairo_pattern_add_color_stop_rgb(face, 0.5, 0.96, 0.78, 0.28);
  cairo_pattern_add_color_stop_rgb(face, 1, 0.78, 0.56, 0.14);
  cairo_set_source(cr, face);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(face);
  cairo_set_source_rgba(cr, 0.55, 0.36, 0.05, 0.8);
  cairo_set_line_width(cr, 0.5);
  cairo_stroke(cr);
}

// Coins are never stacked perfectly; these small offsets make the stacks look handled.
constexpr double kJitter[] = {0.0, 0.4, -0.3, 0.2, -0.4, 0.3, -0.1, 0.4};

void draw_stack(cairo_t* cr, double cx, double bottom, int coins) {
  for (int i = 0; i < coins; ++i) draw_coin(cr, cx + kJitter[i % 8], bottom - i * kCoinThickness);
}

}  // namespace

Canvas draw_caption_left() {
  Canvas canvas(40, kCaptionHeight);
  paint_caption_gradient(canvas, 0);
  cairo_t* cr = canvas.cr();

  // Behind first: the taller stack, to the right.
  draw_stack(cr, 23.5, 20.8, 7);
  draw_stack(cr, 14.0, 21.6, 4);

  for (int y = 0; y < canvas.height(); ++y) {
    canvas.set_pixel(0, y, mix(kCaptionGradient[y], kWhite, 0.45));
  }
  return canvas;
}

}  // namespace maker
