/*
 * Draws one badge in two ways from the same constants: onto a cairo context, or as SVG text. Both
 * paint back to front: rim disc, blue disc, sheen, hook with stem, dot. A changed constant reaches
 * both outputs, but a new shape or another paint order has to be made in both functions. The SVG
 * side turns its values into text through num and hex.
 */
#include "help_badge.h"

#include <cmath>
#include <cstdio>

#include "colour.h"

namespace maker {

namespace {

// Everything is laid out on a 48-unit square.
constexpr double kBox = 48;
constexpr double kCentre = 24;
constexpr double kOuterRadius = 23;
// The rim is what the blue disc leaves uncovered: 23 - 21.2 = 1.8 units.
constexpr double kInnerRadius = 21.2;
constexpr Rgb kRim{206, 222, 255};
constexpr Rgb kBlueTop{86, 146, 236};
constexpr Rgb kBlueBottom{16, 58, 164};
// The gradient spans just the blue disc, from 2.8 to 45.2.
constexpr double kGradientTop = kCentre - kInnerRadius;
constexpr double kGradientBottom = kCentre + kInnerRadius;
// A soft sheen over the upper half.
constexpr double kSheenCx = 24, kSheenCy = 14.5, kSheenRx = 14.5, kSheenRy = 8.5;
constexpr double kSheenOpacity = 0.16;
// The question mark: a hook (an arc of 225 degrees from its left end, over the top, to the lower
// right), a short slant into the stem, and a dot.
constexpr double kHookCx = 24, kHookCy = 18.2, kHookRadius = 6.8;
// y grows downwards, so growing angles run clockwise on screen: pi is the left end, 1.5 pi the top
// and 2.25 pi the lower right.
constexpr double kHookStartAngle = M_PI;
constexpr double kHookEndAngle = 2.25 * M_PI;
constexpr double kStemTopY = 26.4, kStemBottomY = 29.2;
constexpr double kStrokeWidth = 5.4;
constexpr double kDotCy = 35.8, kDotRadius = 3.1;

// An SVG arc is given by its end points, where cairo takes angles. The hook runs from (17.2, 18.2)
// to about (28.808, 23.008).
double hook_x(double angle) { return kHookCx + kHookRadius * std::cos(angle); }
double hook_y(double angle) { return kHookCy + kHookRadius * std::sin(angle); }

void set_source(cairo_t* cr, Rgb c, double alpha = 1) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

std::string hex(Rgb c) {
  // Room for the #, six digits and the terminating zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// Numbers with at most three decimals and no trailing zeros, independent of the locale's
// decimal separator.
std::string num(double v) {
  // Rounding to whole thousandths first leaves only integer work: 21.2 becomes 21200, then "21"
  // and ".200", and ends as "21.2".
  const long thousandths = std::lround(v * 1000);
  std::string s = std::to_string(thousandths / 1000);
  // The integer division drops the sign of values between -1 and 0: -0.25 gives -250 / 1000 = 0,
  // so the minus is put back here.
  if (thousandths < 0 && thousandths > -1000) s = "-" + s;
  // The remainder has the sign of the dividend, and the minus is already in s.
  long frac = std::labs(thousandths % 1000);
  if (frac != 0) {
    char digits[5];
    std::snprintf(digits, sizeof digits, ".%03ld", frac);
    // frac is not 0, so the stripping stops at a digit and never reaches the point.
    std::string d = digits;
    while (d.back() == '0') d.pop_back();
    s += d;
  }
  return s;
}

}  // namespace

// The scale applies to line widths too: at size 30 the 5.4-unit stroke is 3.375 units wide for the
// caller. cairo_save does not cover the path, so the context should come without an open one, or
// the first arc would be joined to it.
void draw_help_badge(cairo_t* cr, double x, double y, double size) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, size / kBox, size / kBox);

  cairo_arc(cr, kCentre, kCentre, kOuterRadius, 0, 2 * M_PI);
  set_source(cr, kRim);
  cairo_fill(cr);

  cairo_arc(cr, kCentre, kCentre, kInnerRadius, 0, 2 * M_PI);
  cairo_pattern_t* blue = cairo_pattern_create_linear(0, kGradientTop, 0, kGradientBottom);
  cairo_pattern_add_color_stop_rgb(blue, 0, kBlueTop.r / 255.0, kBlueTop.g / 255.0,
                                   kBlueTop.b / 255.0);
  cairo_pattern_add_color_stop_rgb(blue, 1, kBlueBottom.r / 255.0, kBlueBottom.g / 255.0,
                                   kBlueBottom.b / 255.0);
  cairo_set_source(cr, blue);
  cairo_fill(cr);
  // This gives up only the function's own reference; the context holds another while the pattern
  // is its source.
  cairo_pattern_destroy(blue);

  // A unit circle under an uneven scale makes the ellipse. Restoring before the fill is fine,
  // because the path's points were already transformed when they were added.
  cairo_save(cr);
  cairo_translate(cr, kSheenCx, kSheenCy);
  cairo_scale(cr, kSheenRx, kSheenRy);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  set_source(cr, kWhite, kSheenOpacity);
  cairo_fill(cr);

  cairo_arc(cr, kHookCx, kHookCy, kHookRadius, kHookStartAngle, kHookEndAngle);
  // The line continues from the arc's end, so hook and stem are one stroke with a rounded join.
  cairo_line_to(cr, kCentre, kStemTopY);
  cairo_line_to(cr, kCentre, kStemBottomY);
  cairo_set_line_width(cr, kStrokeWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  set_source(cr, kWhite);
  cairo_stroke(cr);

  // The stroke cleared the path, so no line links the stem to the dot; the white source is still
  // set.
  cairo_arc(cr, kCentre, kDotCy, kDotRadius, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_restore(cr);
}

std::string help_badge_svg(int size) {
  // size sets only the outer width and height; the viewBox stays at 48 units, so the shapes need
  // no scaling of their own.
  const std::string n = std::to_string(size);
  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + n + "\" height=\"" + n +
         "\" viewBox=\"0 0 " + num(kBox) + " " + num(kBox) + "\">\n";
  svg += "  <title>User's Manual</title>\n";
  svg += "  <defs>\n";
  // With userSpaceOnUse the gradient's ends are read in the badge's units, as cairo reads them,
  // and not as fractions of the circle's box.
  svg += "    <linearGradient id=\"blue\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"" +
         num(kGradientTop) + "\" x2=\"0\" y2=\"" + num(kGradientBottom) + "\">\n";
  svg += "      <stop offset=\"0\" stop-color=\"" + hex(kBlueTop) + "\"/>\n";
  svg += "      <stop offset=\"1\" stop-color=\"" + hex(kBlueBottom) + "\"/>\n";
  svg += "    </linearGradient>\n";
  svg += "  </defs>\n";
  svg += "  <circle cx=\"" + num(kCentre) + "\" cy=\"" + num(kCentre) + "\" r=\"" +
         num(kOuterRadius) + "\" fill=\"" + hex(kRim) + "\"/>\n";
  svg += "  <circle cx=\"" + num(kCentre) + "\" cy=\"" + num(kCentre) + "\" r=\"" +
         num(kInnerRadius) + "\" fill=\"url(#blue)\"/>\n";
  svg += "  <ellipse cx=\"" + num(kSheenCx) + "\" cy=\"" + num(kSheenCy) + "\" rx=\"" +
         num(kSheenRx) + "\" ry=\"" + num(kSheenRy) + "\" fill=\"#ffffff\" fill-opacity=\"" +
         num(kSheenOpacity) + "\"/>\n";
  // The hook spans more than half a circle, clockwise on screen: large-arc and sweep flags 1.
  svg += "  <path d=\"M" + num(hook_x(kHookStartAngle)) + " " + num(hook_y(kHookStartAngle)) +
         " A" + num(kHookRadius) + " " + num(kHookRadius) + " 0 1 1 " + num(hook_x(kHookEndAngle)) +
         " " + num(hook_y(kHookEndAngle)) + " L" + num(kCentre) + " " + num(kStemTopY) + " L" +
         num(kCentre) + " " + num(kStemBottomY) +
         "\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"" + num(kStrokeWidth) +
         "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
  svg += "  <circle cx=\"" + num(kCentre) + "\" cy=\"" + num(kDotCy) + "\" r=\"" + num(kDotRadius) +
         "\" fill=\"#ffffff\"/>\n";
  svg += "</svg>\n";
  return svg;
}

}  // namespace maker
