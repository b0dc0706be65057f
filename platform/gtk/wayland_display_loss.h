// Notices that the Wayland compositor has closed the display connection, before GDK does.
#pragma once

#include <glib.h>

#include <functional>

// GDK's Wayland backend ends the process with _exit(1) the moment it reads the closed
// connection, skipping the program's clean-up and failing its exit code; it offers no hook.
// This watch polls the same socket from a source of higher priority than GDK's events, so it is
// checked and prepared before GDK's source in every iteration of the loop. When the socket has
// hung up, it keeps GDK from reading it, and in the next iteration it removes GDK's event source
// for good (at a point where that holds no read of the socket pending) and calls `lost`. With
// no one left to read the dead connection, the loop runs on: the quit request that `lost` posts
// is handled, the windows are destroyed (their requests to the compositor go nowhere) and the
// program ends through its normal clean-up.
//
// A watch made on a display that is not a Wayland one does nothing.
class WaylandDisplayLossWatch {
 public:
  explicit WaylandDisplayLossWatch(std::function<void()> lost);
  WaylandDisplayLossWatch(const WaylandDisplayLossWatch&) = delete;
  WaylandDisplayLossWatch& operator=(const WaylandDisplayLossWatch&) = delete;
  ~WaylandDisplayLossWatch();

 private:
  struct Source;
  static gboolean Prepare(GSource* source, gint* timeout);
  static gboolean Check(GSource* source);
  static gboolean Dispatch(GSource* source, GSourceFunc, gpointer);
  void HandleLoss();

  std::function<void()> lost_;
  GSource* source_ = nullptr;
  GSource* gdk_events_ = nullptr;  // GDK's own event source, found by its name
  bool hung_up_ = false;
};
