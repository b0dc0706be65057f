// Text gathered the way a browser shows it: runs of blanks collapsed into one, a line break where
// a block begins or ends, and bytes that are not UTF-8 made U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace search {

class TextSink {
 public:
  // Enough to take back what was appended since.
  struct State {
    std::size_t size;
    bool pending_space, pending_break;
  };

  explicit TextSink(std::string& out) : out_(out) {}

  // The next text starts a new line.
  void Break() { pending_break_ = true; }

  State Save() const { return {out_.size(), pending_space_, pending_break_}; }
  void Restore(const State& state);

  // Appends text; what is not UTF-8 (the parser passes some broken bytes on as they are)
  // becomes U+FFFD, so the text is UTF-8 whatever the page holds. Gives the bytes appended, the
  // blank or break that separates it from the text before not counted.
  std::size_t Append(std::string_view text, bool keep_line_breaks);

 private:
  std::string& out_;
  bool pending_space_ = false, pending_break_ = false;
};

}  // namespace search
