#include "platform/gtk/process_end.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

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
  EndBrowserHelpers();
  RemoveSandboxInstanceNotes();
  RemoveStateFoldersMadeHere();
  _exit(code);
}
