/*
 * Tells whether a recorded process is still the same one, by reading /proc. A process id can be
 * reused, so a run is recorded as its id together with its start time, the boot id and the pid
 * namespace, and StateOf later compares these with a fresh record of the calling process. A
 * separate scan looks for a file among the mappings of running processes.
 */
#include "platform/gtk/run_identity.h"

#include <glib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/core/glib_ptr.h"

namespace {

std::string FirstLine(const char* file) {
  GCharPtr text;
  if (!g_file_get_contents(file, Out(text), nullptr, nullptr)) return {};
  std::string line = text.get();
  // In a text of blanks alone the search gives npos, and npos + 1 wraps to 0, so everything is
  // erased.
  line.erase(line.find_last_not_of("\n ") + 1);
  return line;
}

std::string Link(const char* path) {
  const GCharPtr target(g_file_read_link(path, nullptr));
  return target ? target.get() : "";
}

// Field 22 of /proc/PID/stat, counted after the command's closing parenthesis (the command may
// hold blanks and parentheses of its own); 0 when the process is not there.
long long StartOf(int pid) {
  const std::string stat = FirstLine(("/proc/" + std::to_string(pid) + "/stat").c_str());
  const std::size_t end = stat.rfind(')');
  if (end == std::string::npos) return 0;
  // Starts at the blank before field 3; each of the 19 passes drops one field, leaving the blank
  // before field 22.
  std::string_view rest = std::string_view(stat).substr(end + 1);
  for (int field = 3; field < 22; ++field) {
    const std::size_t blank = rest.find(' ', 1);
    if (blank == std::string_view::npos) return 0;
    rest.remove_prefix(blank);
  }
  return std::atoll(std::string(rest.substr(1, rest.find(' ', 1))).c_str());
}

}  // namespace

RunIdentity ThisRun() {
  RunIdentity run;
  run.pid = static_cast<int>(getpid());
  run.start = StartOf(run.pid);
  run.boot = FirstLine("/proc/sys/kernel/random/boot_id");
  run.pid_namespace = Link("/proc/self/ns/pid");
  return run;
}

RunState StateOf(const RunIdentity& run) {
  const RunIdentity self = ThisRun();
  if (run.pid <= 0) return RunState::Unknown;
  // Comes before the namespace check, since no process outlives a reboot, whatever its namespace.
  if (!run.boot.empty() && !self.boot.empty() && run.boot != self.boot) return RunState::Dead;
  // The same number names different processes in different namespaces, so /proc here could not
  // answer.
  if (run.pid_namespace.empty() || run.pid_namespace != self.pid_namespace)
    return RunState::Unknown;
  const long long start = StartOf(run.pid);
  if (start == 0) return RunState::Dead;
  return start == run.start ? RunState::Alive : RunState::IdTaken;
}

bool AnyProcessMaps(const std::string& path) {
  const GDirPtr proc{g_dir_open("/proc", 0, nullptr)};
  if (!proc) return true;  // cannot tell: taken as in use
  // The leading blank keeps "/a/b" from matching a line that ends in "/x/a/b".
  const std::string suffix = " " + path;
  while (const gchar* name = g_dir_read_name(proc.get())) {
    if (name[0] < '0' || name[0] > '9') continue;
    GCharPtr maps;
    const std::string file = std::string("/proc/") + name + "/maps";
    if (!g_file_get_contents(file.c_str(), Out(maps), nullptr, nullptr)) continue;
    for (const gchar* line = maps.get(); line != nullptr && *line != '\0';) {
      const gchar* end = strchr(line, '\n');
      const std::string_view text(
          line, end != nullptr ? static_cast<std::size_t>(end - line) : strlen(line));
      if (text.ends_with(suffix)) return true;
      line = end != nullptr ? end + 1 : nullptr;
    }
  }
  return false;
}
