// What WebKit's sandbox needs of the reader's folders, checked before the sandbox is switched on.
//
// WebKit starts each web process through bubblewrap, handing it paths below the home, config,
// cache and data folders (fonts, settings, the X authority file, sound) to show inside when they
// exist, and the runtime folder, which it creates its notes and sockets in. bubblewrap skips such
// a path when it does not exist, but stops with an error when the path cannot even be looked up
// (a folder variable naming something below a file, such as /dev/null/home), and when the
// runtime folder cannot be made (say /proc/.cache, the cache folder of HOME=/proc). WebKit then
// aborts the whole program (SIGTRAP, "readPIDFromPeer: Unexpected short read") before any window
// appears. Checked beforehand, such an environment costs the sandbox instead of the program.
#pragma once

#include <optional>
#include <string>

struct SandboxFolders {
  std::string home;
  std::string config;
  std::string cache;
  std::string data;
  std::string runtime;
  std::string x_authority;  // The XAUTHORITY file, when the variable names one.
};

// The folders as GLib (and so WebKit) resolves them from the environment.
SandboxFolders SandboxFoldersOfThisProcess();

// Why the sandbox cannot be had with these folders, as one clause naming the folder ("the cache
// folder /dev/null/c cannot be looked into: Not a directory"); nothing when it can. Makes the
// runtime folder if it is missing, as WebKit would.
std::optional<std::string> SandboxBlocker(const SandboxFolders& folders);
