// Ends the program when its session goes away: a termination signal (SIGTERM, SIGHUP, SIGINT)
// asks for the program's usual quit, and the loss of the display connection (the X server or the
// Wayland compositor gone) ends the process on the spot.
#pragma once

#include <glib.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/gtk/wayland_display_loss.h"

// Ends the process once its display connection is gone, from wherever the loss is noticed: it
// ends the browser's helper processes, removes what their sandbox left in the runtime folder,
// writes one line and exits with 0. The program keeps no state and nothing it holds needs a
// clean-up once its windows are gone, and GTK cannot be run on a dead connection: every further
// turn of its loop (timers, frame clocks, half-done pointer queries) would meet it. So nothing
// of the loop runs again, and no destructor is owed anything.
[[noreturn]] void EndAfterDisplayLoss();

class SessionEndWatch {
 public:
  // `end` posts the quit request; it is called once, from the main loop, for the first
  // termination signal.
  explicit SessionEndWatch(std::function<void()> end);
  SessionEndWatch(const SessionEndWatch&) = delete;
  SessionEndWatch& operator=(const SessionEndWatch&) = delete;
  ~SessionEndWatch();

 private:
  static gboolean OnSignal(gpointer self);

  std::function<void()> end_;
  std::vector<guint> signal_sources_;
  std::unique_ptr<WaylandDisplayLossWatch> wayland_loss_;
  bool ended_ = false;
};
