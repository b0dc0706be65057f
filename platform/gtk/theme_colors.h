// The plain rules of following the desktop's theme: which colour scheme the desktop asks for, and
// the core's system colours from the theme's own colours.
#pragma once

#include <glib.h>

#include "platform/core/graphics/color.h"

// The desktop's colour scheme as the settings portal and GNOME name it.
enum class ColorScheme { Default = 0, PreferDark = 1, PreferLight = 2 };

// The scheme GNOME's color-scheme key names ("default", "prefer-dark", "prefer-light"); Default
// for anything else, null included.
ColorScheme ColorSchemeFromName(const char* name);
// The scheme in the portal's answer for org.freedesktop.appearance color-scheme: a uint32, inside
// as many variants as the portal's version wraps it in; Default for anything else, null included.
ColorScheme ColorSchemeFromPortal(GVariant* value);

// A theme's own colours: the window's background and text, the base of entries and views and
// their text.
struct ThemeColors {
  TColor background, foreground, base, text;
};
// Sets the core's system colours from them: the face of buttons and panels is the window's
// background, the window colour the base. A light theme's bevels are white and grey, as classic
// desktops draw them; a dark theme's are shades near its background, so no light frame shows.
void SetSystemColorsFrom(const ThemeColors& theme);
