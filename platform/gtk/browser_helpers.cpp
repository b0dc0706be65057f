#include "platform/gtk/browser_helpers.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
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

}  // namespace

void EndBrowserHelpers(std::chrono::milliseconds patience) {
  const std::vector<pid_t> helpers = BrowserHelpers();
  // All at once: the sandbox's own init (the inner bwrap) has no parent-death signal either, and
  // killing a namespace's init takes everything inside it along.
  for (pid_t pid : helpers) kill(pid, SIGKILL);
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (pid_t pid : helpers) {
    while (!HasEnded(pid) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}
