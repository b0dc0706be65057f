#include "platform/core/escape_controls.h"

#include <cstdint>
#include <cstdio>

namespace {

// The code point of the UTF-8 sequence at the start of `text` and its length in bytes; length 0
// when the sequence is not valid UTF-8 (overlong, a surrogate, past U+10FFFF, cut short).
struct Decoded {
  char32_t code = 0;
  std::size_t length = 0;
};

Decoded DecodeUtf8(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, least = 0x10000;
  } else {
    return {};
  }
  if (text.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0u) != 0x80u) return {};
    code = (code << 6) | (next & 0x3Fu);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {code, length};
}

bool MustEscape(char32_t code) {
  return code < 0x20 || code == 0x7F ||         // C0 controls and DEL
         (code >= 0x80 && code <= 0x9F) ||      // C1 controls (NEL among them)
         code == 0x061C ||                      // Arabic letter mark
         code == 0x200E || code == 0x200F ||    // left-to-right and right-to-left marks
         code == 0x2028 || code == 0x2029 ||    // line and paragraph separators
         (code >= 0x202A && code <= 0x202E) ||  // embeddings and overrides
         (code >= 0x2066 && code <= 0x2069);    // isolates
}

void AppendEscape(std::string& out, const char* format, unsigned value) {
  char escape[16];
  std::snprintf(escape, sizeof escape, format, value);
  out += escape;
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Decoded decoded = DecodeUtf8(text);
    if (decoded.length == 0) {
      AppendEscape(out, "\\x%02x", static_cast<unsigned char>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    if (!MustEscape(decoded.code)) {
      out.append(text.substr(0, decoded.length));
    } else if (decoded.code < 0x80) {
      AppendEscape(out, "\\x%02x", static_cast<unsigned>(decoded.code));
    } else {
      AppendEscape(out, "\\u%04x", static_cast<unsigned>(decoded.code));
    }
    text.remove_prefix(decoded.length);
  }
  return out;
}
