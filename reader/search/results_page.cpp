#include "reader/search/results_page.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>

#include "platform/core/translate.h"
#include "reader/page_language.h"

namespace search {
namespace {

// The page follows the reader's light or dark desktop (prefers-color-scheme), as the find bar and
// the window do.
constexpr std::string_view kDarkStyle =
    ":root{color-scheme:light dark}"
    "@media (prefers-color-scheme:dark){.path{color:#8fcf8f}mark{background:#7a6400}}";

// Plain and light, in the reader's own colours. Each result is laid out in its own direction,
// its number and indent on the side its text begins (margin-inline-start follows the result's
// direction, not the list's), its lines aligned to that side: text-align "start" against the
// result's own direction, where browsers align a list item to its list's.
constexpr std::string_view kStyle =
    "body{font-family:sans-serif;margin:1.5em 2em;line-height:1.4}"
    "h1{font-size:1.4em;margin:0 0 .3em}"
    ".summary{margin:0 0 1.2em}"
    "ol.results{padding:0;margin:0}"
    // Persian numbers its results in its own digits, as it writes every count.
    "ol:lang(fa){list-style-type:persian}"
    "li.result{margin:0 0 1em;margin-inline-start:3.5em;text-align:start}"
    "a.title{font-size:1.1em}"
    ".path{font-size:.85em;color:#2a6e2a}"
    ".excerpt{margin:.2em 0 0}"
    "mark{background:#ffe470;color:inherit}"
    ".bidi-control{font-family:monospace;font-size:.8em;border:1px solid;border-radius:2px;"
    "padding:0 .15em}"
    "nav.more{margin:1.5em 0 0}"
    "nav.more a{margin-inline-end:1.5em}";

bool IsBidiControl(UChar32 c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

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
    html += EscapeShown(std::string_view(excerpt.text).substr(at, begin - at));
    html += "<mark>";
    html += EscapeShown(std::string_view(excerpt.text).substr(begin, end - begin));
    html += "</mark>";
    at = end;
  }
  html += EscapeShown(std::string_view(excerpt.text).substr(at));
  if (excerpt.cut_after) html += "\u2026";
  html += "</p>";
}

void AppendResult(std::string& html, const SearchHit& hit, const ResultLinks& links) {
  std::string_view dir = DirectionOf(hit.title);
  if (dir.empty()) dir = DirectionOf(hit.excerpt.text);
  if (dir.empty()) dir = "ltr";
  html += "<li class=\"result\" dir=\"";
  html += dir;
  html += "\"><a class=\"title\" href=\"" + EscapeHtml(links.hit(hit)) + "\"><bdi>" +
          EscapeShown(hit.title) + "</bdi></a><div class=\"path\"><bdi dir=\"ltr\">" +
          EscapeShown(hit.path) + "</bdi></div>";
  AppendExcerpt(html, hit.excerpt);
  html += "</li>\n";
}

// Links to the results before and after those shown, when there are any.
void AppendMore(std::string& html, const SearchResults& results, const ResultLinks& links) {
  const std::size_t after = results.first + results.hits.size();
  if (results.first == 0 && after >= results.total) return;
  html += "<nav class=\"more\">";
  if (results.first > 0) {
    const std::size_t back = std::min(results.first, kResultsPerPage);
    html += "<a rel=\"prev\" href=\"" + EscapeHtml(links.page(results.first - back)) + "\">" +
            HtmlText(TrN("Previous result", "Previous %u results", back), {std::to_string(back)}) +
            "</a>";
  }
  if (after < results.total) {
    const std::size_t next = std::min(results.total - after, kResultsPerPage);
    html += "<a rel=\"next\" href=\"" + EscapeHtml(links.page(after)) + "\">" +
            HtmlText(TrN("Next result", "Next %u results", next), {std::to_string(next)}) + "</a>";
  }
  html += "</nav>\n";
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

std::string EscapeShown(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  const char* s = text.data();
  const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  int32_t plain = 0;  // the start of the text not yet escaped
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (!IsBidiControl(c)) continue;
    out += EscapeHtml(
        text.substr(static_cast<std::size_t>(plain), static_cast<std::size_t>(start - plain)));
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "<span class=\"bidi-control\">U+";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 15];
    out += "</span>";
    plain = i;
  }
  out += EscapeHtml(text.substr(static_cast<std::size_t>(plain)));
  return out;
}

std::string_view DirectionOf(std::string_view text) {
  const char* s = text.data();
  const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0) continue;
    switch (u_charDirection(c)) {
      case U_LEFT_TO_RIGHT:
        return "ltr";
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
        return "rtl";
      default:
        break;
    }
  }
  return {};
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

std::string RenderResultsPage(const SearchResults& results, const ResultLinks& links) {
  const std::string query = EscapeShown(results.query);
  std::string html;
  html.reserve(2048 + results.hits.size() * 800);
  html += "<!DOCTYPE html>\n<html";
  html += PageLanguageAttributes();
  html +=
      "><head><meta charset=\"utf-8\">"
      // Whatever the manual's text holds, this page runs nothing and loads nothing.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'\">"
      "<title>";
  // The title is plain text: the query as typed, its controls left in but isolated by the tab.
  // Translators: the title of the search results page; %s is what the reader searched for.
  html += HtmlText(Tr("Search: %s"), {EscapeHtml(results.query)});
  html += "</title><style>";
  html += kStyle;
  html += kDarkStyle;
  html += "</style></head><body>\n<h1>";
  html += HtmlText(Tr("Search results"), {});
  html += "</h1>\n<p class=\"summary\">";
  const std::string quoted = "<q><bdi>" + query + "</bdi></q>";
  const std::size_t found = results.total;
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
  if (results.partial) {
    html += " ";
    html += HtmlText(Tr("The manual is larger than the search reads, so part of it was not "
                        "searched."),
                     {});
  }
  if (results.query_shortened) {
    html += " ";
    html += HtmlText(TrN("Only its first word or phrase was searched for.",
                         "Only its first %u words and phrases were searched for.", kMaxQueryTerms),
                     {std::to_string(kMaxQueryTerms)});
  }
  if (!results.hits.empty() && (results.first > 0 || results.hits.size() < results.total)) {
    html += " ";
    // Translators: which results of all those found this page lists, as in "Results 101 to 200".
    html += HtmlText(Tr("Results %u to %u are shown."),
                     {std::to_string(results.first + 1),
                      std::to_string(results.first + results.hits.size())});
  }
  html += "</p>\n";
  if (!results.hits.empty()) {
    html += "<ol class=\"results\"";
    if (results.first > 0) html += " start=\"" + std::to_string(results.first + 1) + "\"";
    html += ">\n";
    for (const SearchHit& hit : results.hits) AppendResult(html, hit, links);
    html += "</ol>\n";
  }
  AppendMore(html, results, links);
  html += "</body></html>\n";
  return html;
}

}  // namespace search
