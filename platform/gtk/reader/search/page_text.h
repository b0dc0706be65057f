// The text a reader sees on a page of the manual, read with libxml2's HTML parser: the title, the
// headings, and the visible text in order, one line per block. Scripts, styles, templates,
// fallbacks for scripts and frames, and elements hidden by the `hidden` attribute or an inline
// `display: none` / `visibility: hidden` are left out. The charset is the page's own (byte-order
// mark, <meta charset>, <meta http-equiv>), UTF-8 when it names none, and Latin-1 from the first
// byte that is not UTF-8, as libxml2 reads HTML.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace search {

// An element a link can point at (its id, or an <a name>), with the text it marks: its own first
// line of text, or the first line after it when it holds none (an empty anchor before a
// heading). Topics are found by these.
struct PageAnchor {
  std::string id;
  std::string text;
};

struct PageText {
  std::string title;                  // the <title>, blanks collapsed; may be empty
  std::vector<std::string> headings;  // h1 to h6, in order
  std::string body;                   // blocks separated by '\n', blanks collapsed within
  // Where each heading stands in the body: [begin, end) byte offsets, in order.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> heading_spans;
  std::vector<PageAnchor> anchors;  // in the page's order, hidden elements' too
};

// nullopt when libxml2 cannot make a document of the bytes. An empty file is an empty page.
std::optional<PageText> ExtractPageText(std::string_view html);

}  // namespace search
