#include "platform/gtk/session_end.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/gtk/callback_guard.h"
#include "platform/gtk/wayland_display_loss.h"

namespace {

// Set once the display is gone; read by the log writer, which may run on any thread.
std::atomic<bool> g_display_lost{false};

// After the display is gone, work still under way (the rest of start-up after a message box,
// the windows' destruction) can reach a GDK call that treats the dead connection as a fatal
// error (g_error, "Failed to get keymap") and would abort with a core dump. Such an error is
// the display loss itself arriving late, so it ends the program the way the loss does: exit 0.
GLogWriterOutput WriteLog(GLogLevelFlags level, const GLogField* fields, gsize count,
                          gpointer data) {
  if ((level & G_LOG_LEVEL_ERROR) != 0 && g_display_lost.load()) _exit(0);
  return g_log_writer_default(level, fields, count, data);
}

void InstallLogWriter() {
  // GLib takes one writer per process; only the first watch installs it.
  static const bool writer_installed = [] {
    g_log_set_writer_func(&WriteLog, nullptr, nullptr);
    return true;
  }();
  (void)writer_installed;
}

void MarkDisplayLost() {
  g_display_lost.store(true);
  g_message("%s: the connection to the display was lost; ending", g_get_prgname());
}

int OnDisplayIoError(Display*) {
  // Marked here already, not only in the exit handler: a fatal GDK error met on the way between
  // the two must end the program as the loss does.
  MarkDisplayLost();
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
    InstallLogWriter();
    // Replaces GDK's handler, which exits with 1 on the spot.
    XSetIOErrorHandler(&OnDisplayIoError);
    XSetIOErrorExitHandler(xdisplay_, &SessionEndWatch::OnDisplayLost, this);
  } else {
    // Does nothing unless the display is a Wayland one.
    InstallLogWriter();
    wayland_loss_ = std::make_unique<WaylandDisplayLossWatch>([this] {
      MarkDisplayLost();
      EndOnce();
    });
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
  g_display_lost.store(true);
  // Called from deep inside an Xlib call; returning to it is what keeps the process alive.
  GuardedVoid([&] { static_cast<SessionEndWatch*>(self)->EndOnce(); });
}

void SessionEndWatch::EndOnce() {
  if (ended_) return;
  ended_ = true;
  end_();
}
