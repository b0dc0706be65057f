// A font as a window description states it: a family name, a height in pixels (negative for the
// character height without internal leading, as descriptions store it), a colour, a style set and
// a character set that only travels along (fontconfig chooses the glyphs).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/graphics/color.h"

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = std::uint8_t;

constexpr int DEFAULT_CHARSET = 1;
constexpr int ANSI_CHARSET = 0;

class TFont {
 public:
  std::string Name = "MS Sans Serif";
  int Height = -11;
  TColor Color = clWindowText;
  TFontStyles Style = 0;
  int Charset = DEFAULT_CHARSET;

  friend bool operator==(const TFont&, const TFont&) = default;
};

// NOLINTNEXTLINE(bugprone-reserved-identifier): pango's own tag name
typedef struct _PangoFontDescription PangoFontDescription;

// A new pango description of the font (the caller frees it with pango_font_description_free).
PangoFontDescription* NewPangoFontDescription(const TFont& font);

// The height of the text "0" in the font, as the resolved font's ascent plus descent, each rounded
// to whole pixels; works without a display.
int FontTextHeight(const TFont& font);
