#include "platform/gtk/session_bus.h"

#include "platform/core/glib_ptr.h"

void DoWithoutAMissingSessionBus() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return;
  // Where GDBus looks next, before it would autolaunch: the runtime folder's "bus" socket.
  const GCharPtr bus(g_build_filename(g_get_user_runtime_dir(), "bus", nullptr));
  const bool found = g_file_test(bus.get(), G_FILE_TEST_EXISTS);
  if (!found) g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
}
