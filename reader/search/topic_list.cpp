#include "reader/search/topic_list.h"

#include <algorithm>

namespace search {
namespace {

bool FitsALine(std::string_view text) {
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

}  // namespace

void WriteTopicList(const ManualIndex& index, std::ostream& out) {
  index.ForEachPage([&](const PageView& page) {
    if (std::any_of(page.path.begin(), page.path.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
      return;
    page.anchors.ForEach([&](std::string_view id, std::string_view anchor_text) {
      if (!FitsALine(id)) return;
      std::string text(anchor_text);
      std::replace_if(
          text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; },
          ' ');
      out << '#' << id << '\t' << page.path << '\t' << text << '\n';
    });
  });
}

std::vector<std::string> PagesHoldingId(const ManualIndex& index, std::string_view id) {
  std::vector<std::string> paths;
  index.ForEachPage([&](const PageView& page) {
    bool holds = false;
    page.anchors.ForEach(
        [&](std::string_view own, std::string_view) { holds = holds || own == id; });
    if (holds) paths.emplace_back(page.path);
  });
  return paths;
}

}  // namespace search
