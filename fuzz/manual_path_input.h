// A URL of the manual's origin made of any bytes after its host, looked up in a small Help folder
// with a symbolic link into it and one out of it. Besides not crashing, the lookup is held to the
// rule that keeps the pane to the manual: the file it names lies inside the folder, or is reached
// through a symbolic link inside it; and the URL made for the path it found maps back to it. The
// same bytes are read as a topic too (CheckTopic).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "reader/manual_path.h"
#include "reader/topic.h"

namespace fuzz {

// Made on first use and removed at the end: Help/ with a page, a folder with an index.html, a link
// to a file beside the folder and one to a folder inside it; and a secret beside it.
class ManualPathFolder {
 public:
  ManualPathFolder() {
    char pattern[] = "/tmp/mv-fuzz-manual-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw BrokenRule("no temporary folder");
    base_ = pattern;
    root_ = base_ + "/Help";
    namespace fs = std::filesystem;
    fs::create_directories(root_ + "/guide/setup");
    std::ofstream(root_ + "/Help.html") << "x";
    std::ofstream(root_ + "/guide/setup/index.html") << "x";
    std::ofstream(base_ + "/secret.txt") << "x";
    fs::create_symlink("../secret.txt", root_ + "/out.txt");
    fs::create_symlink("guide", root_ + "/in");
  }
  ManualPathFolder(const ManualPathFolder&) = delete;
  ManualPathFolder& operator=(const ManualPathFolder&) = delete;
  ~ManualPathFolder() { std::filesystem::remove_all(base_); }
  const std::string& Root() const { return root_; }

 private:
  std::string base_, root_;
};

// Whether the way from the root to `path` passes a symbolic link inside the folder.
inline bool ThroughALinkInside(const std::string& root, std::string_view path) {
  std::string at = root;
  while (!path.empty()) {
    const std::string_view segment = path.substr(0, path.find('/'));
    path.remove_prefix(std::min(path.size(), segment.size() + 1));
    at += "/" + std::string(segment);
    struct stat info {};
    if (::lstat(at.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return true;
  }
  return false;
}

// The same bytes as a topic: a page it names is one the origin serves from inside the folder,
// at the URL the browser is sent to; and a launch's hand-over of a topic carries it unchanged.
inline void CheckTopic(std::string_view topic) {
  Require(TopicOfHandOver(TopicHandOverUri(topic)) == topic,
          "a topic's hand-over carries it whole");
  const TopicTarget target = ParseTopic(topic);
  if (target.kind != TopicTarget::Kind::Page) return;
  const ManualTarget page = MapManualUri(target.uri);
  Require(page.kind == ManualTarget::Kind::File, "a topic's page is a file of the origin");
  Require(page.path == target.path, "the browser's URL names the topic's path");
}

inline void RunManualPathInput(std::span<const std::uint8_t> data) {
  static const ManualPathFolder folder;
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  CheckTopic(bytes);
  const std::string uri = std::string(kManualOrigin) + std::string(bytes);
  const ManualTarget target = MapManualUri(uri);
  if (target.kind == ManualTarget::Kind::Refused) return;

  const std::string& path = target.path;
  Require(path.empty() || (path.front() != '/' && path.back() != '/'), "no leading or final /");
  Require(path.find('\0') == std::string::npos, "no NUL in a path");
  Require(path.find("//") == std::string::npos, "no empty segment");
  for (std::string_view rest = path; !rest.empty();) {
    const std::string_view segment = rest.substr(0, rest.find('/'));
    Require(segment != ".." && segment != ".", "no dot segment in a path");
    rest.remove_prefix(std::min(rest.size(), segment.size() + 1));
  }
  if (target.kind == ManualTarget::Kind::File) {
    Require(MapManualUri(ManualUriForPath(path)).path == path, "the path's URL maps back to it");
  }

  const ManualFile found = FindManualFile(folder.Root(), target);
  if (found.kind != ManualFile::Kind::File) return;
  Require(found.file.starts_with(folder.Root() + "/"), "the file is named inside the folder");
  if (ThroughALinkInside(folder.Root(), path)) return;
  char real[PATH_MAX];
  Require(::realpath(found.file.c_str(), real) != nullptr, "the file found exists");
  char real_root[PATH_MAX];
  Require(::realpath(folder.Root().c_str(), real_root) != nullptr, "the folder exists");
  Require(std::string_view(real).starts_with(std::string(real_root) + "/"),
          "without a link on the way, the file lies inside the folder");
}

}  // namespace fuzz
