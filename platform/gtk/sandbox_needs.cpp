#include "platform/gtk/sandbox_needs.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Paths below `folder` can be looked up, found or not: the folder is a folder, or it is absent
// while everything above it is a folder.
std::optional<std::string> LookupsFail(const std::string& what, const std::string& folder) {
  if (folder.empty()) return std::nullopt;
  struct stat info {};
  if (g_stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return std::nullopt;
    return what + " " + folder + " is not a folder";
  }
  if (errno == ENOENT) return std::nullopt;
  return what + " " + folder + " cannot be looked into: " + std::strerror(errno);
}

// A file the sandbox shows when it exists: it exists, or it is plainly absent.
std::optional<std::string> FileLookupFails(const std::string& what, const std::string& file) {
  if (file.empty()) return std::nullopt;
  struct stat info {};
  if (g_stat(file.c_str(), &info) == 0 || errno == ENOENT) return std::nullopt;
  return what + " " + file + " cannot be looked up: " + std::strerror(errno);
}

}  // namespace

SandboxFolders SandboxFoldersOfThisProcess() {
  SandboxFolders folders;
  folders.home = g_get_home_dir();
  folders.config = g_get_user_config_dir();
  folders.cache = g_get_user_cache_dir();
  folders.data = g_get_user_data_dir();
  folders.runtime = g_get_user_runtime_dir();
  if (const char* x_authority = g_getenv("XAUTHORITY")) folders.x_authority = x_authority;
  return folders;
}

std::optional<std::string> SandboxBlocker(const SandboxFolders& folders) {
  const std::pair<const char*, const std::string*> looked_into[] = {
      {"the home folder", &folders.home},
      {"the config folder", &folders.config},
      {"the cache folder", &folders.cache},
      {"the data folder", &folders.data},
      {"the runtime folder", &folders.runtime}};
  for (const auto& [what, folder] : looked_into) {
    if (auto blocker = LookupsFail(what, *folder)) return blocker;
  }
  if (auto blocker = FileLookupFails("the X authority file", folders.x_authority)) return blocker;
  // Last, so that nothing is made for a sandbox that cannot be had anyway.
  if (!folders.runtime.empty() && g_mkdir_with_parents(folders.runtime.c_str(), 0700) != 0) {
    return "the runtime folder " + folders.runtime + " cannot be made: " + std::strerror(errno);
  }
  return std::nullopt;
}
