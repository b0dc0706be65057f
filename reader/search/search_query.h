// What the reader asks for: words that must all occur, in any order, and phrases in double
// quotes ("…" or “…”) that must occur as written, word after word.
#pragma once

#include <cstddef>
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

// What one query may ask for, whoever wrote it (the reader, or a page that put a results page's
// address together): its first kMaxQueryBytes bytes, and in them the first kMaxQueryTerms words
// and phrases. Each term costs a pass over every page, so the caps keep a search's cost bounded.
inline constexpr std::size_t kMaxQueryBytes = 1000;
inline constexpr std::size_t kMaxQueryTerms = 32;

struct SearchQuery {
  std::vector<SearchTerm> terms;  // each once, in the order written
  bool shortened = false;         // terms past kMaxQueryTerms were left out
  bool empty() const { return terms.empty(); }
};

// `query` cut to at most kMaxQueryBytes bytes where a UTF-8 character ends.
std::string_view CapQueryLength(std::string_view query);

// Words are split at blanks; a word the word boundaries split further ("e-mail", "os.path")
// stays one term and matches as written. Pieces with no word in them (punctuation alone) are
// dropped, and so is a term that repeats an earlier one. An unclosed quote runs to the end. Only
// the query's capped length is read, in one pass.
SearchQuery ParseQuery(std::string_view query, TextFolder& folder);

}  // namespace search
