#include "platform/gtk/windows_destroyed_elsewhere.h"

#include <X11/Xlib.h>
// Last: its min and max macros would break any standard header after it.
#include <X11/Xlibint.h>  // XESetWireToEvent, XESetWireToError, xEvent, xError
#include <gdk/gdkx.h>

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);
using WireToError = Bool (*)(Display*, XErrorEvent*, xError*);

// Set once the connection has brought the notice that another client destroyed one of our
// windows. The server sends that notice before the error of any later request naming the window,
// its children (which went with it) or the pictures drawn on them; Xlib reads both in that order
// and runs the hooks below as it reads, so every such error finds the flag set.
bool g_destroyed_elsewhere = false;

WireToEvent g_next_wire_to_event = nullptr;

Bool NoteDestruction(Display* display, XEvent* event, xEvent* wire) {
  const Bool keep = g_next_wire_to_event(display, event, wire);
  if (event->type == DestroyNotify) {
    // A window GDK holds and has not destroyed itself (its own destructions mark the window
    // destroyed before the request goes out). Only GDK's table is read: Xlib is locked here.
    GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display);
    GdkWindow* ours = gdk != nullptr
                          ? gdk_x11_window_lookup_for_display(gdk, event->xdestroywindow.window)
                          : nullptr;
    if (ours != nullptr && !gdk_window_is_destroyed(ours)) g_destroyed_elsewhere = true;
  }
  return keep;
}

// Each error code's hook from before ours (Xlib has one per code, 1 to 255).
constexpr int kErrorCodes = 256;
WireToError g_next_wire_to_error[kErrorCodes] = {};  // NOLINT(*-avoid-c-arrays)

// Xlib's hook for turning an error off the wire into one to report: it runs before any error
// handler, also while GDK has swapped in its own for an error trap. False drops the error. After
// such a destruction every error is dropped: besides requests naming the windows and their
// pictures, those that used what those requests failed to make (a pixmap, a graphics context)
// fail too, and the program is ending through its close anyway.
Bool ReportError(Display* display, XErrorEvent* error, xError* wire) {
  if (g_destroyed_elsewhere) return False;
  WireToError next = g_next_wire_to_error[error->error_code];
  return next != nullptr ? next(display, error, wire) : True;
}

}  // namespace

void SurviveWindowsDestroyedElsewhere() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display) || g_next_wire_to_event != nullptr) {
    return;
  }
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  g_next_wire_to_event = XESetWireToEvent(xdisplay, DestroyNotify, &NoteDestruction);
  for (int code = 1; code < kErrorCodes; ++code) {
    g_next_wire_to_error[code] = XESetWireToError(xdisplay, code, &ReportError);
  }
}
