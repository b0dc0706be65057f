/*
 * Reduces GDK key symbols and event state bits to the core's numbers. A key event is first
 * translated to its unshifted symbol through the display's keymap; that symbol is matched against
 * contiguous ranges, then against the table. If this yields no code, the symbol the event itself
 * carries gets the same lookup. Nothing is remembered between calls, and 0 means "no code" at each
 * stage.
 */
#include "platform/gtk/key_codes.h"

#include <gdk/gdkkeysyms.h>

#include <utility>

namespace {

// Keys whose codes do not follow from a character range; punctuation as on a US layout.
constexpr std::pair<guint, std::uint16_t> kNamedKeys[] = {
    {GDK_KEY_BackSpace, 8},
    {GDK_KEY_Tab, 9},
    {GDK_KEY_ISO_Left_Tab, 9},
    {GDK_KEY_Clear, 12},
    {GDK_KEY_KP_Begin, 12},
    {GDK_KEY_Return, 13},
    {GDK_KEY_KP_Enter, 13},
    {GDK_KEY_ISO_Enter, 13},
    {GDK_KEY_Shift_L, 16},
    {GDK_KEY_Shift_R, 16},
    {GDK_KEY_Control_L, 17},
    {GDK_KEY_Control_R, 17},
    {GDK_KEY_Alt_L, 18},
    {GDK_KEY_Alt_R, 18},
    {GDK_KEY_Meta_L, 18},
    {GDK_KEY_Meta_R, 18},
    {GDK_KEY_ISO_Level3_Shift, 18},
    {GDK_KEY_Pause, 19},
    {GDK_KEY_Caps_Lock, 20},
    {GDK_KEY_Escape, 27},
    {GDK_KEY_space, 32},
    {GDK_KEY_KP_Space, 32},
    {GDK_KEY_Page_Up, 33},
    {GDK_KEY_KP_Page_Up, 33},
    {GDK_KEY_Page_Down, 34},
    {GDK_KEY_KP_Page_Down, 34},
    {GDK_KEY_End, 35},
    {GDK_KEY_KP_End, 35},
    {GDK_KEY_Home, 36},
    {GDK_KEY_KP_Home, 36},
    {GDK_KEY_Left, 37},
    {GDK_KEY_KP_Left, 37},
    {GDK_KEY_Up, 38},
    {GDK_KEY_KP_Up, 38},
    {GDK_KEY_Right, 39},
    {GDK_KEY_KP_Right, 39},
    {GDK_KEY_Down, 40},
    {GDK_KEY_KP_Down, 40},
    {GDK_KEY_Print, 44},
    {GDK_KEY_Insert, 45},
    {GDK_KEY_KP_Insert, 45},
    {GDK_KEY_Delete, 46},
    {GDK_KEY_KP_Delete, 46},
    {GDK_KEY_Super_L, 91},
    {GDK_KEY_Super_R, 92},
    {GDK_KEY_Menu, 93},
    {GDK_KEY_KP_Multiply, 106},
    {GDK_KEY_KP_Add, 107},
    {GDK_KEY_KP_Separator, 108},
    {GDK_KEY_KP_Subtract, 109},
    {GDK_KEY_KP_Decimal, 110},
    {GDK_KEY_KP_Divide, 111},
    {GDK_KEY_Num_Lock, 144},
    {GDK_KEY_Scroll_Lock, 145},
    {GDK_KEY_semicolon, 186},
    {GDK_KEY_equal, 187},
    {GDK_KEY_comma, 188},
    {GDK_KEY_minus, 189},
    {GDK_KEY_period, 190},
    {GDK_KEY_slash, 191},
    {GDK_KEY_grave, 192},
    {GDK_KEY_bracketleft, 219},
    {GDK_KEY_backslash, 220},
    {GDK_KEY_bracketright, 221},
    {GDK_KEY_apostrophe, 222},
};

}  // namespace

std::uint16_t VirtualKeyFromKeyval(guint keyval) {
  // Both cases of a letter give the capital's code: GDK_KEY_c and GDK_KEY_C each become 'A' + 2 =
  // 67.
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return keyval - GDK_KEY_a + 'A';
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return keyval - GDK_KEY_A + 'A';
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return keyval - GDK_KEY_0 + '0';
  // Keypad digits stay distinct from the main row: keypad 5 gives 96 + 5 = 101, the main 5 gives
  // 53.
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return keyval - GDK_KEY_KP_0 + 96;
  // F1 to F24 map to 112 to 135, so F5 gives 116.
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return keyval - GDK_KEY_F1 + 112;
  for (const auto& [sym, code] : kNamedKeys) {
    if (sym == keyval) return code;
  }
  return 0;
}

// The event must carry a valid window, since the keymap is taken from that window's display.
std::uint16_t VirtualKeyFromEvent(const GdkEventKey& event) {
  guint unshifted = 0;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event.window));
  // Level 0 of the pressed key: the physical key, whatever Shift or Caps Lock make of it.
  if (keymap != nullptr && gdk_keymap_translate_keyboard_state(
                               keymap, event.hardware_keycode, static_cast<GdkModifierType>(0),
                               event.group, &unshifted, nullptr, nullptr, nullptr)) {
    // A translated symbol without a code counts as a failed translation, so the event's own symbol
    // still gets its turn below.
    if (std::uint16_t code = VirtualKeyFromKeyval(unshifted)) return code;
  }
  return VirtualKeyFromKeyval(event.keyval);
}

// GDK reports the state from just before the event, so pressing Shift itself does not yet yield
// ssShift. Bits not tested here, such as Caps Lock, are dropped.
TShiftState ShiftStateFromModifiers(guint state) {
  TShiftState shift = 0;
  if (state & GDK_SHIFT_MASK) shift |= ssShift;
  if (state & GDK_CONTROL_MASK) shift |= ssCtrl;
  if (state & GDK_MOD1_MASK) shift |= ssAlt;
  if (state & GDK_BUTTON1_MASK) shift |= ssLeft;
  if (state & GDK_BUTTON2_MASK) shift |= ssMiddle;
  if (state & GDK_BUTTON3_MASK) shift |= ssRight;
  return shift;
}
