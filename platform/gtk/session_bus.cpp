#include "platform/gtk/session_bus.h"

#include <glib.h>

void DoWithoutAMissingSessionBus() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return;
  // Where GDBus looks next, before it would autolaunch: the runtime folder's "bus" socket.
  gchar* bus = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
  const bool found = g_file_test(bus, G_FILE_TEST_EXISTS);
  g_free(bus);
  if (!found) g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
}
