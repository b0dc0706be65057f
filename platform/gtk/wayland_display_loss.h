// Notices that the Wayland compositor has closed the display connection, before GDK does.
#pragma once

#include <glib.h>

#include "platform/core/glib_ptr.h"

// GDK's Wayland backend ends the process with _exit(1) the moment it reads the closed
// connection (or flushes requests into it), skipping what the program does at its end and
// failing its exit code; it offers no hook. This watch polls the same socket for a hang-up from
// a source of higher priority than GDK's events. GLib prepares and checks sources in order of
// priority and stops at the first ready one, so in the iteration that sees the hang-up GDK's
// source is neither prepared nor checked, and `lost` runs first. The watch also sends GDK's
// waiting requests itself, just before GDK would: the compositor may close the socket between
// the watch's look and GDK's flush, and a flush with nothing left to send never meets it.
// `lost` must not return into the loop: nothing can read the connection any more.
//
// A watch made on a display that is not a Wayland one does nothing.
class WaylandDisplayLossWatch {
 public:
  using Lost = void (*)();
  explicit WaylandDisplayLossWatch(Lost lost);
  WaylandDisplayLossWatch(const WaylandDisplayLossWatch&) = delete;
  WaylandDisplayLossWatch& operator=(const WaylandDisplayLossWatch&) = delete;
  ~WaylandDisplayLossWatch();

 private:
  struct Source;
  static gboolean Prepare(GSource* source, gint* timeout);
  static gboolean Check(GSource* source);
  static gboolean Dispatch(GSource* source, GSourceFunc, gpointer);

  GSourcePtr source_;
};
