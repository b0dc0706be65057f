// A name a page or a URL offers for a file to save, of any bytes, and the longest name the file
// system takes (the first byte). Besides not crashing, the reduction is held to what makes the
// proposal safe to accept as it is: a plain, visible name that fits, and reducing it again
// changes nothing.
#pragma once

#include <glib.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "reader/save_name.h"

namespace fuzz {

inline void RunFileNameInput(std::span<const std::uint8_t> data) {
  if (data.empty()) return;
  const std::size_t longest = data[0];
  const std::string_view offered(reinterpret_cast<const char*>(data.data() + 1), data.size() - 1);
  const std::string name = PlainFileName(offered, longest);

  Require(name.size() <= longest, "the name fits the file system");
  Require(g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr),
          "the name is valid UTF-8");
  Require(name.find_first_of("/\\") == std::string::npos, "no folders in the name");
  Require(name.empty() || name.front() != '.', "no leading dot");
  for (const char* at = name.c_str(); *at != '\0'; at = g_utf8_next_char(at)) {
    const gunichar c = g_utf8_get_char(at);
    Require(g_unichar_type(c) != G_UNICODE_CONTROL, "no control characters");
    Require(c != 0x202E && c != 0x202D && c != 0x2067, "no bidirectional overrides");
  }
  if (!name.empty()) {
    Require(g_unichar_isspace(g_utf8_get_char(name.c_str())) == 0, "no leading blank");
    Require(PlainFileName(name, longest) == name, "a reduced name stays as it is");
  }
}

}  // namespace fuzz
