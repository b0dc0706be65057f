#include "platform/gtk/window_activation.h"

#include <gtk/gtk.h>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/core/glib_ptr.h"
#include "platform/gtk/callback_guard.h"

namespace {

std::string& LaunchToken() {
  static std::string token;
  return token;
}

bool IsX11(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
  return GDK_IS_X11_DISPLAY(display);
#else
  (void)display;
  return false;
#endif
}

bool IsWayland(GdkDisplay* display) {
#ifdef GDK_WINDOWING_WAYLAND
  return GDK_IS_WAYLAND_DISPLAY(display);
#else
  (void)display;
  return false;
#endif
}

GdkDisplay* DisplayOf(GtkWindow* window) { return gtk_widget_get_display(GTK_WIDGET(window)); }

// GDK's focus request for a window presents the display's startup id as the xdg-activation
// token, once, and only for the current time (another time takes GNOME's older private request).
void PresentToken(GtkWindow* window, const std::string& token) {
#ifdef GDK_WINDOWING_WAYLAND
  gdk_wayland_display_set_startup_notification_id(DisplayOf(window), token.c_str());
#else
  (void)token;
#endif
  gtk_window_present_with_time(window, GDK_CURRENT_TIME);
}

void OnActiveChanged(GObject* window, GParamSpec*, gpointer) {
  GuardedVoid([&] {
    if (!gtk_window_is_active(GTK_WINDOW(window))) return;
    gtk_window_set_urgency_hint(GTK_WINDOW(window), FALSE);
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(OnActiveChanged),
                                         nullptr);
  });
}

// The urgency hint, until the reader comes to the window (X11; GTK 3 has none on Wayland).
void AskForAttention(GtkWindow* window) {
  if (gtk_window_is_active(window)) return;
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(OnActiveChanged),
                                       nullptr);
  gtk_window_set_urgency_hint(window, TRUE);
  g_signal_connect(window, "notify::is-active", G_CALLBACK(OnActiveChanged), nullptr);
}

// A token kept for a window until the compositor shows it: an activation before that is one of
// a surface it does not show yet, which compositors drop (sway does).
struct PendingActivation {
  GWeakRef window;
  std::string token;
  gulong handler = 0;
  PendingActivation() { g_weak_ref_init(&window, nullptr); }
  ~PendingActivation() { g_weak_ref_clear(&window); }
  PendingActivation(const PendingActivation&) = delete;
  PendingActivation& operator=(const PendingActivation&) = delete;
};

gboolean PresentPending(gpointer data) {
  GuardedVoid([&] {
    const std::unique_ptr<PendingActivation> pending(static_cast<PendingActivation*>(data));
    const GObjectPtr<GtkWindow> window(static_cast<GtkWindow*>(g_weak_ref_get(&pending->window)));
    if (window != nullptr && gtk_widget_get_mapped(GTK_WIDGET(window.get())))
      PresentToken(window.get(), pending->token);
  });
  return G_SOURCE_REMOVE;
}

// After the first frame's paint GDK has committed the window's first content, so the
// compositor shows it; the activation follows on the next turn of the loop.
void OnFirstPaint(GdkFrameClock* clock, gpointer data) {
  GuardedVoid([&] {
    auto* pending = static_cast<PendingActivation*>(data);
    auto next = std::make_unique<PendingActivation>();
    const GObjectPtr<GObject> window(static_cast<GObject*>(g_weak_ref_get(&pending->window)));
    g_weak_ref_set(&next->window, window.get());
    next->token = pending->token;
    // Frees `pending`, as the frame clock's end would for a window that never painted.
    g_signal_handler_disconnect(clock, pending->handler);
    g_idle_add(PresentPending, next.release());
  });
}

}  // namespace

std::string ActivationTokenOfEnvironment() {
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    const char* value = g_getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

void TakeLaunchActivation() { LaunchToken() = ActivationTokenOfEnvironment(); }

void ForgetLaunchActivationVariables() {
  g_unsetenv("XDG_ACTIVATION_TOKEN");
  GdkDisplay* display = gdk_display_get_default();
  // On X11 GTK has read and dropped DESKTOP_STARTUP_ID itself.
  if (display != nullptr && IsWayland(display)) g_unsetenv("DESKTOP_STARTUP_ID");
}

void ActivateOnFirstShowing(GtkWindow* window) {
  std::string token = std::exchange(LaunchToken(), {});
  if (token.empty() || !IsWayland(DisplayOf(window))) return;
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (surface == nullptr) return;
  GdkFrameClock* clock = gdk_window_get_frame_clock(surface);
  if (clock == nullptr) return;
  auto pending = std::make_unique<PendingActivation>();
  g_weak_ref_set(&pending->window, window);
  pending->token = std::move(token);
  PendingActivation* kept = pending.release();  // the handler's, freed with it
  kept->handler = g_signal_connect_data(
      clock, "after-paint", G_CALLBACK(OnFirstPaint), kept,
      [](gpointer data, GClosure*) { delete static_cast<PendingActivation*>(data); },
      static_cast<GConnectFlags>(0));
}

void ActivateForRequest(GtkWindow* window, const ActivationRequest& request) {
  GdkDisplay* display = DisplayOf(window);
  if (IsX11(display)) {
#ifdef GDK_WINDOWING_X11
    if (request.startup_id.empty()) {
      AskForAttention(window);
      return;
    }
    gdk_x11_display_set_startup_notification_id(display, request.startup_id.c_str());
    gtk_window_present_with_time(window, TimeOfStartupId(request.startup_id));
    // The launcher's busy cursor for the launch ends: its window is this one.
    gdk_notify_startup_complete_with_id(request.startup_id.c_str());
#endif
    return;
  }
  if (IsWayland(display)) {
    // A GTK 3 launcher's token arrives as its startup id.
    const std::string& token = request.token.empty() ? request.startup_id : request.token;
    if (!token.empty()) {
      PresentToken(window, token);
      return;
    }
    // Without one GDK asks for a token of the window's own and presents that: the compositor
    // judges it by the window's own last input, and marks the window as wanting attention.
    AskForAttention(window);
  }
  gtk_window_present(window);
}

unsigned int TimeOfStartupId(const std::string& id) {
  const std::size_t at = id.rfind("_TIME");
  if (at == std::string::npos) return GDK_CURRENT_TIME;
  return static_cast<unsigned int>(std::strtoul(id.c_str() + at + 5, nullptr, 10));
}
