#include "reader/page_language.h"

#include <unicode/uloc.h>

#include <string_view>

#include "platform/core/translate.h"

PageLanguage ViewerPageLanguage() {
  // The catalogue's header is its translation of the empty text; without a catalogue the empty
  // text comes back.
  const std::string_view header = dgettext(MV_TEXT_DOMAIN, "");
  std::string lang = "en";
  constexpr std::string_view kField = "Language:";
  for (std::size_t at = 0; at < header.size();) {
    std::size_t end = header.find('\n', at);
    if (end == std::string_view::npos) end = header.size();
    std::string_view line = header.substr(at, end - at);
    if (line.starts_with(kField)) {
      line.remove_prefix(kField.size());
      std::string tag;
      for (const char c : line) {
        const bool letter =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (letter) tag += c;
        if (c == '_' || c == '-') tag += '-';
        if (c == '@' || c == '.') break;  // A modifier or a charset is no part of the tag.
      }
      if (!tag.empty() && tag.front() != '-') lang = tag;
      break;
    }
    at = end + 1;
  }
  return {lang, uloc_isRightToLeft(lang.c_str()) ? "rtl" : "ltr"};
}

std::string PageLanguageAttributes() {
  const PageLanguage language = ViewerPageLanguage();
  return " lang=\"" + language.lang + "\" dir=\"" + language.dir + "\"";
}
