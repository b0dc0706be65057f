// What the reader's keys, mouse buttons and wheel mean to the manual pane, before the page sees
// them. Plain rules on GDK's key symbols and modifier masks; no widget involved.
#pragma once

#include <gdk/gdk.h>

enum class ReaderCommand {
  None,
  Back,
  Forward,
  ZoomIn,
  ZoomOut,
  ZoomReset,
  Print,
  // The find bar: open it, or go to the next or previous match of the last search.
  Find,
  FindNext,
  FindPrevious,
  // Every page of the manual searched for the find bar's text.
  SearchAllPages,
};

// The command a key press stands for; None leaves the key to the page. `state` is the event's
// modifier mask; locks (Caps, Num) and mouse buttons in it do not count.
ReaderCommand CommandForKey(guint keyval, GdkModifierType state);

// What a key does while the window itself holds the keyboard focus (no control of the window and
// not the page), before the window's own key handling sees it. The reading keys scroll the page
// and leave the focus where it is; Tab, Shift+Tab and F6 hand the focus to the page.
enum class WindowKey {
  None,  // the window's own: Escape, for one, ends the viewer
  LineUp,
  LineDown,
  PageUp,
  PageDown,
  Top,
  Bottom,
  FocusPageForward,   // into the page at its first link
  FocusPageBackward,  // into the page at its last link
};
WindowKey WindowKeyFor(guint keyval, GdkModifierType state);

// What a key does in the find bar's entry; None leaves it to the entry (typing, moving the caret).
enum class FindBarKey { None, Next, Previous, Close };
FindBarKey FindBarKeyFor(guint keyval, GdkModifierType state);

// Whether the wheel zooms rather than scrolls: with Ctrl, and no other shortcut modifier, held.
bool WheelZooms(GdkModifierType state);

// The command of a pressed mouse button: the side buttons go back (8) and forward (9).
ReaderCommand CommandForButton(guint button);

// Zoom levels as the wheel and the zoom keys step through them, the ones readers know from web
// browsers; 1.0 is the page's own size.
double NextZoomIn(double level);
double NextZoomOut(double level);
