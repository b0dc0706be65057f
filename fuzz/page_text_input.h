// A page of the manual under any bytes: its text read by the HTML parser, folded into the index
// and searched for a word of its own. Whatever the bytes, the text is UTF-8 with blanks
// collapsed, the headings lie inside it and are no longer than it together, each anchor's text is
// one short line, and the excerpt's marks lie inside the excerpt.
#pragma once

#include <unicode/utf8.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "reader/search/indexed_page.h"
#include "reader/search/page_anchors.h"
#include "reader/search/page_text.h"

namespace fuzz {

inline bool IsUtf8(std::string_view s) {
  for (int32_t i = 0, n = static_cast<int32_t>(s.size()); i < n;) {
    UChar32 c = 0;
    U8_NEXT(s.data(), i, n, c);
    if (c < 0) return false;
  }
  return true;
}

inline void RunPageTextInput(std::span<const std::uint8_t> data) {
  const std::string_view html(reinterpret_cast<const char*>(data.data()), data.size());
  std::optional<search::PageText> text = search::ExtractPageText(html);
  if (!text) return;
  const std::string& body = text->body;
  Require(IsUtf8(body) && IsUtf8(text->title), "the text is UTF-8");
  Require(body.find("\n\n") == std::string::npos && body.find("  ") == std::string::npos,
          "blanks are collapsed");
  Require(body.empty() || (body.front() != '\n' && body.back() != '\n' && body.front() != ' ' &&
                           body.back() != ' '),
          "the text has no blank at either end");
  for (const auto& [begin, end] : text->heading_spans)
    Require(begin <= end && end <= body.size(), "a heading lies inside the text");
  Require(text->headings.size() == text->heading_spans.size(), "each heading has its place");
  std::size_t heading_bytes = 0;
  for (const std::string& heading : text->headings) heading_bytes += heading.size();
  Require(heading_bytes <= body.size(), "the headings together are no longer than the text");
  Require(text->link_text <= body.size(), "link text is text");
  for (const search::PageAnchor& anchor : text->anchors)
    Require(IsUtf8(anchor.text) && anchor.text.find('\n') == std::string::npos &&
                anchor.text.size() <= search::kLongestAnchorText &&
                (anchor.listed || anchor.text.empty()),
            "an anchor's text is one short line of UTF-8, none for one the reader never sees");

  static search::TextFolder folder;
  const search::IndexedPage page = search::IndexPage("fuzz.html", std::move(*text), folder);
  // Search for a word of the page's own: the first one of its text, and its last few bytes.
  for (const std::string_view probe :
       {std::string_view(page.body).substr(0, page.body.find(' ')),
        std::string_view(page.body).substr(page.body.size() > 6 ? page.body.size() - 6 : 0)}) {
    const search::SearchQuery query = search::ParseQuery(probe, folder);
    const auto match = search::MatchPage(page, query);
    if (!match) continue;
    const search::Excerpt excerpt = search::MakeExcerpt(page, query, *match, folder);
    Require(IsUtf8(excerpt.text), "the excerpt is UTF-8");
    std::size_t at = 0;
    for (const auto& [begin, end] : excerpt.marks) {
      Require(at <= begin && begin < end && end <= excerpt.text.size(),
              "marks lie inside the excerpt, in order");
      at = end;
    }
  }
}

}  // namespace fuzz
