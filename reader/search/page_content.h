// A page's own content, when it marks it (<main> or role="main", else <article>): its text is
// then the marked stretches alone, one line apart, with the headings inside them, so that the
// theme's menus, sidebars and footers take no part in matching, ranking or excerpts.
#pragma once

#include <cstddef>
#include <vector>

#include "reader/search/page_text.h"

namespace search {

// A stretch of a page's body the page marks as its content: [begin, end) bytes of the body, and
// the link text counted before it began and when it ended.
struct ContentSpan {
  std::size_t begin, end, links_begin, links_end;
};

// Cuts the page's body, link text and headings down to the spans (outermost ones, in order); a
// heading partly outside them keeps the part inside. A page whose marked content shows no text
// keeps all its text.
void KeepMarkedContent(PageText& page, const std::vector<ContentSpan>& regions);

}  // namespace search
