#include "platform/gtk/browser_helpers.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct ProcessInfo {
  pid_t parent = 0;
  char state = '?';
  std::string name;
};

// What /proc/PID/stat says: "PID (NAME) STATE PPID ..."; the name may hold blanks and brackets,
// so it ends at the last closing bracket.
std::optional<ProcessInfo> ReadProcess(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  const std::size_t open = line.find('(');
  const std::size_t close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  ProcessInfo info;
  info.name = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 1));
  if (!(rest >> info.state >> info.parent)) return std::nullopt;
  return info;
}

std::map<pid_t, ProcessInfo> AllProcesses() {
  std::map<pid_t, ProcessInfo> processes;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (auto info = ReadProcess(pid)) processes.emplace(pid, std::move(*info));
  }
  return processes;
}

bool IsBrowserHelper(std::string_view name) {
  // The kernel keeps the first 15 bytes of a process's name.
  static constexpr std::array<std::string_view, 5> kNames = {
      "WebKitWebProces", "WebKitNetworkPr", "WebKitGPUProces", "bwrap", "xdg-dbus-proxy"};
  for (std::string_view helper : kNames) {
    if (name == helper) return true;
  }
  return false;
}

std::vector<pid_t> BrowserHelpers() {
  const std::map<pid_t, ProcessInfo> processes = AllProcesses();
  std::multimap<pid_t, pid_t> children;
  for (const auto& [pid, info] : processes) children.emplace(info.parent, pid);
  std::vector<pid_t> found;
  std::vector<pid_t> pending{getpid()};
  while (!pending.empty()) {
    const pid_t parent = pending.back();
    pending.pop_back();
    const auto [first, last] = children.equal_range(parent);
    for (auto child = first; child != last; ++child) {
      if (!IsBrowserHelper(processes.at(child->second).name)) continue;
      found.push_back(child->second);
      pending.push_back(child->second);
    }
  }
  return found;
}

bool HasEnded(pid_t pid) {
  // A zombie has ended; whoever started it (GLib's child watch, or init) collects it.
  const std::optional<ProcessInfo> info = ReadProcess(pid);
  return !info || info->state == 'Z' || info->state == 'X';
}

// The pipes a process holds open, by inode ("pipe:[INODE]" in /proc/PID/fd).
std::set<std::string> PipesOf(const std::string& fd_folder) {
  std::set<std::string> pipes;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(fd_folder, error)) {
    std::error_code unreadable;
    const std::string target = std::filesystem::read_symlink(entry.path(), unreadable).string();
    if (!unreadable && target.rfind("pipe:", 0) == 0) pipes.insert(target);
  }
  return pipes;
}

// The sandbox's D-Bus proxy runs until the pipe it was given (xdg-dbus-proxy --fd) is closed on
// WebKit's side; then it removes its sockets from the runtime folder and ends. Killed instead, it
// would leave them there. Our end of each such pipe is pointed at /dev/null, which closes it
// while the descriptor stays valid for WebKit, should it close it later.
void ReleaseProxies(const std::vector<pid_t>& proxies) {
  std::set<std::string> lifelines;
  for (pid_t proxy : proxies) {
    const std::set<std::string> pipes = PipesOf("/proc/" + std::to_string(proxy) + "/fd");
    lifelines.insert(pipes.begin(), pipes.end());
  }
  if (lifelines.empty()) return;
  const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null < 0) return;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    std::error_code unreadable;
    const std::string target = std::filesystem::read_symlink(entry.path(), unreadable).string();
    if (unreadable || lifelines.count(target) == 0) continue;
    const int fd = std::stoi(entry.path().filename().string());
    if (fd != null) dup3(null, fd, O_CLOEXEC);
  }
  close(null);
}

bool AllEnded(const std::vector<pid_t>& helpers, std::chrono::steady_clock::time_point deadline) {
  for (pid_t pid : helpers) {
    while (!HasEnded(pid)) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return true;
}

}  // namespace

void EndBrowserHelpers(std::chrono::milliseconds patience) {
  const std::vector<pid_t> helpers = BrowserHelpers();
  std::vector<pid_t> proxies;
  for (pid_t pid : helpers) {
    const std::optional<ProcessInfo> info = ReadProcess(pid);
    if (!info) continue;
    if (info->name == "xdg-dbus-proxy") {
      proxies.push_back(pid);
    } else if (info->name.rfind("WebKit", 0) == 0) {
      // WebKit's own processes keep nothing worth a clean end (the website data is ephemeral).
      // Their sandboxes (bwrap and the sandbox's init) end as soon as they have.
      kill(pid, SIGKILL);
    }
  }
  ReleaseProxies(proxies);
  if (AllEnded(helpers, std::chrono::steady_clock::now() + patience)) return;
  // Whatever is still there is stuck; the sandbox's init has no parent-death signal, and killing a
  // namespace's init takes everything inside it along.
  for (pid_t pid : helpers) {
    if (!HasEnded(pid)) kill(pid, SIGKILL);
  }
  AllEnded(helpers, std::chrono::steady_clock::now() + patience);
}
