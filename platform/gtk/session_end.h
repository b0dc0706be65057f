// Ends the program cleanly when its session goes away: on SIGTERM, SIGHUP and SIGINT, and when the
// connection to the display (the X server or the Wayland compositor) is lost.
#pragma once

#include <glib.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/gtk/wayland_display_loss.h"

struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's own tag

// Calls `end` (which posts the quit request) from the main loop when a termination signal
// arrives, and from inside Xlib when the display connection breaks.
//
// A lost display: GDK's own I/O error handler calls _exit(1), skipping the clean-up and failing
// the exit code. Xlib lets a program survive the loss instead: an I/O error handler that returns,
// followed by an I/O error exit handler (XSetIOErrorExitHandler, libX11 1.7+) that returns, leaves
// the connection marked dead, and every later Xlib call on it returns at once. Returning into
// the Xlib caller is still unsafe (GDK's pointer query frees memory the failed request never
// allocated), and so is any further turn of the loop (GDK's timers and frame clocks query the
// dead connection). So when the loss arrives while RunLoopUnlessDisplayLost runs a loop, the exit
// handler leaves that loop where it was entered and never goes back; the caller ends the program
// as on a handled quit: the windows are destroyed against the dead connection (a no-op on the
// server side) and the program exits 0 through its normal clean-up. Outside a loop, the quit
// request is posted and the loops that would handle it are never entered. A GDK call
// that meets the dead connection with a fatal error on the way (say, while start-up carries on
// after a message box) ends the program with 0 at that point instead of aborting: the process
// log writer sees to that. On Wayland, WaylandDisplayLossWatch notices the compositor's end in
// time to keep GDK from exiting with 1, and the same quit request follows.
// Whether the display connection is gone (X11 or Wayland).
bool DisplayLost();

// Runs `loop` (g_main_loop_run) and returns false once it quits; returns true, with the loop
// left for good, when the X display is lost while it or a loop nested in it runs. Every main
// loop of the program runs through here.
bool RunLoopUnlessDisplayLost(GMainLoop* loop);

class SessionEndWatch {
 public:
  explicit SessionEndWatch(std::function<void()> end);
  SessionEndWatch(const SessionEndWatch&) = delete;
  SessionEndWatch& operator=(const SessionEndWatch&) = delete;
  ~SessionEndWatch();

 private:
  static gboolean OnSignal(gpointer self);
  static void OnDisplayLost(_XDisplay* display, void* self);
  void EndOnce();

  std::function<void()> end_;
  std::vector<guint> signal_sources_;
  _XDisplay* xdisplay_ = nullptr;
  std::unique_ptr<WaylandDisplayLossWatch> wayland_loss_;
  bool ended_ = false;
};
