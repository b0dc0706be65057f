#include "platform/gtk/browser_helpers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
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
    Found below = HelpersBelow(child);
    for (HeldProcess& process : below.processes) found.processes.push_back(std::move(process));
    found.proxies.insert(found.proxies.end(), below.proxies.begin(), below.proxies.end());
  }
  return found;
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

// The sandbox's D-Bus proxy runs until the pipe it was given as its lifeline (xdg-dbus-proxy
// --fd) is closed on WebKit's side; then it removes its sockets from the runtime folder and ends.
// Killed instead, it would leave them there, and waited for only after the program's own end, they
// would still be there when the program removes the folders it made. WebKit keeps its end open
// for the process's life, so the program closes it: our end of each such pipe is pointed at
// /dev/null, which closes it while the descriptor stays valid for WebKit, should it close it later.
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
  ReleaseProxies(found.proxies);
  if (AllEnded(found.processes, std::chrono::steady_clock::now() + patience)) return;
  // Whatever is still there is stuck; the sandbox's init has no parent-death signal, and killing a
  // namespace's init takes everything inside it along.
  for (const HeldProcess& process : found.processes) process.Kill();
  AllEnded(found.processes, std::chrono::steady_clock::now() + patience);
}
