/*
 * Keeps one GestureGate as data on the view, so it lasts as long as the view does; the press
 * handlers note times in it and TakeReaderGesture asks it for them.
 */
#include "reader/webkit/reader_gestures.h"

#include "reader/gesture_gate.h"

namespace {

constexpr char kGateKey[] = "manual-viewer-gestures";

GestureGate* GateOf(WebKitWebView* view) {
  return view != nullptr ? static_cast<GestureGate*>(g_object_get_data(G_OBJECT(view), kGateKey))
                         : nullptr;
}

// Noted and passed on: the press goes to the page and the reader's keys as before.
gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer) {
  // GTK reports a double click as two plain presses plus a GDK_2BUTTON_PRESS, so it notes two
  // gestures, not three.
  if (event->type == GDK_BUTTON_PRESS) NoteReaderGesture(WEBKIT_WEB_VIEW(widget));
  return FALSE;
}

gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer) {
  if (event->is_modifier == 0) NoteReaderGesture(WEBKIT_WEB_VIEW(widget));
  return FALSE;
}

}  // namespace

void WatchReaderGestures(WebKitWebView* view) {
  // A second call would replace the gate, losing what it had noted, and connect both handlers
  // twice.
  if (GateOf(view) != nullptr) return;
  g_object_set_data_full(G_OBJECT(view), kGateKey, new GestureGate(),
                         [](gpointer gate) { delete static_cast<GestureGate*>(gate); });
  g_signal_connect(view, "button-press-event", G_CALLBACK(OnButtonPress), nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(OnKeyPress), nullptr);
}

void NoteReaderGesture(WebKitWebView* view) {
  // Monotonic time, as in TakeReaderGesture, so setting the system clock cannot age or renew a
  // gesture.
  if (GestureGate* gate = GateOf(view)) gate->Note(g_get_monotonic_time());
}

bool TakeReaderGesture(WebKitWebView* view) {
  GestureGate* gate = GateOf(view);
  return gate != nullptr && gate->Take(g_get_monotonic_time());
}
