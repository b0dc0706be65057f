/*
 * Turns the index's anchors into a tab-separated list of topics, and looks up which pages hold an
 * id. The list takes two passes over the same pages: the first counts how many pages hold each id,
 * the second writes a line for each anchor that passes the filters. Ids and paths that would break
 * a line are counted in the summary, from which the note for the reader is then worded.
 */
#include "reader/search/topic_list.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <unordered_map>

#include "platform/core/translate.h"

namespace search {
namespace {

// A control character of C0, DEL, or C1 (U+0080 to U+009F, C2 80 to C2 9F in UTF-8).
bool HoldsControl(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // C2 also leads printable characters, so the second byte decides: C2 85 is a control, C2 A0 is
    // not.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      return true;
  }
  return false;
}

bool FitsALine(const AnchorView& anchor) {
  return !anchor.cut && !anchor.id.empty() && anchor.id.size() <= kLongestListedId &&
         !HoldsControl(anchor.id) && anchor.id.find(' ') == std::string::npos;
}

// A text as one line: control characters become blanks.
std::string OneLine(std::string_view text) {
  // Escaping comes first; its output is plain ASCII, which the loop below leaves alone.
  std::string line = EscapeBidiControls(text);
  for (std::size_t i = 0; i < line.size(); ++i) {
    auto& c = line[i];
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      c = ' ';
    } else if (static_cast<unsigned char>(c) == 0xC2 && i + 1 < line.size() &&
               static_cast<unsigned char>(line[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(line[i + 1]) <= 0x9F) {
      // Two bytes become one blank, so the line shrinks and the loop must read its size afresh.
      line.replace(i, 2, " ");
    }
  }
  return line;
}

}  // namespace

std::string EscapeBidiControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The controls' UTF-8: D8 9C; E2 80 8E-8F; E2 80 AA-AE; E2 81 A6-A9.
    unsigned code = 0;
    std::size_t length = 0;
    if (c == 0xD8 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x9C) {
      code = 0x061C;
      length = 2;
    } else if (c == 0xE2 && i + 2 < text.size()) {
      const auto b = static_cast<unsigned char>(text[i + 1]);
      const auto d = static_cast<unsigned char>(text[i + 2]);
      if ((b == 0x80 && (d == 0x8E || d == 0x8F || (d >= 0xAA && d <= 0xAE))) ||
          (b == 0x81 && d >= 0xA6 && d <= 0xA9)) {
        // Joins the low six bits of both trailing bytes: E2 80 AE gives 202E, E2 81 A6 gives 2000
        // + 40 + 26 = 2066.
        code = 0x2000u + ((b - 0x80u) << 6) + (d - 0x80u);
        length = 3;
      }
    }
    if (length == 0) {
      out.push_back(text[i]);
      continue;
    }
    // Six characters and the terminator fit, as every code here has four hex digits.
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
    out += escaped;
    // The loop's own step takes the last byte of the sequence.
    i += length - 1;
  }
  return out;
}

TopicListSummary WriteTopicList(const ManualIndex& index, std::ostream& out,
                                const PageFilter& listed) {
  // How many pages hold each id the list could name: the template's are on most of them.
  std::size_t pages = 0;
  // The keys are views, not copies, so the ids they point to must stay in place until the second
  // pass ends.
  std::unordered_map<std::string_view, std::size_t> pages_holding;
  index.ForEachView([&](const PageView& page) {
    if (listed && !listed(std::string(page.path))) return;
    ++pages;
    // A set, so that an id repeated within a page counts that page once.
    std::set<std::string_view> own;
    page.anchors.ForEach([&](const AnchorView& anchor) {
      if (anchor.listed && FitsALine(anchor)) own.insert(anchor.id);
    });
    for (const std::string_view id : own) ++pages_holding[id];
  });
  const auto templates = [&](std::string_view id) {
    if (pages <= 2) return false;
    const auto found = pages_holding.find(id);
    // Strictly more than half: of four pages, an id on two stays (4 > 4 fails) and one on three
    // goes (6 > 4).
    return found != pages_holding.end() && found->second * 2 > pages;
  };
  TopicListSummary summary;
  index.ForEachView([&](const PageView& page) {
    if (listed && !listed(std::string(page.path))) return;
    // Such a page still counted in the first pass; here it adds one to the summary, whatever ids
    // it holds.
    if (HoldsControl(page.path)) {
      ++summary.odd_pages;
      return;
    }
    const std::string path = EscapeBidiControls(page.path);
    page.anchors.ForEach([&](const AnchorView& anchor) {
      if (!anchor.listed) return;
      if (!FitsALine(anchor)) {
        ++summary.odd_ids;
        return;
      }
      if (templates(anchor.id)) return;
      out << '#' << EscapeBidiControls(anchor.id) << '\t' << path << '\t' << OneLine(anchor.text)
          << '\n';
      ++summary.places;
    });
  });
  return summary;
}

std::string TopicListNote(const TopicListSummary& summary, bool partial,
                          const std::string& program) {
  std::string note;
  if (const std::size_t odd = summary.odd_ids + summary.odd_pages; odd > 0)
    note += FormatText(TrN("%s: %u id or page path is not listed: it holds a blank or a control "
                           "character, or is longer than 256 bytes\n",
                           "%s: %u ids or page paths are not listed: they hold blanks or control "
                           "characters, or are longer than 256 bytes\n",
                           odd),
                       {program, std::to_string(odd)});
  if (partial)
    note += FormatText(
        Tr("%s: the manual is larger than the index reads, so only part of its pages are "
           "listed\n"),
        {program});
  return note;
}

std::vector<std::string> PagesHoldingId(const ManualIndex& index, std::string_view id) {
  std::vector<std::string> paths;
  index.ForEachView([&](const PageView& page) {
    bool holds = false;
    // A cut id is only part of the real one, so it never counts as a match.
    page.anchors.ForEach(
        [&](const AnchorView& anchor) { holds = holds || (!anchor.cut && anchor.id == id); });
    if (holds) paths.emplace_back(page.path);
  });
  return paths;
}

}  // namespace search
