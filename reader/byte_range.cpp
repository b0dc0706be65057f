#include "reader/byte_range.h"

#include <limits>
#include <optional>

namespace {

constexpr std::uint64_t kHuge = std::numeric_limits<std::uint64_t>::max();

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Decimal digits only; a number past 64 bits reads as the largest, which no file reaches.
std::optional<std::uint64_t> Number(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    value = value > (kHuge - digit) / 10 ? kHuge : value * 10 + digit;
  }
  return value;
}

struct OneRange {
  bool satisfiable = false;
  std::uint64_t first = 0, last = 0;
};

// One range ("first-last", "first-", "-suffix") against the file's size; nullopt when it
// does not parse, which makes the whole header void.
std::optional<OneRange> ParseOneRange(std::string_view text, std::uint64_t size) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view before = text.substr(0, dash);
  const std::string_view after = text.substr(dash + 1);
  if (before.empty()) {
    // The last `suffix` bytes, or the whole file when it is shorter; a suffix of 0 bytes asks for
    // nothing there is.
    const auto suffix = Number(after);
    if (!suffix) return std::nullopt;
    if (*suffix == 0) return OneRange{};
    return OneRange{true, *suffix >= size ? 0 : size - *suffix, size - 1};
  }
  const auto first = Number(before);
  if (!first) return std::nullopt;
  std::uint64_t last = kHuge;
  if (!after.empty()) {
    const auto given = Number(after);
    if (!given || *given < *first) return std::nullopt;
    last = *given;
  }
  if (*first >= size) return OneRange{};
  return OneRange{true, *first, last >= size ? size - 1 : last};
}

}  // namespace

ByteRangeAnswer AnswerByteRange(std::string_view header, std::uint64_t size) {
  const ByteRangeAnswer whole{};
  header = Trimmed(header);
  constexpr std::string_view kUnit = "bytes";
  if (size == 0 || header.size() <= kUnit.size()) return whole;
  for (std::size_t i = 0; i < kUnit.size(); ++i) {
    const char c = header[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kUnit[i]) return whole;
  }
  std::string_view rest = Trimmed(header.substr(kUnit.size()));
  if (rest.empty() || rest.front() != '=') return whole;
  rest.remove_prefix(1);

  int ranges_seen = 0;
  int satisfiable = 0;
  OneRange only;
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = Trimmed(rest.substr(0, comma));
    // Empty elements of the list are allowed and count for nothing.
    if (!item.empty()) {
      const auto range = ParseOneRange(item, size);
      if (!range) return whole;
      ++ranges_seen;
      if (range->satisfiable) {
        ++satisfiable;
        only = *range;
      }
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (ranges_seen == 0) return whole;
  if (satisfiable == 0) return {ByteRangeAnswer::Kind::Unsatisfiable, 0, 0};
  if (ranges_seen > 1) return whole;
  return {ByteRangeAnswer::Kind::Part, only.first, only.last};
}
