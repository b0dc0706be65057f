// Who a run of the program is, in a form a later run can check: its process id, when that process
// started (which a process that reuses the id after it does not share), the boot and the process
// id namespace it ran in.
#pragma once

#include <string>

struct RunIdentity {
  int pid = 0;
  long long start = 0;  // the process's start, in clock ticks since boot (/proc/PID/stat)
  std::string boot;     // /proc/sys/kernel/random/boot_id
  std::string pid_namespace;
};

RunIdentity ThisRun();

enum class RunState {
  Alive,    // the very process is still running
  Dead,     // gone, and its process id is free
  IdTaken,  // gone, but another process has its id now
  Unknown,  // it ran in another process id namespace, where this process cannot look
};
RunState StateOf(const RunIdentity& run);

// Whether a process this one may look into has `path` mapped (dconf's clients map its flag file).
bool AnyProcessMaps(const std::string& path);
