#include "platform/gtk/session_end.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "platform/gtk/browser_helpers.h"
#include "platform/gtk/callback_guard.h"
#include "platform/gtk/keep_no_state.h"
#include "platform/gtk/program_name.h"

namespace {

// Xlib calls this from inside whatever call met the broken connection, and exits with 1 once it
// returns; GDK's own handler exits with 1 on the spot. This one never returns.
int OnDisplayIoError(Display*) { EndAfterDisplayLoss(); }

}  // namespace

void EndAfterDisplayLoss() {
  EndBrowserHelpers();
  RemoveSandboxInstanceNotes();
  RemoveStateFoldersMadeHere();
  // Plain stdio, not GLib's log: a log handler of a library may still try the display.
  std::fprintf(stderr, "%s: the connection to the display was lost; ending\n", ProgramName());
  std::fflush(stderr);
  _exit(0);
}

SessionEndWatch::SessionEndWatch(std::function<void()> end) : end_(std::move(end)) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    signal_sources_.push_back(g_unix_signal_add(signal_number, &SessionEndWatch::OnSignal, this));
  }
  GdkDisplay* display = gdk_display_get_default();
  if (display != nullptr && GDK_IS_X11_DISPLAY(display)) {
    // Replaces GDK's handler for the rest of the process: a loss during the program's own
    // clean-up ends it the same way.
    XSetIOErrorHandler(&OnDisplayIoError);
  } else {
    // Does nothing unless the display is a Wayland one.
    wayland_loss_ = std::make_unique<WaylandDisplayLossWatch>(&EndAfterDisplayLoss);
  }
}

SessionEndWatch::~SessionEndWatch() {
  for (guint source : signal_sources_) g_source_remove(source);
}

gboolean SessionEndWatch::OnSignal(gpointer self) {
  GuardedVoid([&] {
    auto* watch = static_cast<SessionEndWatch*>(self);
    if (watch->ended_) return;
    watch->ended_ = true;
    watch->end_();
  });
  return G_SOURCE_CONTINUE;
}
