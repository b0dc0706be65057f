/*
 * Walks the index page by page, either to write the ids that fit a line as tab-separated text or
 * to gather the pages that hold a given id; both keep the order ForEachPage gives.
 */
#include "reader/search/topic_list.h"

#include <algorithm>

namespace search {
namespace {

// The cast keeps UTF-8 letters: where char is signed, bytes beyond ASCII are negative and would
// count as controls.
bool FitsALine(std::string_view text) {
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

}  // namespace

void WriteTopicList(const ManualIndex& index, std::ostream& out) {
  index.ForEachPage([&](const IndexedPage& page) {
    // A tab or line break in the path would split the line, so such a page is left out whole;
    // blanks may stay.
    if (std::any_of(page.path.begin(), page.path.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
      return;
    for (const PageAnchor& anchor : page.anchors) {
      if (!FitsALine(anchor.id)) continue;
      std::string text = anchor.text;
      std::replace_if(
          text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; },
          ' ');
      out << '#' << anchor.id << '\t' << page.path << '\t' << text << '\n';
    }
  });
}

std::vector<std::string> PagesHoldingId(const ManualIndex& index, std::string_view id) {
  std::vector<std::string> paths;
  index.ForEachPage([&](const IndexedPage& page) {
    // A page that repeats the id is still listed once.
    if (std::any_of(page.anchors.begin(), page.anchors.end(),
                    [&](const PageAnchor& anchor) { return anchor.id == id; }))
      paths.push_back(page.path);
  });
  return paths;
}

}  // namespace search
