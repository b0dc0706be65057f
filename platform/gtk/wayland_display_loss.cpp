#include "platform/gtk/wayland_display_loss.h"

#include <gdk/gdkwayland.h>
#include <poll.h>

#include <cstring>

#include "platform/gtk/callback_guard.h"

namespace {

// GDK names its event source after the display; the prefix is its own.
constexpr char kGdkEventSourceName[] = "GDK Wayland Event source";

// GDK's event source, attached when the display was opened. GLib lists no sources, but their ids
// are handed out in order: every source that exists has an id below a fresh one.
GSource* FindGdkEventSource() {
  const guint next_id = g_idle_add([](gpointer) { return G_SOURCE_REMOVE; }, nullptr);
  g_source_remove(next_id);
  for (guint id = 1; id < next_id; ++id) {
    GSource* source = g_main_context_find_source_by_id(nullptr, id);
    const char* name = source != nullptr ? g_source_get_name(source) : nullptr;
    if (name != nullptr &&
        std::strncmp(name, kGdkEventSourceName, sizeof kGdkEventSourceName - 1) == 0)
      return g_source_ref(source);
  }
  return nullptr;
}

bool HungUp(int fd) {
  pollfd p{fd, 0, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) != 0;
}

}  // namespace

struct WaylandDisplayLossWatch::Source {
  GSource base;
  WaylandDisplayLossWatch* watch;
  GPollFD fd;
};

WaylandDisplayLossWatch::WaylandDisplayLossWatch(std::function<void()> lost)
    : lost_(std::move(lost)) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_WAYLAND_DISPLAY(display)) return;
  gdk_events_ = FindGdkEventSource();
  static GSourceFuncs funcs = {&Prepare, &Check, &Dispatch, nullptr, nullptr, nullptr};
  source_ = g_source_new(&funcs, sizeof(Source));
  auto* s = reinterpret_cast<Source*>(source_);
  s->watch = this;
  // Hang-ups and errors are reported whatever the events asked for; reading stays GDK's.
  s->fd = GPollFD{wl_display_get_fd(gdk_wayland_display_get_wl_display(display)),
                  G_IO_HUP | G_IO_ERR, 0};
  g_source_add_poll(source_, &s->fd);
  // Ahead of GDK's events (default priority), so GDK never gets to read the closed socket.
  g_source_set_priority(source_, G_PRIORITY_HIGH);
  g_source_set_name(source_, "manual-viewer display loss");
  g_source_attach(source_, nullptr);
}

WaylandDisplayLossWatch::~WaylandDisplayLossWatch() {
  if (source_ != nullptr) {
    g_source_destroy(source_);
    g_source_unref(source_);
  }
  if (gdk_events_ != nullptr) g_source_unref(gdk_events_);
}

gboolean WaylandDisplayLossWatch::Prepare(GSource* source, gint* timeout) {
  *timeout = -1;
  auto* s = reinterpret_cast<Source*>(source);
  // Ready here, before GDK prepares (which would flush requests into the closed socket and
  // exit), GDK's source is not prepared at all in this iteration and holds no read pending.
  return s->watch->hung_up_ || HungUp(s->fd.fd) ? TRUE : FALSE;
}

gboolean WaylandDisplayLossWatch::Check(GSource* source) {
  auto* s = reinterpret_cast<Source*>(source);
  if ((s->fd.revents & (G_IO_HUP | G_IO_ERR)) == 0) return FALSE;
  // GDK's source has prepared a read of the socket and is checked next; seeing it readable it
  // would read the end of the connection and exit. Told that nothing arrived, it cancels the
  // read instead, which it must: a read left pending would block every later reader of the
  // connection (Mesa's, say) for good. The next iteration's prepare then reports the loss.
  if (GSource* gdk = s->watch->gdk_events_) {
    for (GSList* fd = gdk->poll_fds; fd != nullptr; fd = fd->next)
      static_cast<GPollFD*>(fd->data)->revents = 0;
  }
  s->watch->hung_up_ = true;
  return FALSE;
}

gboolean WaylandDisplayLossWatch::Dispatch(GSource* source, GSourceFunc, gpointer) {
  GuardedVoid([&] { reinterpret_cast<Source*>(source)->watch->HandleLoss(); });
  return G_SOURCE_REMOVE;
}

void WaylandDisplayLossWatch::HandleLoss() {
  if (gdk_events_ != nullptr) g_source_destroy(gdk_events_);
  lost_();
}
