#include "platform/gtk/reader/search/results_page.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>

#include "platform/core/translate.h"
#include "platform/gtk/reader/page_language.h"

namespace search {
namespace {

// The page follows the reader's light or dark desktop (prefers-color-scheme), as the find bar and
// the window do.
constexpr std::string_view kDarkStyle =
    ":root{color-scheme:light dark}"
    "@media (prefers-color-scheme:dark){.path{color:#8fcf8f}mark{background:#7a6400}}";

// Plain and light, in the reader's own colours, right-to-left text laid out as such.
constexpr std::string_view kStyle =
    "body{font-family:sans-serif;margin:1.5em 2em;line-height:1.4}"
    "h1{font-size:1.4em;margin:0 0 .3em}"
    ".summary{margin:0 0 1.2em}"
    "ol{padding-inline-start:1.5em}"
    // Persian numbers its results in its own digits, as it writes every count.
    "ol:lang(fa){list-style-type:persian}"
    "li{margin:0 0 1em}"
    "a{font-size:1.1em}"
    ".path{font-size:.85em;color:#2a6e2a}"
    ".excerpt{margin:.2em 0 0}"
    "mark{background:#ffe470;color:inherit}";

// A translated text as HTML: the catalogue's text is escaped like any other, then its directives
// are filled with `args`, which are HTML already.
std::string HtmlText(const char* translated, std::initializer_list<std::string_view> args) {
  return FormatText(EscapeHtml(translated), args);
}

void AppendExcerpt(std::string& html, const Excerpt& excerpt) {
  html += "<p class=\"excerpt\" dir=\"auto\">";
  if (excerpt.cut_before) html += "\u2026";
  std::size_t at = 0;
  for (const auto& [begin, end] : excerpt.marks) {
    if (begin < at || end > excerpt.text.size()) continue;
    html += EscapeHtml(std::string_view(excerpt.text).substr(at, begin - at));
    html += "<mark>";
    html += EscapeHtml(std::string_view(excerpt.text).substr(begin, end - begin));
    html += "</mark>";
    at = end;
  }
  html += EscapeHtml(std::string_view(excerpt.text).substr(at));
  if (excerpt.cut_after) html += "\u2026";
  html += "</p>";
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  const char* s = text.data();
  const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case 0:
        out += "\uFFFD";
        break;
      default:
        if (c < 0)
          out += "\uFFFD";
        else
          out.append(s + start, static_cast<std::size_t>(i - start));
    }
  }
  return out;
}

std::string PercentEncode(std::string_view text, bool keep_slashes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || (keep_slashes && c == '/');
    if (plain) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string RenderResultsPage(const SearchResults& results, const ResultLink& link) {
  const std::string query = EscapeHtml(results.query);
  std::string html;
  html.reserve(1024 + results.hits.size() * 600);
  html += "<!DOCTYPE html>\n<html";
  html += PageLanguageAttributes();
  html +=
      "><head><meta charset=\"utf-8\">"
      // Whatever the manual's text holds, this page runs nothing and loads nothing.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'\">"
      "<title>";
  // Translators: the title of the search results page; %s is what the reader searched for.
  html += HtmlText(Tr("Search: %s"), {query});
  html += "</title><style>";
  html += kStyle;
  html += kDarkStyle;
  html += "</style></head><body>\n<h1>";
  html += HtmlText(Tr("Search results"), {});
  html += "</h1>\n<p class=\"summary\">";
  const std::string quoted = "<q dir=\"auto\">" + query + "</q>";
  const std::size_t found = results.hits.size();
  // Translators: %s is what the reader searched for, in quotation marks of the page's language.
  html += found == 0 ? HtmlText(Tr("No pages found for %s."), {quoted})
                     : HtmlText(TrN("%u page found for %s.", "%u pages found for %s.", found),
                                {std::to_string(found), quoted});
  if (results.pages_skipped > 0) {
    html += " ";
    html += HtmlText(
        TrN("%u page could not be read.", "%u pages could not be read.", results.pages_skipped),
        {std::to_string(results.pages_skipped)});
  }
  html += "</p>\n";
  if (!results.hits.empty()) {
    html += "<ol>\n";
    for (const SearchHit& hit : results.hits) {
      html += "<li><a href=\"" + EscapeHtml(link(hit)) + "\" dir=\"auto\">" +
              EscapeHtml(hit.title) + "</a><div class=\"path\" dir=\"ltr\">" +
              EscapeHtml(hit.path) + "</div>";
      AppendExcerpt(html, hit.excerpt);
      html += "</li>\n";
    }
    html += "</ol>\n";
  }
  html += "</body></html>\n";
  return html;
}

}  // namespace search
