// Text folded for matching as readers expect: words found by ICU's word boundaries, case folded,
// compatibility-normalised and with accents removed, so that "Über", "uber" and "ÜBER" are one
// word. Everything between two words becomes one space, or one line break where the gap crosses a
// block of the page, so a phrase never matches across blocks (nor does the browser's find).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace search {

// Where a stretch of folded text came from in the text it was folded from.
struct FoldUnit {
  std::size_t source_begin, source_end;
  std::size_t folded_begin, folded_end;
};

// A place where folding can start again and give the same folded text from there on: the start
// of a word that follows a gap.
struct FoldCheckpoint {
  std::uint32_t source;  // text beyond 2 GiB is never folded (see Fold)
  std::uint32_t folded;
};

// Folds text; holds an ICU word-break iterator, so one per thread.
class TextFolder {
 public:
  TextFolder();
  ~TextFolder();
  TextFolder(const TextFolder&) = delete;
  TextFolder& operator=(const TextFolder&) = delete;

  // Appends the folded form of `text` (UTF-8) to `out`, with no gap at either end.
  void Fold(std::string_view text, std::string& out) { Fold(text, out, {}); }

  struct Notes {
    std::vector<FoldUnit>* units = nullptr;  // every unit in order, offsets into text and out
    std::vector<FoldCheckpoint>* checkpoints = nullptr;  // one about every `spacing` bytes of out
    std::size_t spacing = 512;
    // Offsets into text, in order, each replaced by the offset into out where the first word at
    // or after it begins (before the gap that leads to it).
    std::vector<std::uint32_t>* places = nullptr;
  };
  void Fold(std::string_view text, std::string& out, const Notes& notes);

  std::string Fold(std::string_view text) {
    std::string out;
    Fold(text, out);
    return out;
  }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Whether a match may begin at byte `pos` of folded text: at the start of a word, after a
// character inside a word that is no letter or digit ("path" in "os.path"), or anywhere in text
// of a script written without spaces between words (Chinese, Japanese, Thai and their kin).
bool IsMatchStart(std::string_view folded, std::size_t pos);

// Whether a match may end before byte `pos`: not before a mark that belongs to its last letter
// (a Japanese sound mark, an accent a script keeps).
bool IsMatchEnd(std::string_view folded, std::size_t pos);

// Every place `term` (folded, not empty) occurs in `folded` where a match may begin, in order.
// `limit` stops the search after that many.
std::vector<std::size_t> FindMatches(std::string_view folded, std::string_view term,
                                     std::size_t limit = static_cast<std::size_t>(-1));

// Calls `found(offset)` for every place FindMatches would find, in order.
template <typename Found>
void ForEachMatch(std::string_view folded, std::string_view term, Found&& found) {
  if (term.empty()) return;
  for (std::size_t pos = folded.find(term); pos != std::string_view::npos;
       pos = folded.find(term, pos + 1))
    if (IsMatchStart(folded, pos) && IsMatchEnd(folded, pos + term.size())) found(pos);
}

}  // namespace search
