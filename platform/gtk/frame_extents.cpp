#include "platform/gtk/frame_extents.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <optional>

namespace {

// How long to wait for a window manager to answer a request for frame widths. A running one
// answers within a few milliseconds; one that ignores the request must not hold up start-up.
constexpr gint64 kRequestTimeoutUs = 500 * 1000;

std::optional<TFrameExtents> ReadFrameExtents(GdkWindow* window) {
  GdkDisplay* display = gdk_window_get_display(window);
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  Atom property = gdk_x11_get_xatom_by_name_for_display(display, "_NET_FRAME_EXTENTS");
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  gdk_x11_display_error_trap_push(display);
  const int status = XGetWindowProperty(xdisplay, GDK_WINDOW_XID(window), property, 0, 4, False,
                                        XA_CARDINAL, &type, &format, &count, &remaining, &data);
  const bool failed = gdk_x11_display_error_trap_pop(display) != 0 || status != Success;
  std::optional<TFrameExtents> result;
  if (!failed && type == XA_CARDINAL && format == 32 && count == 4 && data != nullptr) {
    // Format 32 properties come as longs whatever the width of long.
    const long* values = reinterpret_cast<const long*>(data);
    // The window manager counts device pixels; the core counts GDK's (scaled) ones.
    const int scale = gdk_window_get_scale_factor(window);
    result =
        TFrameExtents{static_cast<int>(values[0]) / scale, static_cast<int>(values[2]) / scale,
                      static_cast<int>(values[1]) / scale, static_cast<int>(values[3]) / scale};
  }
  if (data != nullptr) XFree(data);
  return result;
}

void RequestFrameExtents(GdkWindow* window) {
  GdkDisplay* display = gdk_window_get_display(window);
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = GDK_WINDOW_XID(window);
  event.xclient.message_type =
      gdk_x11_get_xatom_by_name_for_display(display, "_NET_REQUEST_FRAME_EXTENTS");
  event.xclient.format = 32;
  XSendEvent(xdisplay, GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_window_get_screen(window))),
             False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(xdisplay);
}

}  // namespace

TFrameExtents QueryFrameExtents(GdkWindow* window) {
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return {};
  if (std::optional<TFrameExtents> known = ReadFrameExtents(window)) return *known;
  if (gdk_window_is_visible(window)) return {};  // Mapped without a frame: there is none.
  if (!gdk_x11_screen_supports_net_wm_hint(
          gdk_window_get_screen(window),
          gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS"))) {
    return {};
  }
  RequestFrameExtents(window);
  // Polled rather than waited for as an event: GDK's own event handling stays untouched.
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(window));
  const gint64 deadline = g_get_monotonic_time() + kRequestTimeoutUs;
  while (g_get_monotonic_time() < deadline) {
    XSync(xdisplay, False);
    if (std::optional<TFrameExtents> answered = ReadFrameExtents(window)) return *answered;
    g_usleep(2000);
  }
  return {};
}

TFrameExtents ClientSideFrameExtents(GtkWidget* window) {
  // GTK marks a window it decorates when it realizes it; its shadow lies outside the window's
  // geometry and takes no room on the screen.
  if (!gtk_style_context_has_class(gtk_widget_get_style_context(window), GTK_STYLE_CLASS_CSD))
    return {};
  int title_height = 0;
  // The title bar is one of the window's internal children, which only forall lists.
  gtk_container_forall(
      GTK_CONTAINER(window),
      [](GtkWidget* child, gpointer height) {
        if (!gtk_widget_get_visible(child) ||
            !gtk_style_context_has_class(gtk_widget_get_style_context(child),
                                         GTK_STYLE_CLASS_TITLEBAR)) {
          return;
        }
        int natural = 0;
        gtk_widget_get_preferred_height(child, nullptr, &natural);
        *static_cast<int*>(height) = natural;
      },
      &title_height);
  return TFrameExtents{0, title_height, 0, 0};
}

TFrameExtents WindowFrameExtents(GtkWidget* window) {
  const TFrameExtents drawn = ClientSideFrameExtents(window);
  if (drawn.Top != 0) return drawn;
  return QueryFrameExtents(gtk_widget_get_window(window));
}
