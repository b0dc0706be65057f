// The text a reader sees on a page of the manual, read with libxml2's HTML parser: the title, the
// headings, and the visible text in order, one line per block. Scripts, styles, templates,
// fallbacks for scripts and frames, navigation (<nav>, role="navigation"), the header-link marks
// documentation tools put beside headings, and elements hidden by the `hidden` attribute,
// aria-hidden="true" or an inline `display: none` / `visibility: hidden` are left out
// (page_elements.h holds these rules). When the page marks its content (<main> or role="main",
// else <article>), the text is that content alone (page_content.h). The charset is the
// page's own (byte-order mark, <meta charset>, <meta http-equiv>), UTF-8 when it names none, and
// Latin-1 from the first byte that is not UTF-8, as libxml2 reads HTML.
//
// The page is read as a stream, a few kilobytes at a time, so reading holds about as much memory
// as the text it yields; a page nested deeper than a browser builds, or one that keeps the parser
// busy too long, is given up, and a reader that is told to stop stops at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace search {

// An element a link can point at (its id, or an <a name>), with the text it marks (the heading
// it holds or belongs to, else its own first line: page_anchors.h). Topics are found by these,
// every one of them; a list of the manual's places leaves out those the reader never sees.
struct PageAnchor {
  std::string id;
  std::string text;
  // False inside what never shows or is hidden (scripts, styles, templates, navigation, hidden
  // elements): a topic still finds it, a list of places leaves it out.
  bool listed = true;
  // The parser cut the id at a reference to a control character ("a&#1;b" read as "a"): no topic
  // names it, and a list of places counts it among the ids it cannot show.
  bool cut = false;
};

struct PageText {
  std::string title;                  // the <title> as the pane shows it, blanks collapsed
  std::vector<std::string> headings;  // h1 to h6, in order
  std::string body;                   // blocks separated by '\n', blanks collapsed within
  // Where each heading stands in the body: [begin, end) byte offsets, in order.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> heading_spans;
  std::size_t link_text = 0;        // bytes of the body that are the text of links
  std::vector<PageAnchor> anchors;  // in the page's order, hidden elements' too
};

// Elements open at once beyond which a page is given up: WebKit builds no deeper tree either, so
// no page the pane shows as written needs more. It also bounds the parser's search of its open
// elements at each end tag, which is what makes stray end tags slow.
inline constexpr std::size_t kMaxPageNesting = 512;
// The processor time one page may take to read (a large manual's biggest pages take a few
// hundredths of a second).
inline constexpr std::chrono::milliseconds kMaxPageTime{4000};

struct PageLimits {
  std::size_t max_nesting = kMaxPageNesting;
  std::chrono::nanoseconds max_time = kMaxPageTime;  // of the reading thread's processor time
  const std::atomic<bool>* cancel = nullptr;         // when set, reading stops at once
};

// Why a page yielded no text.
enum class PageFault {
  Unparsable,  // libxml2 could not make a document of the bytes
  ReadFailed,  // the source failed
  TooDeep,     // past the nesting limit
  TooSlow,     // past the time limit
  Cancelled,
};

// Gives the parser the page's next bytes: how many it put into `buffer` (at most `size`), 0 at
// the end, -1 when reading failed.
using PageSource = std::function<int(char* buffer, int size)>;

// nullopt, with the reason in `fault` when it is given, when the page yields no text. An empty
// page is an empty text.
std::optional<PageText> ExtractPageText(const PageSource& source, const PageLimits& limits = {},
                                        PageFault* fault = nullptr);
std::optional<PageText> ExtractPageText(std::string_view html, const PageLimits& limits = {},
                                        PageFault* fault = nullptr);

}  // namespace search
