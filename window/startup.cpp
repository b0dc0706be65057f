#include "window/startup.h"

#include <filesystem>
#include <system_error>

std::string AppFolder;

const char* const kCreditsMessage =
    "System Analizing and Programming by     \r"
    "Dr. Tarvendel\r";

namespace {

bool IsSeparator(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

// Reads the argument starting at pos (separators before it skipped); false at the end of the line.
bool NextArgument(std::string_view line, std::size_t& pos, std::string& arg) {
  for (;;) {
    while (pos < line.size() && IsSeparator(line[pos])) ++pos;
    // A pair of quotes where an argument would begin is skipped, with whatever separators follow.
    if (pos + 1 < line.size() && line[pos] == '"' && line[pos + 1] == '"') {
      pos += 2;
      continue;
    }
    break;
  }
  if (pos >= line.size()) return false;
  arg.clear();
  while (pos < line.size() && !IsSeparator(line[pos])) {
    if (line[pos] == '"') {
      ++pos;
      while (pos < line.size() && line[pos] != '"') arg += line[pos++];
      if (pos < line.size()) ++pos;
    } else {
      arg += line[pos++];
    }
  }
  return true;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::size_t pos = 0;
  std::string arg;
  while (NextArgument(line, pos, arg)) args.push_back(arg);
  return args;
}

std::string StartupSwitch(std::string_view commandLine) {
  std::size_t pos = 0;
  std::string arg;
  if (!NextArgument(commandLine, pos, arg) || arg.empty()) return {};
  if (!NextArgument(commandLine, pos, arg)) return {};
  return arg;
}

std::string StartupTopic(std::string_view commandLine) {
  std::size_t pos = 0;
  std::string arg;
  if (!NextArgument(commandLine, pos, arg) || arg.empty()) return {};
  if (!NextArgument(commandLine, pos, arg)) return {};
  if (arg != "/about") return arg;
  if (!NextArgument(commandLine, pos, arg)) return {};
  return arg;
}

std::string ApplicationFolderOf(const std::string& executablePath) {
  const auto slash = executablePath.find_last_of('/');
  if (slash == std::string::npos) return {};
  return executablePath.substr(0, slash + 1);
}

std::string_view ManualStartPage(const std::string& appFolder) {
  namespace fs = std::filesystem;
  std::error_code error;
  // Only a Help.html known to be missing gives way: one that cannot be looked at (no permission
  // on the folder) stays the start page, so the pane says what is wrong with it.
  const fs::file_status manual = fs::status(appFolder + std::string(kManualPage), error);
  if (manual.type() != fs::file_type::not_found) return kManualPage;
  if (fs::is_regular_file(appFolder + std::string(kIndexPage), error)) return kIndexPage;
  return kManualPage;
}
