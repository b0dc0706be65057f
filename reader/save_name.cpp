#include "reader/save_name.h"

#include <glib.h>

#include "platform/core/glib_ptr.h"

namespace {

// Characters that would make a name other than it looks: controls of every range, the line and
// paragraph separators, and the bidirectional formatting controls that reorder what follows
// ("gnp.exe" shown as "exe.png").
bool Hides(gunichar c) {
  if (g_unichar_type(c) == G_UNICODE_CONTROL) return true;
  if (c == 0x2028 || c == 0x2029 || c == 0x061C || c == 0x200E || c == 0x200F) return true;
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The text as valid UTF-8 without the characters above: bytes that are no UTF-8 become U+FFFD.
std::string Shown(std::string_view text) {
  std::string ascii_clean;
  for (const char byte : text) {
    // ASCII controls go first, byte by byte: GLib would turn a NUL into U+FFFD.
    if (static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F) ascii_clean += byte;
  }
  const GCharPtr valid(
      g_utf8_make_valid(ascii_clean.data(), static_cast<gssize>(ascii_clean.size())));
  std::string shown;
  for (const gchar* at = valid.get(); *at != '\0';) {
    const gchar* next = g_utf8_next_char(at);
    if (!Hides(g_utf8_get_char(at))) shown.append(at, next);
    at = next;
  }
  return shown;
}

bool IsBlank(const std::string& text, std::size_t at) {
  return g_unichar_isspace(g_utf8_get_char(text.c_str() + at)) != 0;
}

// Without blanks at either end and without dots (or blanks between them) at the start, so that
// no name is hidden or taken for a dot folder.
std::string Trimmed(const std::string& text) {
  std::size_t begin = 0;
  while (begin < text.size() && (text[begin] == '.' || IsBlank(text, begin)))
    begin = static_cast<std::size_t>(g_utf8_next_char(text.c_str() + begin) - text.c_str());
  std::size_t end = text.size();
  while (end > begin) {
    const char* last = g_utf8_find_prev_char(text.c_str() + begin, text.c_str() + end);
    const auto at = static_cast<std::size_t>(last - text.c_str());
    if (!IsBlank(text, at)) break;
    end = at;
  }
  return text.substr(begin, end - begin);
}

// The longest start of valid UTF-8 `text` that fits in `bytes`, ending at a character boundary.
std::string_view Cut(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

// The extension a shortened name keeps: from its last dot (".tar.gz" as one), when it is short
// enough to be one.
std::string_view ExtensionOf(std::string_view name) {
  constexpr std::size_t kLongestExtension = 16;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::size_t from = dot;
  const std::size_t tar = name.rfind(".tar.");
  if (tar != std::string_view::npos && tar > 0 && tar + 4 == dot) from = tar;
  const std::string_view extension = name.substr(from);
  if (extension.size() > kLongestExtension || extension.find(' ') != std::string_view::npos)
    return {};
  return extension;
}

}  // namespace

std::string PlainFileName(std::string_view offered, std::size_t max_bytes) {
  const std::size_t slash = offered.find_last_of("/\\");
  if (slash != std::string_view::npos) offered.remove_prefix(slash + 1);
  std::string name = Trimmed(Shown(offered));
  if (name.size() <= max_bytes) return name;
  const std::string_view extension = ExtensionOf(name);
  if (!extension.empty() && extension.size() < max_bytes) {
    const std::string_view stem = name;
    const std::string cut = Trimmed(std::string(
        Cut(stem.substr(0, stem.size() - extension.size()), max_bytes - extension.size())));
    if (!cut.empty()) return cut + std::string(extension);
  }
  return Trimmed(std::string(Cut(name, max_bytes)));
}
