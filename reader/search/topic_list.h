// The topics the manual offers, from the search's index: every id of every page (and every
// <a name>), for a vendor's check that the topics their product opens exist, and for a bare
// "#fragment" topic, which opens the page that holds it.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "reader/search/manual_index.h"

namespace search {

// One line per id: "#id<TAB>page path<TAB>the heading or text it marks", by page path and then
// in each page's order. Ids that a line could not carry (with blanks or control characters in
// them, which HTML does not allow in an id) are left out.
void WriteTopicList(const ManualIndex& index, std::ostream& out);

// The paths of the pages that hold an element with this id, by path.
std::vector<std::string> PagesHoldingId(const ManualIndex& index, std::string_view id);

}  // namespace search
