// A line of text laid out by pango in DejaVu Sans, so the pictures come out the same whatever the
// desktop's font settings are.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>

namespace maker {

struct TextStyle {
  double pixel_size = 12;
  bool bold = false;
};

struct TextBox {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// While one of these exists, text is laid out with a font setup that knows only the DejaVu Sans
// files and none of the system's or the user's fontconfig rules, which could otherwise switch
// off antialiasing, force the autohinter or embolden the lettering. Throws when DejaVu Sans is
// not installed: the output would then silently depend on the machine.
class FontSession {
 public:
  FontSession();
  ~FontSession();
  FontSession(const FontSession&) = delete;
  FontSession& operator=(const FontSession&) = delete;

  static PangoFontMap* font_map();

 private:
  static PangoFontMap* current_;
};

class TextLayout {
 public:
  // Needs a FontSession.
  TextLayout(cairo_t* cr, const std::string& utf8_text, const TextStyle& style);

  // The inked area relative to the layout's origin.
  TextBox ink() const;
  // Draws the text in the context's current source with the layout's origin at (x, y).
  void show_at(double x, double y) const;

 private:
  struct ObjectDeleter {
    void operator()(void* object) const { g_object_unref(object); }
  };

  cairo_t* cr_;
  std::unique_ptr<PangoContext, ObjectDeleter> context_;
  std::unique_ptr<PangoLayout, ObjectDeleter> layout_;
};

}  // namespace maker
