#include "platform/gtk/keep_no_state.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <string>

void TurnOffGraphicsDiskCache() {
  // Set whatever the environment says: a viewer that keeps no state keeps none on any machine.
  // The web processes inherit the environment, so their renderers keep no cache either.
  g_setenv("MESA_SHADER_CACHE_DISABLE", "true", TRUE);
}

void RemoveSandboxInstanceNotes() {
  // g_get_user_runtime_dir is where WebKit puts them too (it falls back to the cache folder).
  gchar* notes = g_build_filename(g_get_user_runtime_dir(), ".flatpak", nullptr);
  const std::string ours = "webkit-" + std::to_string(getpid()) + "-";
  if (GDir* dir = g_dir_open(notes, 0, nullptr)) {
    while (const gchar* name = g_dir_read_name(dir)) {
      if (!g_str_has_prefix(name, ours.c_str())) continue;
      // Only what the launcher wrote, and the folder if that leaves it empty: anything else in
      // there is not ours to delete.
      gchar* folder = g_build_filename(notes, name, nullptr);
      gchar* info = g_build_filename(folder, "bwrapinfo.json", nullptr);
      g_unlink(info);
      g_rmdir(folder);
      g_free(info);
      g_free(folder);
    }
    g_dir_close(dir);
  }
  // The .flatpak folder itself is shared with every other sandboxed program of the session.
  g_free(notes);
}
