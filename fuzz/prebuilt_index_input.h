// A prebuilt index file under any bytes: read as the viewer maps it, once as it is and once with
// its digest made to agree (so that the fuzzer reaches past the digest into the page table and
// the texts). Whatever the bytes, the reader refuses them or gives pages whose texts and arrays
// lie inside the file, and each page can be matched for a word of its own, ranked, excerpted
// with marks inside the excerpt, and its anchors listed.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "reader/search/indexed_page.h"
#include "reader/search/prebuilt_index.h"
#include "reader/search/prebuilt_index_format.h"

namespace fuzz {

inline bool Inside(std::string_view file, std::string_view piece) {
  return piece.empty() ||
         (piece.data() >= file.data() && piece.data() + piece.size() <= file.data() + file.size());
}
template <typename T>
bool Inside(std::string_view file, std::span<const T> array) {
  return Inside(file, {reinterpret_cast<const char*>(array.data()), array.size_bytes()});
}

inline void SearchPrebuiltPages(std::string_view file) {
  std::string error;
  const std::unique_ptr<search::PrebuiltIndex> index = search::PrebuiltIndex::Parse(file, &error);
  if (!index) {
    Require(!error.empty(), "a refused index says why");
    return;
  }
  static search::TextFolder folder;
  const search::PageView* previous = nullptr;
  std::optional<search::PageMatch> previous_match;
  for (const search::PageView& page : index->Pages()) {
    for (const std::string_view piece :
         {page.path, page.title, page.body, page.title_folded, page.body_folded})
      Require(Inside(file, piece), "a page's texts lie inside the file");
    Require(Inside(file, page.checkpoints) && Inside(file, page.heading_spans),
            "a page's arrays lie inside the file");
    page.anchors.ForEach([&](const search::AnchorView& anchor) {
      Require(Inside(file, anchor.id) && Inside(file, anchor.text), "anchors lie inside the file");
    });
    // A word of the page's own body, and its last few bytes, as a reader might type them.
    const std::string_view body = page.body;
    for (const std::string_view probe : {body.substr(0, std::min<std::size_t>(body.find(' '), 40)),
                                         body.substr(body.size() > 6 ? body.size() - 6 : 0)}) {
      const search::SearchQuery query = search::ParseQuery(probe, folder);
      const std::optional<search::PageMatch> match = search::MatchPage(page, query);
      if (!match) continue;
      const search::Excerpt excerpt = search::MakeExcerpt(page, query, *match, folder);
      std::size_t at = 0;
      for (const auto& [begin, end] : excerpt.marks) {
        Require(at <= begin && begin < end && end <= excerpt.text.size(),
                "marks lie inside the excerpt, in order");
        at = end;
      }
      if (previous && previous_match)
        Require(!(search::RanksBefore(*match, page, *previous_match, *previous) &&
                  search::RanksBefore(*previous_match, *previous, *match, page)),
                "two pages never rank before each other");
      previous = &page;
      previous_match = match;
    }
  }
}

inline void RunPrebuiltIndexInput(std::span<const std::uint8_t> data) {
  // The viewer maps the file at a page's boundary: the copy is aligned as that is, at least.
  std::vector<std::uint64_t> aligned((data.size() + 7) / 8);
  if (!data.empty()) std::memcpy(aligned.data(), data.data(), data.size());
  char* bytes = reinterpret_cast<char*>(aligned.data());
  SearchPrebuiltPages({bytes, data.size()});
  // Again with the digest the table has, when there is a table to digest.
  search::prebuilt::FileHeader header{};
  if (data.size() < sizeof header) return;
  std::memcpy(&header, bytes, sizeof header);
  if (header.data_offset > data.size()) return;
  header.digest = search::prebuilt::Digest({bytes, static_cast<std::size_t>(header.data_offset)});
  std::memcpy(bytes, &header, sizeof header);
  SearchPrebuiltPages({bytes, data.size()});
}

}  // namespace fuzz
