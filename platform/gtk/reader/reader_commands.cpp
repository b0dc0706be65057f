#include "platform/gtk/reader/reader_commands.h"

#include <array>

namespace {

constexpr std::array kZoomLevels{0.3, 0.5,  0.67, 0.8, 0.9, 1.0, 1.1,
                                 1.2, 1.33, 1.5,  1.7, 2.0, 2.4, 3.0};
// A level set from elsewhere (say 1.0999) still counts as the step it is closest to.
constexpr double kSameLevel = 0.005;

// The modifiers a shortcut is told apart by: Shift, Ctrl, Alt and the logo keys.
constexpr guint kShortcutModifiers = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK |
                                     GDK_SUPER_MASK | GDK_HYPER_MASK | GDK_META_MASK;

}  // namespace

ReaderCommand CommandForKey(guint keyval, GdkModifierType state) {
  const guint held = static_cast<guint>(state) & kShortcutModifiers;
  if (held == GDK_MOD1_MASK) {
    switch (keyval) {
      case GDK_KEY_Left:
      case GDK_KEY_KP_Left:
        return ReaderCommand::Back;
      case GDK_KEY_Right:
      case GDK_KEY_KP_Right:
        return ReaderCommand::Forward;
      default:
        return ReaderCommand::None;
    }
  }
  // Plus is a shifted key on most layouts, and so is 0 on some; the zoom keys take Shift as it
  // comes.
  if ((held & ~GDK_SHIFT_MASK) == GDK_CONTROL_MASK) {
    switch (keyval) {
      case GDK_KEY_plus:
      case GDK_KEY_equal:
      case GDK_KEY_KP_Add:
        return ReaderCommand::ZoomIn;
      case GDK_KEY_minus:
      case GDK_KEY_KP_Subtract:
        return ReaderCommand::ZoomOut;
      case GDK_KEY_0:
      case GDK_KEY_KP_0:
        return ReaderCommand::ZoomReset;
      default:
        break;
    }
  }
  // Caps Lock gives the capital letter.
  if (held == GDK_CONTROL_MASK && gdk_keyval_to_lower(keyval) == GDK_KEY_p) {
    return ReaderCommand::Print;
  }
  return ReaderCommand::None;
}

bool WheelZooms(GdkModifierType state) {
  return (static_cast<guint>(state) & kShortcutModifiers) == GDK_CONTROL_MASK;
}

ReaderCommand CommandForButton(guint button) {
  switch (button) {
    case 8:
      return ReaderCommand::Back;
    case 9:
      return ReaderCommand::Forward;
    default:
      return ReaderCommand::None;
  }
}

double NextZoomIn(double level) {
  for (double step : kZoomLevels) {
    if (step > level + kSameLevel) return step;
  }
  return level;  // At the top already, or beyond it when set from elsewhere.
}

double NextZoomOut(double level) {
  for (auto step = kZoomLevels.rbegin(); step != kZoomLevels.rend(); ++step) {
    if (*step < level - kSameLevel) return *step;
  }
  return level;
}
