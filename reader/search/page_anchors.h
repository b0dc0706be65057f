// The text each anchor of a page marks, as a list of the manual's places shows it: the heading
// an element holds (a <section id> by its title), else its own first line of text; an element
// with no text of its own (an empty <a name> or <span id>) takes the heading it stands before or
// under, never the text that merely follows it (a page's footer after an empty element at its
// end). Either way without the marks documentation tools put beside headings.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "reader/search/page_text.h"

namespace search {

// Where an anchor's element stands in a page's whole body: [begin, end) byte offsets; begin is
// npos for an element the reader never sees, whose anchor marks no text.
using AnchorSpan = std::pair<std::size_t, std::size_t>;

// The longest text an anchor is given, in bytes (cut at a character).
inline constexpr std::size_t kLongestAnchorText = 160;

// Sets the text of page.anchors[i] from spans[i], by page.body, page.headings and
// page.heading_spans as the reading left them (before the page's content is cut out of them).
void NameAnchors(PageText& page, const std::vector<AnchorSpan>& spans);

}  // namespace search
