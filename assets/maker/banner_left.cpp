// The banner's left picture: a mosaic of small tiles in dark red, gold and dark blue that fades
// into the strip colour towards its right end, with the product's name over it.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pictures.h"
#include "text_layout.h"

namespace maker {

namespace {

constexpr int kWidth = 490;
constexpr int kHeight = 36;
constexpr int kCell = 6;  // a 5-pixel tile and a 1-pixel joint
constexpr Rgb kJoint{14, 22, 58};
constexpr Rgb kTileColours[] = {{122, 20, 28}, {204, 156, 46}, {22, 40, 112}};
// The fade runs over this range of columns; from its end on, the picture is the strip colour
// itself, so it meets the strip without a seam.
constexpr double kFadeStart = 170;
constexpr double kFadeEnd = 466;

// A fixed integer hash, so the tiles' pattern is the same on every machine.
std::uint32_t hash(std::uint32_t a, std::uint32_t b) {
  std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

Rgb tile_colour(int column, int row) {
  const std::uint32_t h = hash(static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row));
  // Gold is the accent: one tile in five.
  const std::uint32_t pick = h % 5;
  const Rgb base = kTileColours[pick == 0 ? 1 : (pick % 2 == 0 ? 0 : 2)];
  // A little variation in brightness, as glazed tiles have.
  const double shade = 0.86 + static_cast<double>((h >> 8) % 29) / 100.0;
  return scaled(base, shade);
}

double fade(double x) {
  const double t = std::clamp((x - kFadeStart) / (kFadeEnd - kFadeStart), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

void paint_mosaic(Canvas& canvas) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool joint = x % kCell == kCell - 1 || y % kCell == kCell - 1;
      Rgb colour = joint ? kJoint : tile_colour(x / kCell, y / kCell);
      // Each tile is lit from the upper left: a lighter first row and column.
      if (!joint && (x % kCell == 0 || y % kCell == 0)) colour = mix(colour, kWhite, 0.12);
      canvas.set_pixel(x, y, mix(colour, kStripColour, fade(x + 0.5)));
    }
  }
}

// The name's backdrop: a soft dark band so the white lettering reads on the busy tiles.
void darken_behind_name(cairo_t* cr, double right) {
  cairo_pattern_t* band = cairo_pattern_create_linear(0, 0, right, 0);
  cairo_pattern_add_color_stop_rgba(band, 0, 0.02, 0.06, 0.22, 0.62);
  cairo_pattern_add_color_stop_rgba(band, 0.75, 0.02, 0.06, 0.22, 0.5);
  cairo_pattern_add_color_stop_rgba(band, 1, 0.02, 0.06, 0.22, 0);
  cairo_rectangle(cr, 0, 0, right, kHeight);
  cairo_set_source(cr, band);
  cairo_fill(cr);
  cairo_pattern_destroy(band);
}

// The product name is ours, invented for the sample manual.
constexpr const char* kProductName = "Larkspur Ledger";

}  // namespace

Canvas draw_banner_left() {
  Canvas canvas(kWidth, kHeight);
  paint_mosaic(canvas);
  cairo_t* cr = canvas.cr();

  const TextLayout name(cr, kProductName, {.pixel_size = 19, .bold = true});
  const TextBox ink = name.ink();
  constexpr double kLeft = 12;
  const double x = kLeft - ink.x;
  const double y = std::round((kHeight - ink.height) / 2 - ink.y);
  darken_behind_name(cr, kLeft + ink.width + 40);

  cairo_set_source_rgba(cr, 0.0, 0.03, 0.12, 0.85);
  name.show_at(x + 1, y + 1);
  cairo_set_source_rgb(cr, 1, 1, 1);
  name.show_at(x, y);
  return canvas;
}

}  // namespace maker
