#include "reader/find_text.h"

#include <glib.h>

#include "platform/core/translate.h"

bool FindMatchesCase(std::string_view text) {
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); p != nullptr && p < end; p = g_utf8_find_next_char(p, end)) {
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return false;
    if (g_unichar_isupper(c) || g_unichar_istitle(c)) return true;
  }
  return false;
}

std::string FindStatusText(unsigned index, unsigned count) {
  if (count == 0) return Tr("Not found");
  const std::string most = std::to_string(kMaxFindMatches);
  if (index == 0 || index > count) {
    if (count > kMaxFindMatches)
      return FormatText(TrN("More than %u match", "More than %u matches", kMaxFindMatches), {most});
    return FormatText(TrN("%u match", "%u matches", count), {std::to_string(count)});
  }
  if (count <= kMaxFindMatches) {
    // Translators: the selected match's place among all the page's matches, as in "3 of 12".
    return FormatText(Tr("%u of %u"), {std::to_string(index), std::to_string(count)});
  }
  // Translators: the selected match's place when the page has more matches than are counted.
  return FormatText(Tr("%u of more than %u"), {std::to_string(index), most});
}

std::string ResultsStatusText(unsigned index, std::size_t count) {
  const auto n = static_cast<unsigned long>(count);
  if (index == 0 || index > count) {
    // Translators: how many pages the search results page lists.
    return FormatText(TrN("%u page", "%u pages", n), {std::to_string(count)});
  }
  // Translators: the selected result's place among the listed pages, as in "2 of 4 pages".
  return FormatText(TrN("%u of %u page", "%u of %u pages", n),
                    {std::to_string(index), std::to_string(count)});
}
