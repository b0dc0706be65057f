// The viewer's own texts in the reader's language, through gettext's message catalogues. The
// texts the window description and the program's own boxes carry are the vendor's and are not
// passed through here.
#pragma once

#include <langinfo.h>
#include <libintl.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#ifndef MV_TEXT_DOMAIN
#define MV_TEXT_DOMAIN "manual-viewer"
#endif

// A text the viewer shows, in the reader's language when a catalogue has it.
inline const char* Tr(const char* text) { return dgettext(MV_TEXT_DOMAIN, text); }

// A text that names a count, in the plural form the reader's language uses for `count`.
inline const char* TrN(const char* one, const char* many, unsigned long count) {
  return dngettext(MV_TEXT_DOMAIN, one, many, count);
}

// Marks a text for the catalogues that a library translates when it shows it (GLib's option
// descriptions for --help, which it looks up in the program's default text domain).
constexpr const char* TrLater(const char* text) { return text; }

namespace translate_detail {

// `digits` (ASCII) in the digits the locale writes numbers with (glibc's outdigits: Persian
// digits under fa_IR, say), as printf's "I" flag writes them.
inline std::string LocaleDigits(std::string_view digits) {
  std::string out;
  for (const char c : digits) {
    if (c >= '0' && c <= '9') {
      const char* local = nl_langinfo(static_cast<nl_item>(_NL_CTYPE_OUTDIGIT0_MB + (c - '0')));
      out += local != nullptr && *local != '\0' ? local : std::string(1, c);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace translate_detail

// A translated pattern with its printf-style directives filled in. The catalogues change the
// pattern, so it is never handed to printf: only "%s", "%d", "%u" and "%i" (with an optional
// argument number, "%2$s", for translations that put the arguments in another order, and the
// "I" flag for the locale's digits) are replaced, each by the next (or the numbered) text of
// `args`; "%%" is a percent sign, and anything else stays as written. A directive without an
// argument is left out.
inline std::string FormatText(std::string_view pattern,
                              std::initializer_list<std::string_view> args) {
  std::string out;
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c != '%' || i + 1 >= pattern.size()) {
      out += c;
      ++i;
      continue;
    }
    if (pattern[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    std::size_t j = i + 1;
    std::size_t number = 0;
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && number < 100)
      number = number * 10 + static_cast<std::size_t>(pattern[j++] - '0');
    bool numbered = false;
    if (number > 0 && j < pattern.size() && pattern[j] == '$') {
      numbered = true;
      ++j;
    } else if (number > 0) {
      out += c;  // A width, which no pattern of ours uses: shown as written.
      ++i;
      continue;
    }
    bool local_digits = false;
    if (j < pattern.size() && pattern[j] == 'I') {
      local_digits = true;
      ++j;
    }
    if (j >= pattern.size() ||
        std::string_view("sdui").find(pattern[j]) == std::string_view::npos) {
      out += c;
      ++i;
      continue;
    }
    const std::size_t index = numbered ? number - 1 : next++;
    if (index < args.size()) {
      const std::string_view arg = *(args.begin() + index);
      out += local_digits ? translate_detail::LocaleDigits(arg) : std::string(arg);
    }
    i = j + 1;
  }
  return out;
}
