/*
 * Lays out and draws text with pango on a cairo context, using only two DejaVu Sans files, regular
 * and bold. FontSession finds those files through the system's fontconfig, then replaces the
 * current configuration with one holding just them and creates the shared font map. Each
 * TextLayout takes its pango context from that map, so a session must exist first and should
 * outlive the layouts. A caller can measure with ink() and then place the text with show_at().
 */
#include "text_layout.h"

#include <fontconfig/fontconfig.h>

#include <stdexcept>
#include <string_view>
#include <vector>

namespace maker {

namespace {

constexpr const char* kFamily = "DejaVu Sans";

struct FontOptionsDeleter {
  void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};
struct FontDescriptionDeleter {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};

// The file of one DejaVu Sans face, found through the system's fontconfig; any other face is
// refused.
std::string face_file(int weight) {
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
  FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddInteger(pattern.get(), FC_WIDTH, FC_WIDTH_NORMAL);
  // A null configuration means fontconfig's current one, so this lookup still follows the system's
  // rules. That is why the constructor calls face_file before it installs the private
  // configuration.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, PatternDeleter> match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* family = nullptr;
  FcChar8* file = nullptr;
  int found_weight = -1;
  // Fontconfig answers with the closest font it has rather than failing, so family and weight are
  // compared with what was asked for. The order matters: family is read only once its lookup has
  // succeeded.
  if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch ||
      std::string_view(reinterpret_cast<const char*>(family)) != kFamily ||
      FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &found_weight) != FcResultMatch ||
      found_weight != weight ||
      FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
    throw std::runtime_error(std::string(kFamily) + " is not installed (fonts-dejavu-core)");
  }
  // The string is copied into the return value before match is destroyed, which owns the
  // characters.
  return reinterpret_cast<const char*>(file);
}

// Grey antialiasing because the pictures are reduced to a palette (coloured fringes would only
// cost entries); slight hinting keeps small lettering crisp without distorting its shapes.
void fix_font_options(PangoContext* context) {
  std::unique_ptr<cairo_font_options_t, FontOptionsDeleter> options(cairo_font_options_create());
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_subpixel_order(options.get(), CAIRO_SUBPIXEL_ORDER_RGB);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_SLIGHT);
  // Rounds glyph advances and font metrics to whole pixels.
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(context, options.get());
  pango_cairo_context_set_resolution(context, 96);
}

}  // namespace

// Holds the session's own reference to the font map; null whenever no session is alive.
PangoFontMap* FontSession::current_ = nullptr;

// The private configuration is made fontconfig's current one rather than attached to the font
// map: fontconfig then owns it and frees it in FcFini, where an attached one would outlive the
// font map in this pango.
FontSession::FontSession() {
  if (current_ != nullptr) throw std::logic_error("one font session at a time");
  std::vector<std::string> files;
  for (int weight : {FC_WEIGHT_REGULAR, FC_WEIGHT_BOLD}) files.push_back(face_file(weight));
  std::unique_ptr<FcConfig, ConfigDeleter> config(FcConfigCreate());
  for (const std::string& file : files) {
    if (!FcConfigAppFontAddFile(config.get(), reinterpret_cast<const FcChar8*>(file.c_str()))) {
      throw std::runtime_error("cannot load " + file);
    }
  }
  // Fontconfig takes its own reference here, so the configuration survives when the unique_ptr
  // drops ours at the end of the constructor.
  if (!FcConfigSetCurrent(config.get())) throw std::runtime_error("cannot set up fontconfig");
  current_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (current_ == nullptr) {
    // The destructor does not run for a constructor that throws, so the configuration is released
    // here. current_ is still null, so another session can be tried.
    FcFini();
    throw std::runtime_error("pango has no FreeType font map");
  }
}

FontSession::~FontSession() {
  // The font map is released before fontconfig is shut down beneath it. A TextLayout still alive
  // would keep the map referenced through its context, so layouts should be gone by now.
  g_object_unref(current_);
  current_ = nullptr;
  FcFini();
}

PangoFontMap* FontSession::font_map() {
  if (current_ == nullptr) throw std::logic_error("text laid out outside a font session");
  return current_;
}

// Keeps cr without taking a reference, so the cairo context must outlive the layout.
TextLayout::TextLayout(cairo_t* cr, const std::string& utf8_text, const TextStyle& style)
    : cr_(cr), context_(pango_font_map_create_context(FontSession::font_map())) {
  fix_font_options(context_.get());
  // Copies the cairo context's current transformation and target settings into the pango context.
  // A scale applied to cr afterwards is not taken into account by the layout.
  pango_cairo_update_context(cr_, context_.get());
  layout_.reset(pango_layout_new(context_.get()));

  std::unique_ptr<PangoFontDescription, FontDescriptionDeleter> font(pango_font_description_new());
  pango_font_description_set_family(font.get(), kFamily);
  pango_font_description_set_weight(font.get(),
                                    style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // Pango counts in units of 1/1024, so 12 pixels become 12288. An absolute size is in device
  // units and does not depend on the resolution set above.
  pango_font_description_set_absolute_size(font.get(), style.pixel_size * PANGO_SCALE);
  pango_layout_set_font_description(layout_.get(), font.get());
  // The length is in bytes, not characters, which is what pango expects for UTF-8.
  pango_layout_set_text(layout_.get(), utf8_text.c_str(), static_cast<int>(utf8_text.size()));
}

// Converts pango units back to cairo's: an x of 1536 becomes 1.5. The origin of the box is seldom
// (0, 0), so to put the ink's left edge at a given place, subtract this x from the position passed
// to show_at.
TextBox TextLayout::ink() const {
  PangoRectangle ink_rect;
  pango_layout_get_extents(layout_.get(), &ink_rect, nullptr);
  return {static_cast<double>(ink_rect.x) / PANGO_SCALE,
          static_cast<double>(ink_rect.y) / PANGO_SCALE,
          static_cast<double>(ink_rect.width) / PANGO_SCALE,
          static_cast<double>(ink_rect.height) / PANGO_SCALE};
}

// The point given is the top left of the layout, not the baseline. The text is painted at once, so
// the source colour has to be set on cr beforehand.
void TextLayout::show_at(double x, double y) const {
  cairo_move_to(cr_, x, y);
  pango_cairo_show_layout(cr_, layout_.get());
}

}  // namespace maker
