#include "platform/gtk/wayland_display_loss.h"

#include <gdk/gdkwayland.h>
#include <poll.h>

#include <cerrno>

namespace {

bool HungUp(int fd) {
  pollfd p{fd, 0, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) != 0;
}

// Sends the requests GDK would send in its own prepare, and tells whether the connection took
// them. The socket can close between a look at it and GDK's flush a moment later (a busy machine
// parks the process just there), and GDK's flush into a closed socket ends the process with 1;
// once the requests are out here, GDK's flush has nothing to send and never meets the closed
// socket. A full socket (EAGAIN) is no loss: GDK flushes the rest once it drains.
bool FlushedIntoLiveConnection(wl_display* display) {
  return wl_display_flush(display) >= 0 || errno == EAGAIN;
}

}  // namespace

struct WaylandDisplayLossWatch::Source {
  GSource base;
  Lost lost;
  wl_display* display;
  GPollFD fd;
};

WaylandDisplayLossWatch::WaylandDisplayLossWatch(Lost lost) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_WAYLAND_DISPLAY(display)) return;
  static GSourceFuncs funcs = {&Prepare, &Check, &Dispatch, nullptr, nullptr, nullptr};
  source_.reset(g_source_new(&funcs, sizeof(Source)));
  auto* s = reinterpret_cast<Source*>(source_.get());
  s->lost = lost;
  s->display = gdk_wayland_display_get_wl_display(display);
  // Hang-ups and errors are reported whatever the events asked for; reading stays GDK's.
  s->fd = GPollFD{wl_display_get_fd(s->display), G_IO_HUP | G_IO_ERR, 0};
  g_source_add_poll(source_.get(), &s->fd);
  // Ahead of GDK's events (default priority), so GDK never gets to the closed socket.
  g_source_set_priority(source_.get(), G_PRIORITY_HIGH);
  g_source_set_name(source_.get(), "display loss");
  g_source_attach(source_.get(), nullptr);
}

WaylandDisplayLossWatch::~WaylandDisplayLossWatch() {
  // Off the main context; the owner gives the reference back.
  if (source_ != nullptr) g_source_destroy(source_.get());
}

gboolean WaylandDisplayLossWatch::Prepare(GSource* source, gint* timeout) {
  *timeout = -1;
  auto* s = reinterpret_cast<Source*>(source);
  // Before GDK prepares, which would flush requests into the closed socket and exit.
  if (HungUp(s->fd.fd) || wl_display_get_error(s->display) != 0 ||
      !FlushedIntoLiveConnection(s->display)) {
    s->lost();
  }
  return FALSE;
}

gboolean WaylandDisplayLossWatch::Check(GSource* source) {
  auto* s = reinterpret_cast<Source*>(source);
  // Before GDK's check, which would read the end of the connection and exit.
  if ((s->fd.revents & (G_IO_HUP | G_IO_ERR)) != 0) s->lost();
  return FALSE;
}

gboolean WaylandDisplayLossWatch::Dispatch(GSource*, GSourceFunc, gpointer) {
  return G_SOURCE_CONTINUE;
}
