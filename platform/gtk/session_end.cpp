#include "platform/gtk/session_end.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include "platform/gtk/callback_guard.h"

namespace {

int OnDisplayIoError(Display*) {
  g_message("manual-viewer: the connection to the display was lost; ending");
  return 0;  // Returning lets Xlib go on to the exit handler instead of exiting with 1.
}

// Once the watch is gone the program is past its clean-up; a display lost then ends it as it
// would have ended anyway.
void ExitOnDisplayLost(Display*, void*) { _exit(0); }

}  // namespace

SessionEndWatch::SessionEndWatch(std::function<void()> end) : end_(std::move(end)) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    signal_sources_.push_back(g_unix_signal_add(signal_number, &SessionEndWatch::OnSignal, this));
  }
  GdkDisplay* display = gdk_display_get_default();
  if (display != nullptr && GDK_IS_X11_DISPLAY(display)) {
    xdisplay_ = GDK_DISPLAY_XDISPLAY(display);
    // Replaces GDK's handler, which exits with 1 on the spot.
    XSetIOErrorHandler(&OnDisplayIoError);
    XSetIOErrorExitHandler(xdisplay_, &SessionEndWatch::OnDisplayLost, this);
  }
}

SessionEndWatch::~SessionEndWatch() {
  for (guint source : signal_sources_) g_source_remove(source);
  if (xdisplay_ != nullptr) XSetIOErrorExitHandler(xdisplay_, &ExitOnDisplayLost, nullptr);
}

gboolean SessionEndWatch::OnSignal(gpointer self) {
  GuardedVoid([&] { static_cast<SessionEndWatch*>(self)->EndOnce(); });
  return G_SOURCE_CONTINUE;
}

void SessionEndWatch::OnDisplayLost(Display*, void* self) {
  // Called from deep inside an Xlib call; returning to it is what keeps the process alive.
  GuardedVoid([&] { static_cast<SessionEndWatch*>(self)->EndOnce(); });
}

void SessionEndWatch::EndOnce() {
  if (ended_) return;
  ended_ = true;
  end_();
}
