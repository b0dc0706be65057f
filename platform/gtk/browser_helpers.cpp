#include "platform/gtk/browser_helpers.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gtk/proxy_sockets.h"

namespace {

// Through the system calls themselves: glibc 2.36's <sys/pidfd.h> declares its wrappers without
// C linkage, so C++ cannot link them.
int OpenPidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
void KillThrough(int pidfd) { syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0); }

struct ProcessInfo {
  pid_t parent = 0;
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
  char state = '?';
  if (!(rest >> state >> info.parent)) return std::nullopt;
  return info;
}

// The children of `pid`, as each of its threads' children file lists them (a child belongs to
// the thread that started it).
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  std::error_code error;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream file(task.path() / "children");
    for (pid_t child; file >> child;) children.push_back(child);
  }
  return children;
}

enum class Helper { kNone, kWebKit, kSandbox, kProxy };

Helper HelperKind(std::string_view name) {
  // The kernel keeps the first 15 bytes of a process's name.
  static constexpr std::array<std::string_view, 3> kWebKit = {"WebKitWebProces", "WebKitNetworkPr",
                                                              "WebKitGPUProces"};
  for (std::string_view helper : kWebKit) {
    if (name == helper) return Helper::kWebKit;
  }
  if (name == "bwrap") return Helper::kSandbox;
  if (name == "xdg-dbus-proxy") return Helper::kProxy;
  return Helper::kNone;
}

// A helper held by a pidfd: once opened, the descriptor names that process and no other, even
// after its number is given to a new one.
class HeldProcess {
 public:
  HeldProcess(int fd, Helper kind) : fd_(fd), kind_(kind) {}
  HeldProcess(HeldProcess&& other) noexcept : fd_(other.fd_), kind_(other.kind_) { other.fd_ = -1; }
  HeldProcess& operator=(HeldProcess&&) = delete;
  HeldProcess(const HeldProcess&) = delete;
  HeldProcess& operator=(const HeldProcess&) = delete;
  ~HeldProcess() {
    if (fd_ >= 0) close(fd_);
  }

  int fd() const { return fd_; }
  Helper kind() const { return kind_; }
  void Kill() const { KillThrough(fd_); }

 private:
  int fd_;
  Helper kind_;
};

struct Found {
  std::vector<HeldProcess> processes;
  std::vector<pid_t> proxies;  // the sandbox's D-Bus proxies, as this process's children see them
};

// The helpers below `parent`, depth first.
Found HelpersBelow(pid_t parent) {
  Found found;
  for (pid_t child : ChildrenOf(parent)) {
    const std::optional<ProcessInfo> seen = ReadProcess(child);
    if (!seen) continue;
    const Helper kind = HelperKind(seen->name);
    if (kind == Helper::kNone) continue;
    const int fd = OpenPidfd(child);
    if (fd < 0) continue;  // ended meanwhile
    HeldProcess held(fd, kind);
    // The number might have been handed on between the read and the open: the process the
    // descriptor holds must still be the one seen, below the same parent.
    const std::optional<ProcessInfo> now = ReadProcess(child);
    if (!now || now->parent != parent || now->name != seen->name) continue;
    if (kind == Helper::kProxy) found.proxies.push_back(child);
    found.processes.push_back(std::move(held));
    // WebKit's processes and the proxy start no helpers, and a web process has a score of
    // threads whose children files the walk would read at every quit: only a sandbox is looked
    // into.
    if (kind != Helper::kSandbox) continue;
    Found below = HelpersBelow(child);
    for (HeldProcess& process : below.processes) found.processes.push_back(std::move(process));
    found.proxies.insert(found.proxies.end(), below.proxies.begin(), below.proxies.end());
  }
  return found;
}

// The proxy's arguments: its command line, or the file its --args=FD names (read through /proc,
// from the start, whatever the proxy has read of it).
std::vector<std::string> ProxyArguments(pid_t proxy) {
  const std::string folder = "/proc/" + std::to_string(proxy);
  auto read_all = [](const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  };
  std::vector<std::string> arguments = SplitNulSeparated(read_all(folder + "/cmdline"));
  if (const int fd = ProxyArgumentsFile(arguments); fd >= 0) {
    std::vector<std::string> more =
        SplitNulSeparated(read_all(folder + "/fd/" + std::to_string(fd)));
    arguments.insert(arguments.end(), more.begin(), more.end());
  }
  return arguments;
}

// A killed proxy leaves its sockets behind; they go here instead. Only sockets: a path its
// arguments name that holds anything else is not the proxy's to have made.
void RemoveProxySockets(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    struct stat seen {};
    if (lstat(path.c_str(), &seen) == 0 && S_ISSOCK(seen.st_mode)) unlink(path.c_str());
  }
}

}  // namespace

void EndBrowserHelpers() {
  const Found found = HelpersBelow(getpid());
  // Where the proxies listen, read while they still run.
  std::vector<std::string> sockets;
  for (pid_t proxy : found.proxies) {
    const std::vector<std::string> paths = ProxySocketPaths(ProxyArguments(proxy));
    sockets.insert(sockets.end(), paths.begin(), paths.end());
  }
  // All at once, and none waited for: a killed process never runs again, and what is left of its
  // end is the kernel's (its memory, the sandbox's namespaces), which takes 10 ms to 25 ms here
  // and goes on beside the program's own end instead of before it. WebKit's processes keep
  // nothing worth a clean end (the website data is ephemeral); killing a sandbox's init takes
  // everything inside it along.
  for (const HeldProcess& process : found.processes) process.Kill();
  RemoveProxySockets(sockets);
}
