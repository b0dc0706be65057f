#include "platform/gtk/executable_path.h"

#include <unistd.h>

#include <vector>

std::string ReadExecutablePath() {
  // readlink neither tells the length in advance nor terminates the text; a result that fills
  // the whole buffer may have been cut, so the buffer doubles until the path fits with room left.
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}
