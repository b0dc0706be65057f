// A Help folder of its own under the system's temporary folder, removed at the end; its name
// has a blank and non-Latin letters, as readers' folders may.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

class HelpFolder {
 public:
  HelpFolder() {
    root_ = std::filesystem::temp_directory_path() /
            ("search-test " + std::to_string(::getpid()) + "-" + std::to_string(counter_++) +
             " \u041f\u043e\u043c\u043e\u0449\u044c");
    std::filesystem::create_directories(root_);
  }
  ~HelpFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  HelpFolder(const HelpFolder&) = delete;
  HelpFolder& operator=(const HelpFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }

  void Write(const std::string& path, const std::string& html) const {
    const std::filesystem::path file = root_ / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << html;
  }

 private:
  static inline int counter_ = 0;
  std::filesystem::path root_;
};
