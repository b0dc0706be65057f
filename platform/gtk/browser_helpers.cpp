#include "platform/gtk/browser_helpers.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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
  bool leads_to_proxy = false;  // the subtree holds the D-Bus proxy
};

// The helpers below `parent`, depth first. A sandbox counts with the proxy's when the proxy runs
// inside it: that chain is left to end with the proxy.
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
    Found below = HelpersBelow(child);
    const bool proxy = kind == Helper::kProxy || below.leads_to_proxy;
    found.leads_to_proxy = found.leads_to_proxy || proxy;
    if (!proxy) found.processes.push_back(std::move(held));
    for (HeldProcess& process : below.processes) found.processes.push_back(std::move(process));
  }
  return found;
}

// Waits until every process has ended (its pidfd turns readable) or the deadline passes; true
// when all have.
bool AllEnded(const std::vector<HeldProcess>& processes,
              std::chrono::steady_clock::time_point deadline) {
  std::vector<pollfd> waiting;
  waiting.reserve(processes.size());
  for (const HeldProcess& process : processes) waiting.push_back({process.fd(), POLLIN, 0});
  while (!waiting.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int ready = poll(waiting.data(), waiting.size(), static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) return false;
    std::erase_if(waiting, [](const pollfd& p) { return p.revents != 0; });
  }
  return true;
}

}  // namespace

void EndBrowserHelpers(std::chrono::milliseconds patience) {
  const Found found = HelpersBelow(getpid());
  // WebKit's own processes keep nothing worth a clean end (the website data is ephemeral); their
  // sandboxes end as soon as they have. All are told at once and waited for together.
  for (const HeldProcess& process : found.processes) {
    if (process.kind() == Helper::kWebKit) process.Kill();
  }
  if (AllEnded(found.processes, std::chrono::steady_clock::now() + patience)) return;
  // Whatever is still there is stuck; the sandbox's init has no parent-death signal, and killing a
  // namespace's init takes everything inside it along.
  for (const HeldProcess& process : found.processes) process.Kill();
  AllEnded(found.processes, std::chrono::steady_clock::now() + patience);
}
