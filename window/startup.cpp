#include "window/startup.h"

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

Launch ParseLaunch(std::string_view commandLine) {
  Launch launch;
  std::size_t pos = 0;
  std::string arg;
  if (!NextArgument(commandLine, pos, arg) || arg.empty()) return launch;
  if (!NextArgument(commandLine, pos, arg)) return launch;
  launch.startup_switch = arg;
  // After "/about" the topic is the next argument; any other switch is the topic itself.
  if (launch.ShowsCredits() && !NextArgument(commandLine, pos, arg)) return launch;
  launch.topic = arg;
  return launch;
}

std::string ApplicationFolderOf(const std::string& executablePath) {
  const auto slash = executablePath.find_last_of('/');
  if (slash == std::string::npos) return {};
  return executablePath.substr(0, slash + 1);
}
