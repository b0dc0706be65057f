/*
 * Decides whether a search text asks for case to be heeded, and words the status of matches and of
 * result pages.
 */
#include "platform/gtk/reader/find_text.h"

#include <glib.h>

#include "platform/core/translate.h"

// One capital or titlecase letter is enough: "Gtk" gives true, "gtk" and empty text false.
bool FindMatchesCase(std::string_view text) {
  const char* end = text.data() + text.size();
  // The step to the next character returns null at the end, hence the null test.
  for (const char* p = text.data(); p != nullptr && p < end; p = g_utf8_find_next_char(p, end)) {
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return false;
    if (g_unichar_isupper(c) || g_unichar_istitle(c)) return true;
  }
  return false;
}

std::string FindStatusText(unsigned index, unsigned count) {
  if (count == 0) return "Not found";
  const std::string total = count > kMaxFindMatches ? "more than " + std::to_string(kMaxFindMatches)
                                                    : std::to_string(count);
  // Without a valid position only the total is told: index 0 of 5 gives "5 matches", index 2 gives
  // "2 of 5".
  if (index == 0 || index > count) {
    if (count == 1) return "1 match";
    return (count > kMaxFindMatches ? "More than " + std::to_string(kMaxFindMatches) : total) +
           " matches";
  }
  return std::to_string(index) + " of " + total;
}

std::string ResultsStatusText(unsigned index, std::size_t count) {
  const auto n = static_cast<unsigned long>(count);
  // The plural follows the total, not the index: 1 and 3 give "1 of 3 pages".
  gchar* text = index == 0 || index > count
                    ? g_strdup_printf(TrN("%lu page", "%lu pages", n), n)
                    : g_strdup_printf(TrN("%u of %lu page", "%u of %lu pages", n), index, n);
  std::string status = text;
  g_free(text);
  return status;
}
