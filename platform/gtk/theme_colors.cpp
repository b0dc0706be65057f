/*
 * Turns what the desktop reports about its theme into values the core can use. Two functions read
 * a colour scheme, one from a settings string and one from a portal answer, and fall back to the
 * default for anything they do not recognise. The third writes the core's system colours, first
 * judging from the background's brightness whether the theme is dark, since that decides how the
 * bevel edges are mixed.
 */
#include "platform/gtk/theme_colors.h"

#include <cmath>
#include <cstring>

#include "platform/core/glib_ptr.h"

namespace {

// `from` moved towards `to` by `amount` (0 to 1), channel by channel.
TColor Mix(TColor from, TColor to, double amount) {
  // The difference may be negative, so the same formula darkens: 200 towards 0 by 0.4 gives 120.
  const auto channel = [&](int a, int b) {
    return static_cast<int>(std::lround(a + (b - a) * amount));
  };
  return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
             channel(GetBValue(from), GetBValue(to)));
}

// Weighted brightness in integers scaled by 1000: a grey of 127 gives 127000 and is dark, one of
// 128 is not.
bool IsDark(TColor color) {
  return GetRValue(color) * 299 + GetGValue(color) * 587 + GetBValue(color) * 114 < 128 * 1000;
}

}  // namespace

ColorScheme ColorSchemeFromName(const char* name) {
  if (name == nullptr) return ColorScheme::Default;
  if (std::strcmp(name, "prefer-dark") == 0) return ColorScheme::PreferDark;
  if (std::strcmp(name, "prefer-light") == 0) return ColorScheme::PreferLight;
  return ColorScheme::Default;
}

ColorScheme ColorSchemeFromPortal(GVariant* value) {
  if (value == nullptr) return ColorScheme::Default;
  // Older portals answer Read with the value wrapped twice; a few levels are unwrapped.
  GVariantPtr at(g_variant_ref(value));
  for (int depth = 0; depth < 4 && g_variant_is_of_type(at.get(), G_VARIANT_TYPE_VARIANT); ++depth)
    at.reset(g_variant_get_variant(at.get()));
  // Reading a uint32 out of another type is an error in GLib, so the type is checked first.
  if (!g_variant_is_of_type(at.get(), G_VARIANT_TYPE_UINT32)) return ColorScheme::Default;
  const guint32 number = g_variant_get_uint32(at.get());
  if (number == 1) return ColorScheme::PreferDark;
  if (number == 2) return ColorScheme::PreferLight;
  return ColorScheme::Default;
}

void SetSystemColorsFrom(const ThemeColors& theme) {
  const bool dark = IsDark(theme.background);
  SetSystemColor(0, theme.background);   // clScrollBar
  SetSystemColor(1, theme.background);   // clBackground
  SetSystemColor(5, theme.base);         // clWindow
  SetSystemColor(8, theme.text);         // clWindowText
  SetSystemColor(15, theme.background);  // clBtnFace
  SetSystemColor(18, theme.foreground);  // clBtnText
  // clBtnShadow and clBtnHighlight: the bevels' dark and light edges.
  SetSystemColor(16, dark ? Mix(theme.background, clBlack, 0.4)
                          : Mix(theme.background, theme.foreground, 0.35));
  // With a dark background of 40 and text of 240, this edge becomes 70 and the shadow above 24.
  SetSystemColor(20, dark ? Mix(theme.background, theme.foreground, 0.15) : clWhite);
}
