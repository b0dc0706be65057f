/*
 * Splits a NUL-separated block into arguments, then finds in such a list the --args descriptor or
 * the proxy's socket paths.
 */
#include "platform/gtk/proxy_sockets.h"

#include <charconv>

std::vector<std::string> SplitNulSeparated(std::string_view block) {
  std::vector<std::string> parts;
  while (!block.empty()) {
    const std::size_t end = block.find('\0');
    parts.emplace_back(block.substr(0, end));
    // Without a last NUL, end + 1 would wrap to 0 and the loop would never end.
    if (end == std::string_view::npos) break;
    block.remove_prefix(end + 1);
  }
  return parts;
}

int ProxyArgumentsFile(const std::vector<std::string>& arguments) {
  constexpr std::string_view kOption = "--args=";
  for (const std::string& argument : arguments) {
    if (argument.compare(0, kOption.size(), kOption) != 0) continue;
    const char* first = argument.data() + kOption.size();
    const char* last = argument.data() + argument.size();
    int fd = -1;
    const auto [end, error] = std::from_chars(first, last, fd);
    // 12 is taken; 12x, -3 or nothing after the equals sign gives -1, and no later --args= is
    // tried.
    return error == std::errc() && end == last && fd >= 0 ? fd : -1;
  }
  return -1;
}

std::vector<std::string> ProxySocketPaths(const std::vector<std::string>& arguments) {
  std::vector<std::string> paths;
  bool address_seen = false;
  // The first argument is the program itself when the list comes from a command line.
  for (const std::string& argument : arguments) {
    if (argument.empty() || argument.compare(0, 2, "--") == 0) continue;
    if (!address_seen) {
      // The slash test keeps a program path containing a colon from passing as an address.
      address_seen = argument.find(':') != std::string::npos && argument[0] != '/';
      continue;
    }
    if (argument[0] == '/') paths.push_back(argument);
    // Whatever follows an address uses it up, path or not.
    address_seen = false;
  }
  return paths;
}
