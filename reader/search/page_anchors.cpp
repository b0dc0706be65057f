#include "reader/search/page_anchors.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "reader/search/page_elements.h"

namespace search {
namespace {

bool OnlyBlanks(std::string_view text) { return text.find_first_not_of(" \n") == text.npos; }

// At most `kLongestAnchorText` bytes of one line, cut where a UTF-8 character begins.
// `text` ends before the character at `end` (a continuation byte steps back to its start).
std::string_view CutAt(std::string_view text, std::size_t end) {
  if (end >= text.size()) return text;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string ShortLine(std::string_view text) {
  text = CutAt(text.substr(0, text.find('\n')), kLongestAnchorText);
  return std::string(WithoutHeaderMarks(text));
}

class Namer {
 public:
  explicit Namer(const PageText& page) : page_(page) {}

  std::string TextOf(const AnchorSpan& span) const {
    const auto [begin, end] = span;
    const std::string& body = page_.body;
    if (begin == std::string::npos || begin > body.size()) return {};
    const std::string_view own = std::string_view(body).substr(begin, std::max(end, begin) - begin);
    // The first heading that starts at or after the element's start.
    const auto& spans = page_.heading_spans;
    const auto next = std::lower_bound(spans.begin(), spans.end(), begin,
                                       [](const auto& s, std::size_t at) { return s.first < at; });
    if (!OnlyBlanks(own)) {
      if (next != spans.end() && next->first < end) return Heading(next);
      // The element's end may fall inside a character of text written after it (where a
      // header mark inside it was taken back).
      const std::size_t first = body.find_first_not_of("\n ", begin);
      return ShortLine(CutAt(std::string_view(body).substr(first), end - first));
    }
    // No text of its own: the heading right after it, else the one it stands in or under.
    if (next != spans.end() &&
        OnlyBlanks(std::string_view(body).substr(begin, next->first - begin)))
      return Heading(next);
    if (next != spans.begin()) return Heading(std::prev(next));
    return {};
  }

 private:
  using Spans = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  std::string Heading(Spans::const_iterator span) const {
    const auto i = static_cast<std::size_t>(span - page_.heading_spans.begin());
    return i < page_.headings.size() ? ShortLine(page_.headings[i]) : std::string();
  }

  const PageText& page_;
};

}  // namespace

void NameAnchors(PageText& page, const std::vector<AnchorSpan>& spans) {
  const Namer namer(page);
  for (std::size_t i = 0; i < page.anchors.size() && i < spans.size(); ++i)
    page.anchors[i].text = namer.TextOf(spans[i]);
}

}  // namespace search
