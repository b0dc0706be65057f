#include "platform/core/graphics/font.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/core/glib_ptr.h"

PangoFontDescription* NewPangoFontDescription(const TFont& font) {
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, font.Name.c_str());
  // A negative height is the character height, which is the font's em size; a positive one
  // includes the internal leading, which pango has no separate notion of, so both map to the size.
  // Sizes beyond any screen are cut, so the size in pango units stays inside int.
  constexpr long long kLargestPixels = 4096;
  const long long height = std::llabs(static_cast<long long>(font.Height));
  const int px = height > 0 ? static_cast<int>(std::min(height, kLargestPixels)) : 11;
  pango_font_description_set_absolute_size(desc, px * PANGO_SCALE);
  pango_font_description_set_weight(desc,
                                    font.Style & fsBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc,
                                   font.Style & fsItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return desc;
}

int FontTextHeight(const TFont& font) {
  // The layout needs a context with fixed 96 dpi, so that an absolute size stays in pixels
  // whatever the desktop says; a font map made for it needs no display.
  const GObjectPtr<PangoFontMap> map(pango_cairo_font_map_new());
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map.get()), 96.0);
  const GObjectPtr<PangoContext> context(pango_font_map_create_context(map.get()));
  // Unhinted metrics: hinting would round ascent and descent up to whole pixels before we round
  // them to the nearest, and the answer would depend on the desktop's hinting settings.
  const GOwned<cairo_font_options_t, cairo_font_options_destroy> options(
      cairo_font_options_create());
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context.get(), options.get());
  const GOwned<PangoFontDescription, pango_font_description_free> desc(
      NewPangoFontDescription(font));
  const GOwned<PangoFontMetrics, pango_font_metrics_unref> metrics(
      pango_context_get_metrics(context.get(), desc.get(), nullptr));
  const double ascent = pango_font_metrics_get_ascent(metrics.get()) / double(PANGO_SCALE);
  const double descent = pango_font_metrics_get_descent(metrics.get()) / double(PANGO_SCALE);
  return static_cast<int>(std::lround(ascent) + std::lround(descent));
}
