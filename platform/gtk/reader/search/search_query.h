// What the reader asks for: words that must all occur, in any order, and phrases in double
// quotes ("…" or “…”) that must occur as written, word after word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace search {

class TextFolder;

struct SearchTerm {
  std::string typed;   // as the reader wrote it
  std::string folded;  // as it is matched (see text_fold.h); never empty
  bool phrase = false;
};

struct SearchQuery {
  std::vector<SearchTerm> terms;  // each once, in the order written
  bool empty() const { return terms.empty(); }
};

// Words are split at blanks; a word the word boundaries split further ("e-mail", "os.path")
// stays one term and matches as written. Pieces with no word in them (punctuation alone) are
// dropped, and so is a term that repeats an earlier one. An unclosed quote runs to the end.
SearchQuery ParseQuery(std::string_view query, TextFolder& folder);

}  // namespace search
