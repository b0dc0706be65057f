// A page of the index as matching, ranking and excerpts read it, wherever its text lies: in a
// page the index read itself (IndexedPage) or in a prebuilt index mapped from disk
// (prebuilt_index.h). It only looks at text that whoever made it keeps alive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "reader/search/page_text.h"
#include "reader/search/text_fold.h"

namespace search {

struct IndexedPage;

// An anchor as a page view gives it (PageAnchor says what each part is).
struct AnchorView {
  std::string_view id, text;
  bool listed = true;
  bool cut = false;
};

// A page's anchors: those of a page read here, or a prebuilt index's packed list (for each anchor
// a byte of flags, 1 listed and 2 cut, then its id's length, the id, its text's length and the
// text, lengths as 32-bit numbers in the machine's order). A packed list that runs past its end
// stops there.
class AnchorList {
 public:
  enum Flags : std::uint8_t { kListed = 1, kCut = 2 };

  AnchorList() = default;
  explicit AnchorList(std::span<const PageAnchor> anchors) : read_(anchors) {}
  explicit AnchorList(std::string_view packed) : packed_(packed), is_packed_(true) {}

  // Calls visit(const AnchorView&) for each anchor in the page's order.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    if (!is_packed_) {
      for (const PageAnchor& anchor : read_)
        visit(AnchorView{anchor.id, anchor.text, anchor.listed, anchor.cut});
      return;
    }
    for (std::string_view rest = packed_; !rest.empty();) {
      const auto flags = static_cast<std::uint8_t>(rest.front());
      rest.remove_prefix(1);
      AnchorView anchor{{}, {}, (flags & kListed) != 0, (flags & kCut) != 0};
      if (!TakePacked(rest, anchor.id) || !TakePacked(rest, anchor.text)) return;
      visit(anchor);
    }
  }

  // Takes one length-prefixed piece off the front of `rest`; false at the end or where the
  // length runs past it.
  static bool TakePacked(std::string_view& rest, std::string_view& piece) {
    std::uint32_t length = 0;
    if (rest.size() < sizeof length) return false;
    std::memcpy(&length, rest.data(), sizeof length);
    rest.remove_prefix(sizeof length);
    if (length > rest.size()) return false;
    piece = rest.substr(0, length);
    rest.remove_prefix(length);
    return true;
  }

 private:
  std::span<const PageAnchor> read_;
  std::string_view packed_;
  bool is_packed_ = false;
};

struct PageView {
  PageView() = default;
  PageView(const IndexedPage& page);  // NOLINT(google-explicit-constructor): a page is its view

  std::string_view path, title, body, title_folded, body_folded;
  std::span<const FoldCheckpoint> checkpoints;
  std::span<const std::pair<std::uint32_t, std::uint32_t>> heading_spans;
  bool mostly_links = false;
  AnchorList anchors;
};

}  // namespace search
