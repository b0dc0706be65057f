#include "platform/gtk/process_end.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/gtk/browser_helpers.h"
#include "platform/gtk/keep_no_state.h"

namespace {

// The reader sees the quit when the windows go. Left to the exit, they would go when the kernel
// closes the display connection, after it has given back the process's memory; taken off the
// screen here, they go at once, and the rest of the end happens out of sight.
void TakeWindowsOffScreen() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(item->data))) gdk_window_hide(window);
  }
  g_list_free(windows);
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
}

}  // namespace

void EndProcessWithoutTeardown(int code) {
  TakeWindowsOffScreen();
  // What the program printed is all that its exit handlers would still have written.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // The sandbox's notes are files on the disk, a few hundred microseconds of the file system's
  // to remove, and nothing the helpers' end waits for: they go beside it. The folders made here
  // go last, once the notes and the proxies' sockets in them have gone.
  std::optional<std::thread> notes;
  try {
    notes.emplace([]() noexcept {
      try {
        RemoveSandboxInstanceNotes();
      } catch (...) {  // out of memory at the very end: the notes stay, as after a kill
      }
    });
  } catch (const std::system_error&) {
    RemoveSandboxInstanceNotes();  // no thread to be had: one after the other
  }
  EndBrowserHelpers();
  if (notes) notes->join();
  RemoveStateFoldersMadeHere();
  _exit(code);
}
