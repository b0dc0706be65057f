#include "reader/search/indexed_page.h"

#include <algorithm>

namespace search {
namespace {

// How far an excerpt reaches before and after its first match, in bytes of the page's text.
constexpr std::size_t kExcerptBefore = 70;
constexpr std::size_t kExcerptAfter = 200;

std::string FileNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Moves a byte offset back onto the start of the UTF-8 character it falls in.
std::size_t CharStart(std::string_view s, std::size_t pos) {
  pos = std::min(pos, s.size());
  while (pos > 0 && pos < s.size() && IsContinuationByte(s[pos])) --pos;
  return pos;
}

// The stretch of body text to show around [match_begin, match_end): cut at a blank where there
// is one near the cut, so that words stay whole, else (text written without spaces) at a
// character.
std::pair<std::size_t, std::size_t> ExcerptWindow(std::string_view body, std::size_t match_begin,
                                                  std::size_t match_end) {
  constexpr std::size_t kNear = 40;
  std::size_t begin = match_begin > kExcerptBefore ? match_begin - kExcerptBefore : 0;
  if (begin > 0) {
    const std::size_t blank = body.find_first_of(" \n", begin);
    begin = blank != std::string::npos && blank < match_begin && blank < begin + kNear
                ? blank + 1
                : CharStart(body, begin);
  }
  std::size_t end = std::min(body.size(), std::max(match_end, match_begin + kExcerptAfter));
  if (end < body.size()) {
    const std::size_t blank = body.find_last_of(" \n", end);
    end = blank != std::string::npos && blank >= match_end && blank + kNear > end
              ? blank
              : CharStart(body, end);
  }
  return {begin, end};
}

// The checkpoint to fold again from for folded offset `at`: the last at or before it.
FoldCheckpoint CheckpointBefore(std::span<const FoldCheckpoint> checkpoints, std::size_t at) {
  const auto after = std::upper_bound(
      checkpoints.begin(), checkpoints.end(), at,
      [](std::size_t offset, const FoldCheckpoint& c) { return offset < c.folded; });
  return after == checkpoints.begin() ? FoldCheckpoint{0, 0} : *std::prev(after);
}

// The unit of folded text that holds folded offset `at`, or nullptr.
const FoldUnit* UnitAt(const std::vector<FoldUnit>& units, std::size_t at) {
  const auto after = std::upper_bound(
      units.begin(), units.end(), at,
      [](std::size_t offset, const FoldUnit& u) { return offset < u.folded_begin; });
  if (after == units.begin()) return nullptr;
  const FoldUnit& unit = *std::prev(after);
  return at < unit.folded_end ? &unit : nullptr;
}

}  // namespace

PageView::PageView(const IndexedPage& page)
    : path(page.path),
      title(page.title),
      body(page.body),
      title_folded(page.title_folded),
      body_folded(page.body_folded),
      checkpoints(page.checkpoints),
      heading_spans(page.heading_spans),
      mostly_links(page.mostly_links),
      anchors(page.anchors) {}

std::size_t IndexedPage::AnchorsFootprint() const {
  std::size_t bytes = anchors.capacity() * sizeof(PageAnchor);
  for (const PageAnchor& anchor : anchors) bytes += anchor.id.capacity() + anchor.text.capacity();
  return bytes;
}

std::size_t IndexedPage::Footprint() const {
  return sizeof(*this) + path.capacity() + title.capacity() + body.capacity() +
         title_folded.capacity() + body_folded.capacity() +
         checkpoints.capacity() * sizeof(FoldCheckpoint) +
         heading_spans.capacity() * sizeof(heading_spans[0]) + AnchorsFootprint();
}

IndexedPage IndexPage(std::string path, PageText text, TextFolder& folder) {
  IndexedPage page;
  page.title = !text.title.empty()      ? std::move(text.title)
               : !text.headings.empty() ? text.headings.front()
                                        : FileNameOf(path);
  page.path = std::move(path);
  page.link_text = text.link_text;
  page.mostly_links = text.link_text * 2 > text.body.size();
  folder.Fold(page.title, page.title_folded);
  page.body = std::move(text.body);
  page.anchors = std::move(text.anchors);
  // The headings' places in the body, folded along with it.
  std::vector<std::uint32_t> places;
  places.reserve(text.heading_spans.size() * 2);
  for (const auto& [begin, end] : text.heading_spans) {
    places.push_back(begin);
    places.push_back(end);
  }
  if (std::is_sorted(places.begin(), places.end())) {
    folder.Fold(page.body, page.body_folded, {.checkpoints = &page.checkpoints, .places = &places});
    for (std::size_t i = 0; i + 1 < places.size(); i += 2)
      page.heading_spans.emplace_back(places[i], places[i + 1]);
  } else {
    folder.Fold(page.body, page.body_folded, {.checkpoints = &page.checkpoints});
  }
  for (std::string* s :
       {&page.path, &page.title, &page.body, &page.title_folded, &page.body_folded})
    s->shrink_to_fit();
  page.checkpoints.shrink_to_fit();
  page.heading_spans.shrink_to_fit();
  page.anchors.shrink_to_fit();
  return page;
}

IndexedPage IndexAnchors(std::string path, PageText text) {
  IndexedPage page;
  page.depth = PageDepth::Anchors;
  page.path = std::move(path);
  page.path.shrink_to_fit();
  page.anchors = std::move(text.anchors);
  page.anchors.shrink_to_fit();
  return page;
}

std::optional<PageMatch> MatchPage(const PageView& page, const SearchQuery& query) {
  if (query.empty()) return std::nullopt;
  PageMatch match;
  for (const SearchTerm& term : query.terms) {
    // One pass over the term's matches in the body: how many, the first, and whether one of
    // them stands in a heading (the spans are in order, as the matches are).
    std::size_t count = 0, first = std::string::npos;
    bool in_heading = false;
    auto span = page.heading_spans.begin();
    ForEachMatch(page.body_folded, term.folded, [&](std::size_t at) {
      if (count++ == 0) first = at;
      while (span != page.heading_spans.end() && span->second <= at) ++span;
      if (span != page.heading_spans.end() && span->first <= at) in_heading = true;
    });
    const bool in_title = !FindMatches(page.title_folded, term.folded, 1).empty();
    if (count == 0 && !in_title) return std::nullopt;
    match.terms_in_title += in_title ? 1 : 0;
    match.terms_in_headings += in_heading ? 1 : 0;
    match.occurrences += count;
    if (first < match.first_in_body) {
      match.first_in_body = first;
      match.first_length = term.folded.size();
    }
  }
  return match;
}

bool RanksBefore(const PageMatch& a, const PageView& page_a, const PageMatch& b,
                 const PageView& page_b) {
  if (page_a.mostly_links != page_b.mostly_links) return page_b.mostly_links;
  if (a.terms_in_title != b.terms_in_title) return a.terms_in_title > b.terms_in_title;
  if (a.terms_in_headings != b.terms_in_headings) return a.terms_in_headings > b.terms_in_headings;
  if (a.occurrences != b.occurrences) return a.occurrences > b.occurrences;
  return page_a.path < page_b.path;
}

Excerpt MakeExcerpt(const PageView& page, const SearchQuery& query, const PageMatch& match,
                    TextFolder& folder) {
  Excerpt excerpt;
  const std::string_view body = page.body;
  // A page found by its title alone shows its opening, cut where a word ends as any excerpt is.
  auto [begin, end] = ExcerptWindow(body, 0, 0);
  std::vector<std::pair<std::size_t, std::size_t>> marks;  // in body
  if (match.first_in_body != std::string::npos) {
    // Fold again from the checkpoint before the match to a little past the excerpt's end, noting
    // where each piece came from, and find the matches in that stretch. Folded text is mostly as
    // long as the page's, but not always (decomposed Hangul, collapsed punctuation), so the
    // stretch grows until it covers the excerpt.
    const FoldCheckpoint from = CheckpointBefore(page.checkpoints, match.first_in_body);
    std::string folded;
    std::vector<FoldUnit> units;
    const std::size_t first = match.first_in_body - from.folded;
    const std::size_t last = first + match.first_length - 1;
    // The stretch may end inside a word: only its last word folds differently then, and it lies
    // past the excerpt.
    for (std::size_t reach = last + kExcerptAfter + 64;; reach *= 2) {
      const std::size_t to = CharStart(body, std::min(body.size(), from.source + reach));
      folded.clear();
      units.clear();
      units.reserve(to - from.source + 1);
      folder.Fold(body.substr(from.source, to - from.source), folded, {.units = &units});
      if (to == body.size()) break;
      const FoldUnit* last_unit = UnitAt(units, last);
      if (last_unit && units.back().source_end >= last_unit->source_end + kExcerptAfter + 32) break;
    }
    const FoldUnit* first_begin = UnitAt(units, first);
    const FoldUnit* first_end = UnitAt(units, first + match.first_length - 1);
    if (first_begin && first_end) {
      const std::size_t source_begin = from.source + first_begin->source_begin;
      const std::size_t source_end = from.source + first_end->source_end;
      excerpt.first_match = std::string(body.substr(source_begin, source_end - source_begin));
      std::tie(begin, end) = ExcerptWindow(body, source_begin, source_end);
      for (const SearchTerm& term : query.terms)
        for (const std::size_t at : FindMatches(folded, term.folded)) {
          const FoldUnit* u_begin = UnitAt(units, at);
          const FoldUnit* u_end = UnitAt(units, at + term.folded.size() - 1);
          if (!u_begin || !u_end) continue;
          const std::size_t b = from.source + u_begin->source_begin;
          const std::size_t e = from.source + u_end->source_end;
          if (b >= begin && e <= end && b < e) marks.emplace_back(b, e);
        }
    }
  }
  // Overlapping marks (one term inside another) become one.
  std::sort(marks.begin(), marks.end());
  for (const auto& [b, e] : marks) {
    if (!excerpt.marks.empty() && b <= excerpt.marks.back().second + begin)
      excerpt.marks.back().second = std::max(excerpt.marks.back().second, e - begin);
    else
      excerpt.marks.emplace_back(b - begin, e - begin);
  }
  excerpt.text = std::string(body.substr(begin, end - begin));
  std::replace(excerpt.text.begin(), excerpt.text.end(), '\n', ' ');
  excerpt.cut_before = begin > 0;
  excerpt.cut_after = end < body.size();
  std::replace(excerpt.first_match.begin(), excerpt.first_match.end(), '\n', ' ');
  return excerpt;
}

}  // namespace search
