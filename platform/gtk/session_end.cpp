#include "platform/gtk/session_end.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csetjmp>
#include <cstddef>

#include "platform/gtk/callback_guard.h"
#include "platform/gtk/program_name.h"
#include "platform/gtk/wayland_display_loss.h"

namespace {

// Set once the display is gone; read by the log writer, which may run on any thread.
std::atomic<bool> g_display_lost{false};

// Where the outermost main loop that RunLoopUnlessDisplayLost runs was entered; armed while it
// runs. Only the user-interface thread touches these.
std::jmp_buf g_loop_entry;        // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
bool g_loop_entry_armed = false;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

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
  g_message("%s: the connection to the display was lost; ending", ProgramName());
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
  // Called from deep inside an Xlib call, made by GDK, GTK or WebKit. Returning into that code
  // is not safe: GDK goes on with what the failed request never filled in (its pointer query
  // frees a button mask Xlib never allocated), and every timer and frame clock of the loop
  // would run against the dead connection before a posted quit. So while a loop runs, it is
  // left for good: the frames above its entry are abandoned, never resumed, and the program
  // goes on where the loop was entered as if it had quit. Nothing of GDK's loop runs again.
  if (g_loop_entry_armed && g_main_context_is_owner(g_main_context_default())) {
    std::longjmp(g_loop_entry, 1);  // NOLINT(cert-err52-cpp): see above; no frame is resumed
  }
  // Outside a loop (start-up or clean-up code) the caller sees failed requests and goes on.
  GuardedVoid([&] { static_cast<SessionEndWatch*>(self)->EndOnce(); });
}

bool DisplayLost() { return g_display_lost.load(); }

namespace {

// Stack the program's clean-up may use after the loop was left, above the abandoned frames. Those
// frames stay as they are: GObject keeps the records of the signal emissions under way in them
// (a list through the stack), and reusing their memory makes every later signal emission (the
// destruction of the windows emits several) walk garbage. The destructors of C++ objects in the
// abandoned frames never run: they hold nothing the process needs after its end.
constexpr std::size_t kCleanUpStackBytes = std::size_t{1} << 20;

[[gnu::noinline]] bool RunOutermostLoop(GMainLoop* loop) {
  // NOLINTNEXTLINE(cert-err52-cpp): the way out of the loop when the display is lost
  if (setjmp(g_loop_entry) != 0) {
    g_loop_entry_armed = false;
    return true;
  }
  g_loop_entry_armed = true;
  g_main_loop_run(loop);
  g_loop_entry_armed = false;
  return false;
}

}  // namespace

bool RunLoopUnlessDisplayLost(GMainLoop* loop) {
  if (g_loop_entry_armed) {
    // A nested loop: a lost display leaves the outermost one, and this one with it.
    g_main_loop_run(loop);
    return false;
  }
  // Room in this frame, never used here: the loop's frames lie below it, and the clean-up after
  // a loop left for good grows into this room instead of into them.
  // NOLINTNEXTLINE(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
  [[maybe_unused]] volatile char clean_up_stack[kCleanUpStackBytes];
  clean_up_stack[kCleanUpStackBytes - 1] = 0;
  const bool lost = RunOutermostLoop(loop);
  clean_up_stack[0] = 0;  // Keeps this frame, and the room in it, until the loop has returned.
  return lost;
}

void SessionEndWatch::EndOnce() {
  if (ended_) return;
  ended_ = true;
  end_();
}
