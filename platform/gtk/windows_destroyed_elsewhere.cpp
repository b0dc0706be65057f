#include "platform/gtk/windows_destroyed_elsewhere.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <unordered_set>

namespace {

XErrorHandler g_gdk_handler = nullptr;

// Windows of ours that another client destroyed. GDK forgets a window as soon as it reads its
// DestroyNotify, while errors about requests sent before then may still be on their way.
std::unordered_set<XID>& DestroyedElsewhere() {
  static std::unordered_set<XID> windows;
  return windows;
}

GdkFilterReturn NoteDestruction(GdkXEvent* native, GdkEvent*, gpointer) {
  const XEvent* event = static_cast<const XEvent*>(native);
  if (event->type != DestroyNotify) return GDK_FILTER_CONTINUE;
  const Window window = event->xdestroywindow.window;
  // A window GDK still knows and has not destroyed itself went away under it. (The program's
  // own destructions unregister the window before the server's notice comes back.)
  GdkWindow* ours = gdk_x11_window_lookup_for_display(gdk_display_get_default(), window);
  if (ours != nullptr && !gdk_window_is_destroyed(ours)) DestroyedElsewhere().insert(window);
  return GDK_FILTER_CONTINUE;
}

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    const XID resource = error->resourceid;
    GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display);
    // A window GDK still holds cannot be invalid unless another client destroyed it; its
    // DestroyNotify is queued behind this error.
    if (DestroyedElsewhere().count(resource) != 0 ||
        (gdk != nullptr && gdk_x11_window_lookup_for_display(gdk, resource) != nullptr)) {
      return 0;
    }
  }
  return g_gdk_handler != nullptr ? g_gdk_handler(display, error) : 0;
}

}  // namespace

void SurviveWindowsDestroyedElsewhere() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display) || g_gdk_handler != nullptr) return;
  gdk_window_add_filter(nullptr, &NoteDestruction, nullptr);
  g_gdk_handler = XSetErrorHandler(&OnXError);
}
