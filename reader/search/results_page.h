// The page of search results the pane shows: the query, how many pages were found, and for each
// its title, its path within the manual and an excerpt with the matches marked. Everything that
// comes from the manual or from the reader is escaped, so it shows as text and never as markup.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "reader/search/manual_index.h"

namespace search {

// Text made safe for HTML content and quoted attribute values; bytes that are not UTF-8 become
// U+FFFD.
std::string EscapeHtml(std::string_view text);

// A path or query made safe for a URL: every byte but letters, digits, "-._~" and, when
// `keep_slashes`, "/" becomes %XX.
std::string PercentEncode(std::string_view text, bool keep_slashes);

// Text made safe for HTML content, as EscapeHtml does, with the bidirectional formatting
// characters (embeddings, overrides, isolates: U+202A to U+202E, U+2066 to U+2069) shown as
// their code points in a box of class "bidi-control" instead: the reader sees that the text
// holds them, and they reorder nothing ("gnp.exe" never shows as "exe.png").
std::string EscapeShown(std::string_view text);

// The direction a text is laid out in by its first letter of a strong direction: "rtl" for
// Hebrew, Arabic, Persian and the like, "ltr" for the others, empty when it has no such letter.
std::string_view DirectionOf(std::string_view text);

struct ResultLinks {
  std::function<std::string(const SearchHit&)> hit;   // the page a result leads to
  std::function<std::string(std::size_t from)> page;  // the results from place `from` on
};

// The page of results: its summary, the results as an <ol class="results"> of <li class="result">
// (each in its own direction, with <a class="title">, <div class="path"> and
// <p class="excerpt">), and, when there are more than fit, <nav class="more"> with links to the
// previous and next results.
std::string RenderResultsPage(const SearchResults& results, const ResultLinks& links);

}  // namespace search
