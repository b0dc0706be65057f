#include "platform/gtk/keep_no_state.h"

#include <glib.h>
#include <glib/gstdio.h>
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/glib_ptr.h"

namespace {

struct LeftBehind {
  enum class Kind {
    kFolder,       // removed only when empty
    kFile,         // a file the libraries make at a name of their own, removed whole
    kRecentFiles,  // GTK's list of recent files, removed only when it lists nothing
  };
  std::string path;
  Kind kind = Kind::kFolder;
};

// GTK writes its list of recent files even with recent files turned off, with no item in it.
bool ListsNoRecentFile(const std::string& path) {
  GCharPtr text;
  if (!g_file_get_contents(path.c_str(), Out(text), nullptr, nullptr)) return false;
  return strstr(text.get(), "<bookmark") == nullptr;
}

// The paths that did not exist when the program started, deepest first.
std::vector<LeftBehind>& MadeHere() {
  static std::vector<LeftBehind> made;
  return made;
}

std::string Under(const std::string& folder, const char* name) {
  const GCharPtr path(g_build_filename(folder.c_str(), name, nullptr));
  return path.get();
}

}  // namespace

void NoteStateFoldersBefore() {
  const std::string runtime = g_get_user_runtime_dir();
  const std::string config = g_get_user_config_dir();
  const std::string data = g_get_user_data_dir();
  const std::string cache = g_get_user_cache_dir();
  const std::string local = GCharPtr(g_path_get_dirname(data.c_str())).get();
  // Children before their parents, so that a parent we made is empty when its turn comes.
  const std::vector<LeftBehind> candidates = {
      {Under(runtime, ".flatpak")},
      {Under(Under(runtime, "webkitgtk"), "at-spi-bus"), LeftBehind::Kind::kFile},
      {Under(runtime, "webkitgtk")},
      {Under(Under(runtime, "dconf"), "user"), LeftBehind::Kind::kFile},
      {Under(runtime, "dconf")},
      {runtime},
      {Under(config, "gtk-3.0")},
      {config},
      {Under(data, "recently-used.xbel"), LeftBehind::Kind::kRecentFiles},
      {data},
      {local == Under(g_get_home_dir(), ".local") ? local : std::string()},
      {cache},
  };
  for (const LeftBehind& candidate : candidates) {
    if (!candidate.path.empty() && !g_file_test(candidate.path.c_str(), G_FILE_TEST_EXISTS))
      MadeHere().push_back(candidate);
  }
}

void KeepDialogsFromRemembering() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return;
  g_object_set(settings, "gtk-recent-files-enabled", FALSE, nullptr);
  // GTK's file dialogs keep their settings (size, folder, sorting) in GSettings, which is dconf
  // on the reader's disk; they take them from this key of the display's settings object, made
  // on first use where it is missing. Given one kept in memory, they remember nothing.
  const GObjectPtr<GSettingsBackend> memory(g_memory_settings_backend_new());
  GObjectPtr<GSettings> chooser(
      g_settings_new_with_backend("org.gtk.Settings.FileChooser", memory.get()));
  g_settings_delay(chooser.get());
  // Handed over: the display's settings object keeps it for the rest of the program.
  g_object_set_data_full(G_OBJECT(settings), "-gtk-file-chooser-settings", chooser.release(),
                         g_object_unref);
}

void RemoveStateFoldersMadeHere() {
  for (const LeftBehind& made : MadeHere()) {
    switch (made.kind) {
      case LeftBehind::Kind::kFolder:
        g_rmdir(made.path.c_str());  // fails, and keeps it, unless it is empty
        break;
      case LeftBehind::Kind::kFile:
        g_unlink(made.path.c_str());
        break;
      case LeftBehind::Kind::kRecentFiles:
        if (ListsNoRecentFile(made.path)) g_unlink(made.path.c_str());
        break;
    }
  }
  MadeHere().clear();
}

void TurnOffGraphicsDiskCache() {
  // Set whatever the environment says: a viewer that keeps no state keeps none on any machine.
  // The web processes inherit the environment, so their renderers keep no cache either.
  g_setenv("MESA_SHADER_CACHE_DISABLE", "true", TRUE);
}

void RemoveSandboxInstanceNotes() {
  // g_get_user_runtime_dir is where WebKit puts them too (it falls back to the cache folder).
  const GCharPtr notes(g_build_filename(g_get_user_runtime_dir(), ".flatpak", nullptr));
  const std::string ours = "webkit-" + std::to_string(getpid()) + "-";
  if (const GDirPtr dir{g_dir_open(notes.get(), 0, nullptr)}) {
    while (const gchar* name = g_dir_read_name(dir.get())) {
      if (!g_str_has_prefix(name, ours.c_str())) continue;
      // Only what the launcher wrote, and the folder if that leaves it empty: anything else in
      // there is not ours to delete.
      const GCharPtr folder(g_build_filename(notes.get(), name, nullptr));
      const GCharPtr info(g_build_filename(folder.get(), "bwrapinfo.json", nullptr));
      g_unlink(info.get());
      g_rmdir(folder.get());
    }
  }
  // The .flatpak folder itself is shared with every other sandboxed program of the session.
}
