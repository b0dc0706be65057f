// The page of search results the pane shows: the query, how many pages were found, and for each
// its title, its path within the manual and an excerpt with the matches marked. Everything that
// comes from the manual or from the reader is escaped, so it shows as text and never as markup.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/gtk/reader/search/manual_index.h"

namespace search {

// Text made safe for HTML content and quoted attribute values; bytes that are not UTF-8 become
// U+FFFD.
std::string EscapeHtml(std::string_view text);

// A path or query made safe for a URL: every byte but letters, digits, "-._~" and, when
// `keep_slashes`, "/" becomes %XX.
std::string PercentEncode(std::string_view text, bool keep_slashes);

// The link a result leads to.
using ResultLink = std::function<std::string(const SearchHit&)>;

std::string RenderResultsPage(const SearchResults& results, const ResultLink& link);

}  // namespace search
