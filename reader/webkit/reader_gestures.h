// The reader's own gestures in the manual pane, watched on the view's input: a press of a mouse
// button or of a key (not a modifier alone) while the pointer or the focus is in the page, and a
// context menu entry the reader chooses. Each lets the page have one desktop launch or one save
// dialog, however many it asks for (gesture_gate.h).
#pragma once

#include <webkit2/webkit2.h>

// Starts watching the view's input, for the rest of its life.
void WatchReaderGestures(WebKitWebView* view);
// A gesture the view's input does not show: the reader chose an entry of the context menu.
void NoteReaderGesture(WebKitWebView* view);
// True once for the reader's latest gesture, while it is fresh; false without one.
bool TakeReaderGesture(WebKitWebView* view);
