// The find bar's plain rules: how the text typed is matched and what the bar says about it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most matches a search highlights and counts; a page with more says so instead of a number.
inline constexpr unsigned kMaxFindMatches = 1000;

// Whether a search for `text` (UTF-8) tells capitals from small letters: only when the text holds
// a capital (or title-case) letter, so "manual" finds "Manual" and "Manual" finds only "Manual".
bool FindMatchesCase(std::string_view text);

// What the bar shows: "3 of 12" for the third of twelve matches, "Not found" for none. `index` is
// 1-based, 0 while the selected match's place is not yet known; a `count` above kMaxFindMatches
// stands for "more than that".
std::string FindStatusText(unsigned index, unsigned count);

// What the bar shows on the results page of a search of every page: "4 pages", and "2 of 4
// pages" once the reader has moved to the second result (`index`, 1-based; 0 for none yet).
std::string ResultsStatusText(unsigned index, std::size_t count);
