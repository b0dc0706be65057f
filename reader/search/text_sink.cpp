/*
 * Blanks and breaks are only remembered as flags, and a separator is written when the next visible
 * byte arrives, so neither end of the text gets one. The flags outlast each call, which joins
 * pieces appended separately.
 */
#include "reader/search/text_sink.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace search {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

}  // namespace

void TextSink::Restore(const State& state) {
  // The smaller size keeps resize from padding with zero bytes when the text is already shorter.
  out_.resize(std::min(state.size, out_.size()));
  pending_space_ = state.pending_space;
  pending_break_ = state.pending_break;
}

std::size_t TextSink::Append(std::string_view text, bool keep_line_breaks) {
  const std::size_t size_before = out_.size();
  std::size_t separators = 0;
  const char* s = text.data();
  const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  for (int32_t i = 0; i < length;) {
    const char c = s[i];
    if (IsBlank(c)) {
      if (keep_line_breaks && c == '\n')
        pending_break_ = true;
      else
        pending_space_ = true;
      ++i;
      continue;
    }
    if (!out_.empty() && (pending_break_ || pending_space_)) {
      out_.push_back(pending_break_ ? '\n' : ' ');
      // Only a separator that is this call's first byte is left out of the count: " a b" after "x"
      // writes four bytes and gives 3.
      if (out_.size() == size_before + 1) separators = 1;
    }
    pending_break_ = pending_space_ = false;
    if (static_cast<unsigned char>(c) < 0x80) {
      out_.push_back(c);
      ++i;
      continue;
    }
    const int32_t start = i;
    UChar32 code = 0;
    U8_NEXT(s, i, length, code);
    if (code < 0)
      out_ += "\uFFFD";
    else
      out_.append(s + start, static_cast<std::size_t>(i - start));
  }
  return out_.size() - size_before - separators;
}

}  // namespace search
