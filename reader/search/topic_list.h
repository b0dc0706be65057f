// The topics the manual offers, from the search's index. A bare "#fragment" topic opens the page
// that holds the id, whichever element it is on; the list of topics (--list-topics, a vendor's
// check that the topics their product opens exist) names the manual's places, not its template.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "reader/search/manual_index.h"

namespace search {

// The longest id a list names, in bytes; a longer one is left out rather than cut to another.
inline constexpr std::size_t kLongestListedId = 256;

// What a list left out because a line could not carry it as it is.
struct TopicListSummary {
  std::size_t places = 0;     // lines written
  std::size_t odd_ids = 0;    // ids with blanks or control characters in them, or too long
  std::size_t odd_pages = 0;  // pages whose path holds a control character
};

// One line per place: "#id<TAB>page path<TAB>the heading or text it marks", by page path and then
// in each page's order. Left out: ids inside what the reader never sees (scripts, styles,
// templates, navigation, hidden elements), ids found on more than half of the manual's pages (the
// template's, when it has more than two), and what no line can carry as it is (see
// TopicListSummary). Bidirectional controls are written escaped (\u202e), control characters in a
// text as blanks, so every place is one line that reads as it is.
// `listed`, when given, says which pages (by path) the list is of: the others are left out and
// count for nothing.
using PageFilter = std::function<bool(const std::string& path)>;
TopicListSummary WriteTopicList(const ManualIndex& index, std::ostream& out,
                                const PageFilter& listed = {});

// The lines on standard error that tell what a list left out (in the reader's language, each
// beginning with `program`), or "" when it left out nothing but the template and the hidden.
std::string TopicListNote(const TopicListSummary& summary, bool partial,
                          const std::string& program);

// The paths of the pages that hold an element with this id, hidden or not, by path.
std::vector<std::string> PagesHoldingId(const ManualIndex& index, std::string_view id);

// `text` with its bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
// U+2069) written as \u202e: a line shows in the order it is written.
std::string EscapeBidiControls(std::string_view text);

}  // namespace search
