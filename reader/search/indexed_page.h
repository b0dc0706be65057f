// One page of the manual as the index holds it, and how a query matches it: which terms stand in
// its title and headings, how often they occur, and an excerpt around the first match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "reader/search/page_text.h"
#include "reader/search/page_view.h"
#include "reader/search/search_query.h"
#include "reader/search/text_fold.h"

namespace search {

// What the index holds of a page: its anchors alone (what a topic needs), or everything a search
// needs as well.
enum class PageDepth : std::uint8_t { Anchors, Full };

struct IndexedPage {
  PageDepth depth = PageDepth::Full;  // Anchors: path and anchors only, the rest empty
  std::string path;                   // within the manual's folder, '/' between folders
  std::string title;                  // its <title>, else its first heading, else its file name
  std::string body;                   // the visible text, one line per block
  std::string title_folded, body_folded;
  std::vector<FoldCheckpoint> checkpoints;  // of body_folded, to map it back onto body
  // Where the headings stand in body_folded: [begin, end), in order.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> heading_spans;
  std::size_t link_text = 0;  // bytes of body that are the text of links
  // More than half of its text is the text of links: an index, a table of contents, a list of
  // search results. Such pages rank below pages of prose.
  bool mostly_links = false;
  std::vector<PageAnchor> anchors;  // the ids a link or a topic can name, in the page's order

  // The memory the page holds, for the index's accounting.
  std::size_t Footprint() const;
  std::size_t AnchorsFootprint() const;
};

IndexedPage IndexPage(std::string path, PageText text, TextFolder& folder);
// The page's path and anchors alone.
IndexedPage IndexAnchors(std::string path, PageText text);

// How well a page matches: the index ranks by these, in this order.
struct PageMatch {
  int terms_in_title = 0;
  int terms_in_headings = 0;
  std::size_t occurrences = 0;                    // in the body, all terms together
  std::size_t first_in_body = std::string::npos;  // folded offset of the first match
  std::size_t first_length = 0;                   // its folded length
};

// nullopt unless every term occurs in the title or the body.
std::optional<PageMatch> MatchPage(const PageView& page, const SearchQuery& query);

// True when `a` ranks before `b`: pages of prose before those that are mostly links, then by the
// terms in the title, the terms in headings, and how often the terms occur.
bool RanksBefore(const PageMatch& a, const PageView& page_a, const PageMatch& b,
                 const PageView& page_b);

// A short stretch of the body around the first match, with every match in it marked.
struct Excerpt {
  std::string text;                                        // blocks joined by blanks
  std::vector<std::pair<std::size_t, std::size_t>> marks;  // [begin, end) byte ranges in text
  bool cut_before = false, cut_after = false;              // text goes on beyond either end
  std::string first_match;                                 // the first match as the page writes it
};

Excerpt MakeExcerpt(const PageView& page, const SearchQuery& query, const PageMatch& match,
                    TextFolder& folder);

}  // namespace search
