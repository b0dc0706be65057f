#include "reader/reader_commands.h"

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
  if (held == GDK_CONTROL_MASK) {
    switch (gdk_keyval_to_lower(keyval)) {
      case GDK_KEY_p:
        return ReaderCommand::Print;
      case GDK_KEY_f:
        return ReaderCommand::Find;
      default:
        break;
    }
  }
  if (held == (GDK_CONTROL_MASK | GDK_SHIFT_MASK) && gdk_keyval_to_lower(keyval) == GDK_KEY_f)
    return ReaderCommand::SearchAllPages;
  if (keyval == GDK_KEY_F3 && held == 0) return ReaderCommand::FindNext;
  if (keyval == GDK_KEY_F3 && held == GDK_SHIFT_MASK) return ReaderCommand::FindPrevious;
  return ReaderCommand::None;
}

WindowKey WindowKeyFor(guint keyval, GdkModifierType state) {
  const guint held = static_cast<guint>(state) & kShortcutModifiers;
  // Shift+Tab arrives as ISO_Left_Tab on X11, with Shift still in the state.
  if (keyval == GDK_KEY_ISO_Left_Tab || (keyval == GDK_KEY_Tab && held == GDK_SHIFT_MASK)) {
    return held == GDK_SHIFT_MASK || held == 0 ? WindowKey::FocusPageBackward : WindowKey::None;
  }
  if (held == GDK_SHIFT_MASK && keyval == GDK_KEY_space) return WindowKey::PageUp;
  if (held != 0) return WindowKey::None;
  switch (keyval) {
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      return WindowKey::LineUp;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      return WindowKey::LineDown;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
      return WindowKey::PageUp;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
    case GDK_KEY_space:
      return WindowKey::PageDown;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      return WindowKey::Top;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      return WindowKey::Bottom;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_F6:
      return WindowKey::FocusPageForward;
    default:
      return WindowKey::None;
  }
}

FindBarKey FindBarKeyFor(guint keyval, GdkModifierType state) {
  const guint held = static_cast<guint>(state) & kShortcutModifiers;
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_F3:
      if (held == 0) return FindBarKey::Next;
      if (held == GDK_SHIFT_MASK) return FindBarKey::Previous;
      return FindBarKey::None;
    case GDK_KEY_Escape:
      // Whatever the modifiers, as Escape on the window itself.
      return FindBarKey::Close;
    default:
      return FindBarKey::None;
  }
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
