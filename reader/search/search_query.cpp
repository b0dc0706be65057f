#include "reader/search/search_query.h"

#include <algorithm>

#include "reader/search/text_fold.h"

namespace search {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The length of the quotation mark at the front of `s`, or 0: the straight double quote and the
// typographic ones that keyboards and word processors put there instead.
std::size_t QuoteAt(std::string_view s) {
  if (s.starts_with('"')) return 1;
  for (const std::string_view mark : {"\u201C", "\u201D", "\u201E"})
    if (s.starts_with(mark)) return mark.size();
  return 0;
}

void AddTerm(SearchQuery& query, std::string_view typed, bool phrase, TextFolder& folder) {
  std::string folded = folder.Fold(typed);
  // A phrase of one word is that word.
  if (folded.empty()) return;
  const bool several_words = folded.find_first_of(" \n") != std::string::npos;
  // Line breaks in a pasted query are blanks like any other.
  std::replace(folded.begin(), folded.end(), '\n', ' ');
  // Against at most kMaxQueryTerms earlier terms: linear in the query's length.
  const auto same = [&](const SearchTerm& t) { return t.folded == folded; };
  if (std::any_of(query.terms.begin(), query.terms.end(), same)) return;
  if (query.terms.size() == kMaxQueryTerms) {
    query.shortened = true;
    return;
  }
  query.terms.push_back({std::string(typed), std::move(folded), phrase && several_words});
}

}  // namespace

std::string_view CapQueryLength(std::string_view query) {
  if (query.size() <= kMaxQueryBytes) return query;
  std::size_t end = kMaxQueryBytes;
  // Back over continuation bytes onto the start of the character the cut falls in.
  while (end > 0 && (static_cast<unsigned char>(query[end]) & 0xC0) == 0x80) --end;
  return query.substr(0, end);
}

SearchQuery ParseQuery(std::string_view whole, TextFolder& folder) {
  SearchQuery query;
  const std::string_view text = CapQueryLength(whole);
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
      continue;
    }
    if (const std::size_t open = QuoteAt(text.substr(i))) {
      std::size_t end = i + open, close = 0;
      while (end < text.size() && (close = QuoteAt(text.substr(end))) == 0) ++end;
      AddTerm(query, text.substr(i + open, end - i - open), true, folder);
      i = end + close;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !IsBlank(text[end]) && QuoteAt(text.substr(end)) == 0) ++end;
    AddTerm(query, text.substr(i, end - i), false, folder);
    i = end;
  }
  return query;
}

}  // namespace search
