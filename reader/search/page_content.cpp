/*
 * Rebuilds a page's body from its content regions, each trimmed, and shifts the headings to match.
 * Regions and headings both run in body order, so one index passes over the headings once for all
 * regions. Apart from heading strings moved out on the way, the page changes only after the loop.
 */
#include "reader/search/page_content.h"

#include <algorithm>
#include <string>

namespace search {

void KeepMarkedContent(PageText& page, const std::vector<ContentSpan>& regions) {
  if (regions.empty()) return;
  std::string body;
  std::size_t link_text = 0;
  std::vector<std::string> headings;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
  std::size_t heading = 0;
  const std::string& all = page.body;
  for (const ContentSpan& region : regions) {
    const std::size_t begin = all.find_first_not_of(" \n", region.begin);
    if (begin == std::string::npos || begin >= region.end) continue;
    const std::size_t end = all.find_last_not_of(" \n", region.end - 1) + 1;
    if (!body.empty()) body.push_back('\n');
    const std::size_t shift = body.size();
    body.append(all, begin, end - begin);
    link_text += region.links_end - region.links_begin;
    for (; heading < page.heading_spans.size(); ++heading) {
      auto [b, e] = page.heading_spans[heading];
      if (b >= end) break;
      if (e <= begin) continue;
      const bool cut = b < begin || e > end;
      // With "Hello" kept and a newline added, shift is 6: a heading at [20, 25) in a region
      // beginning at 20 goes to [6, 11).
      b = static_cast<std::uint32_t>(std::max<std::size_t>(b, begin) - begin + shift);
      e = static_cast<std::uint32_t>(std::min<std::size_t>(e, end) - begin + shift);
      std::string text = std::move(page.headings[heading]);
      if (cut) {
        // A heading partly outside the content: its text is the part inside.
        const std::size_t first = body.find_first_not_of('\n', b);
        if (first == std::string::npos || first >= e) continue;
        text = body.substr(first, e - first);
        std::replace(text.begin(), text.end(), '\n', ' ');
      }
      spans.emplace_back(b, e);
      headings.push_back(std::move(text));
    }
  }
  if (body.empty()) return;  // the marked content shows nothing: the page's text is all there is
  // `all` refers to page.body, so the new body can replace it only once the last region is copied.
  page.body = std::move(body);
  page.link_text = std::min(link_text, page.body.size());
  page.headings = std::move(headings);
  page.heading_spans = std::move(spans);
}

}  // namespace search
