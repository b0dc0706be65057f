#include "platform/gtk/keep_no_state.h"

#include <glib.h>
#include <glib/gstdio.h>
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/glib_ptr.h"
#include "platform/gtk/program_name.h"
#include "platform/gtk/run_identity.h"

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

// Removes what was left behind if it is still as the libraries leave it: a folder when empty, a
// file of theirs whole, the list of recent files when it lists nothing.
void RemoveLeftBehind(const LeftBehind& made) {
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

// The sandbox launcher's notes about the web processes of the run with process id `pid`.
void RemoveSandboxNotesOf(int pid) {
  // g_get_user_runtime_dir is where WebKit puts them too (it falls back to the cache folder).
  const GCharPtr notes(g_build_filename(g_get_user_runtime_dir(), ".flatpak", nullptr));
  const std::string ours = "webkit-" + std::to_string(pid) + "-";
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

// Each run records who it is and what it found missing at its start, in a file named by its
// process id in a folder of the runtime folder, and removes the file as it ends. A run that was
// killed (SIGKILL, a power cut) leaves the file, and the next run removes for it what it would
// have removed itself. The fields are separated by NULs: paths may hold any other byte.
std::string RecordsFolder() {
  return Under(g_get_user_runtime_dir(), ("." + std::string(ProgramName()) + "-runs").c_str());
}

std::string& ThisRunsRecord() {
  static std::string path;
  return path;
}

char KindLetter(LeftBehind::Kind kind) {
  switch (kind) {
    case LeftBehind::Kind::kFolder:
      return 'd';
    case LeftBehind::Kind::kFile:
      return 'f';
    case LeftBehind::Kind::kRecentFiles:
      return 'r';
  }
  return 'd';
}

std::string RecordText(const RunIdentity& run, const std::vector<LeftBehind>& made) {
  std::string text;
  for (const std::string& field :
       {std::to_string(run.pid), std::to_string(run.start), run.boot, run.pid_namespace}) {
    text += field;
    text += '\0';
  }
  for (const LeftBehind& entry : made) {
    text += KindLetter(entry.kind);
    text += entry.path;
    text += '\0';
  }
  return text;
}

struct Record {
  RunIdentity run;
  std::vector<LeftBehind> made;
};

// False when the file is not a whole record (cut short by a kill while it was written).
bool ParseRecord(std::string_view text, Record& record) {
  std::vector<std::string_view> fields;
  while (!text.empty()) {
    const std::size_t end = text.find('\0');
    if (end == std::string_view::npos) return false;
    fields.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (fields.size() < 4) return false;
  record.run.pid = std::atoi(std::string(fields[0]).c_str());
  record.run.start = std::atoll(std::string(fields[1]).c_str());
  record.run.boot = fields[2];
  record.run.pid_namespace = fields[3];
  for (std::size_t i = 4; i < fields.size(); ++i) {
    if (fields[i].size() < 2) return false;
    LeftBehind entry{std::string(fields[i].substr(1))};
    switch (fields[i][0]) {
      case 'd':
        entry.kind = LeftBehind::Kind::kFolder;
        break;
      case 'f':
        entry.kind = LeftBehind::Kind::kFile;
        break;
      case 'r':
        entry.kind = LeftBehind::Kind::kRecentFiles;
        break;
      default:
        return false;
    }
    record.made.push_back(std::move(entry));
  }
  return record.run.pid > 0;
}

void RecordThisRun(const std::vector<LeftBehind>& made) {
  const std::string folder = RecordsFolder();
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return;
  const RunIdentity run = ThisRun();
  const std::string path = Under(folder, std::to_string(run.pid).c_str());
  const std::string text = RecordText(run, made);
  if (g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr))
    ThisRunsRecord() = path;
}

void ForgetThisRun() {
  if (ThisRunsRecord().empty()) return;
  g_unlink(ThisRunsRecord().c_str());
  g_rmdir(RecordsFolder().c_str());  // kept while another run's record is in it
  ThisRunsRecord().clear();
}

}  // namespace

void RemoveWhatEndedRunsLeft() {
  const std::string folder = RecordsFolder();
  std::vector<Record> ended;
  std::vector<std::string> ended_files;
  bool another_alive = false;
  if (const GDirPtr dir{g_dir_open(folder.c_str(), 0, nullptr)}) {
    while (const gchar* name = g_dir_read_name(dir.get())) {
      const std::string path = Under(folder, name);
      const int pid = std::atoi(name);
      if (pid <= 0 || std::to_string(pid) != name) {
        // A record half written ("PID.XXXXXX", g_file_set_contents's own): its run's, while
        // that process id is alive at all.
        if (pid > 0 && !g_file_test(("/proc/" + std::to_string(pid)).c_str(), G_FILE_TEST_EXISTS))
          g_unlink(path.c_str());
        continue;
      }
      GCharPtr text;
      gsize length = 0;
      Record record;
      if (!g_file_get_contents(path.c_str(), Out(text), &length, nullptr)) continue;
      if (!ParseRecord(std::string_view(text.get(), length), record)) {
        g_unlink(path.c_str());
        continue;
      }
      RunState state = StateOf(record.run);
      // This very process has the ended run's id: its notes of that id are not made yet, and its
      // own record is about to take the file's name.
      if (state == RunState::IdTaken && record.run.pid == static_cast<int>(getpid()))
        state = RunState::Dead;
      switch (state) {
        case RunState::Alive:
          another_alive = true;
          break;
        case RunState::Dead:
          ended.push_back(std::move(record));
          ended_files.push_back(path);
          break;
        case RunState::IdTaken:  // the id's notes may be the new process's: left for later
        case RunState::Unknown:  // another namespace's run: not this one's to judge
          break;
      }
    }
  }
  for (std::size_t i = 0; i < ended.size(); ++i) {
    // Named by the ended run's own process id, which no process has now.
    RemoveSandboxNotesOf(ended[i].run.pid);
    // What it made that every run uses (the sandbox's folders, dconf's flag) waits while a run
    // is alive; the record stays for a run that comes later.
    if (another_alive) continue;
    g_unlink(ended_files[i].c_str());
    g_rmdir(folder.c_str());
    for (const LeftBehind& made : ended[i].made) {
      // dconf's flag file is mapped by every program that reads settings through dconf: one of
      // them may have come since, and keeps it.
      if (made.kind == LeftBehind::Kind::kFile && AnyProcessMaps(made.path)) continue;
      RemoveLeftBehind(made);
    }
  }
}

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
  RecordThisRun(MadeHere());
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
  ForgetThisRun();
  for (const LeftBehind& made : MadeHere()) RemoveLeftBehind(made);
  MadeHere().clear();
}

void TurnOffGraphicsDiskCache() {
  // Set whatever the environment says: a viewer that keeps no state keeps none on any machine.
  // The web processes inherit the environment, so their renderers keep no cache either.
  g_setenv("MESA_SHADER_CACHE_DISABLE", "true", TRUE);
}

void RemoveSandboxInstanceNotes() { RemoveSandboxNotesOf(static_cast<int>(getpid())); }
