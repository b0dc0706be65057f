#include "reader/webkit/page_scripts.h"

#include "reader_scripts.h"

std::string_view PageScript(std::string_view name) {
  // The embedded bytes carry a NUL after their end, so the text can go to C calls as it is.
  const auto bytes = reader_scripts_find(name);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
