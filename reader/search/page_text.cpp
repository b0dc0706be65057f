#include "reader/search/page_text.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <time.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>

namespace search {
namespace {

template <std::size_t N>
bool OneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// What never shows: code, style, inert templates, and what a browser shows only when it cannot
// run scripts, frames or plug-ins (it can run them, or the pane never loads them).
bool IsNeverShown(std::string_view name) {
  static constexpr std::array<std::string_view, 9> kNames{"script",   "style",    "template",
                                                          "noscript", "noembed",  "noframes",
                                                          "iframe",   "datalist", "title"};
  return OneOf(name, kNames);
}

// Elements that begin a new line of text: the browser's find does not match across them.
bool IsBlock(std::string_view name) {
  static constexpr std::array<std::string_view, 44> kNames{
      "address",    "article", "aside",  "blockquote", "body", "br",     "caption", "center",
      "dd",         "details", "dialog", "dir",        "div",  "dl",     "dt",      "fieldset",
      "figcaption", "figure",  "footer", "form",       "h1",   "h2",     "h3",      "h4",
      "h5",         "h6",      "header", "hr",         "html", "legend", "li",      "main",
      "menu",       "nav",     "ol",     "option",     "p",    "pre",    "section", "summary",
      "table",      "td",      "th",     "tr"};
  return OneOf(name, kNames) || name == "ul" || name == "tbody" || name == "thead" ||
         name == "tfoot" || name == "textarea" || name == "listing" || name == "xmp";
}

bool KeepsLineBreaks(std::string_view name) {
  return name == "pre" || name == "textarea" || name == "listing" || name == "xmp" ||
         name == "plaintext";
}

int HeadingLevel(std::string_view name) {
  if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') return name[1] - '0';
  return 0;
}

// The value of attribute `name` in a start tag's name/value list, or nullptr; a present
// attribute without a value gives "".
const char* Attribute(const xmlChar** attributes, std::string_view name) {
  if (!attributes) return nullptr;
  for (const xmlChar** a = attributes; a[0]; a += 2)
    if (reinterpret_cast<const char*>(a[0]) == name)
      return a[1] ? reinterpret_cast<const char*>(a[1]) : "";
  return nullptr;
}

// An inline style that hides the element: "display: none" or "visibility: hidden", in any case
// and spacing.
bool StyleHides(const char* style) {
  if (!style) return false;
  std::string squeezed;
  for (const char* c = style; *c; ++c)
    if (!std::isspace(static_cast<unsigned char>(*c)))
      squeezed.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*c))));
  return squeezed.find("display:none") != std::string::npos ||
         squeezed.find("visibility:hidden") != std::string::npos;
}

// Whether a role attribute's list of roles names `role` (ARIA takes the list in any case).
bool HasRole(const xmlChar** attributes, std::string_view role) {
  const char* roles = Attribute(attributes, "role");
  if (!roles) return false;
  std::string_view rest(roles);
  while (!rest.empty()) {
    const std::size_t blank = rest.find_first_of(" \t\n\r\f");
    const std::string_view token = rest.substr(0, blank);
    if (token.size() == role.size() &&
        std::equal(token.begin(), token.end(), role.begin(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
      return true;
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
  return false;
}

// Navigation: the theme's menus, sidebars and breadcrumbs, the same on every page. Left out so
// that excerpts and ranking speak of the page's own text.
bool IsNavigation(std::string_view name, const xmlChar** attributes) {
  return name == "nav" || HasRole(attributes, "navigation");
}

bool IsHidden(std::string_view name, const xmlChar** attributes) {
  if (IsNeverShown(name) || IsNavigation(name, attributes)) return true;
  if (Attribute(attributes, "hidden")) return true;
  if (name == "dialog" && !Attribute(attributes, "open")) return true;
  return StyleHides(Attribute(attributes, "style"));
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The marks documentation tools put beside a heading as a link to it ("¶" from Sphinx and MkDocs,
// "#", "§", a link or an anchor symbol).
bool IsHeaderMark(std::string_view text) {
  const auto first = text.find_first_not_of(" \n");
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(" \n") - first + 1);
  static constexpr std::array<std::string_view, 5> kMarks{"\u00b6", "#", "\u00a7", "\U0001f517",
                                                          "\u2693"};
  return OneOf(text, kMarks);
}

bool StartsWithTitleEnd(std::string_view raw) {
  constexpr std::string_view kEnd = "</title";
  return raw.size() >= kEnd.size() &&
         std::equal(kEnd.begin(), kEnd.end(), raw.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

std::chrono::nanoseconds ThreadTime() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Gathers text with blanks collapsed the way a browser shows them.
class TextSink {
 public:
  // Enough to take back what was appended since.
  struct State {
    std::size_t size;
    bool pending_space, pending_break;
  };

  explicit TextSink(std::string& out) : out_(out) {}

  void Break() { pending_break_ = true; }

  State Save() const { return {out_.size(), pending_space_, pending_break_}; }
  void Restore(const State& state) {
    out_.resize(std::min(state.size, out_.size()));
    pending_space_ = state.pending_space;
    pending_break_ = state.pending_break;
  }

  // Appends text; what is not UTF-8 (the parser passes some broken bytes on as they are)
  // becomes U+FFFD, so the text is UTF-8 whatever the page holds. Gives the bytes appended, the
  // blank or break that separates it from the text before not counted.
  std::size_t Append(std::string_view text, bool keep_line_breaks) {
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

 private:
  std::string& out_;
  bool pending_space_ = false, pending_break_ = false;
};

// Follows the parser's events: the parser closes what the page leaves open and reports every
// element's end, so a stack of open elements tells where each piece of text stands. Events, not
// a document tree: a tree of a large page costs more than the text it yields.
class PageReader {
 public:
  PageReader(PageText& page, htmlParserCtxtPtr parser, const PageSource& source,
             const PageLimits& limits)
      : page_(page),
        body_(page.body),
        title_(page.title),
        parser_(parser),
        source_(source),
        limits_(limits),
        started_(ThreadTime()) {}

  const std::optional<PageFault>& fault() const { return fault_; }

  // Whether to handle a parser event: false once reading is to stop, and then the parser is
  // stopped too (from one of its element or text events, where it allows that).
  bool Proceed() {
    if (!fault_) CheckLimits();
    if (!fault_) return true;
    if (!halted_) {
      halted_ = true;
      xmlStopParser(parser_);
    }
    return false;
  }

  // An error the parser reports (a stray end tag, say): no place to stop the parser, but a
  // place to see that it should, without waiting for its next element.
  void Error() {
    if (!fault_) CheckLimits();
  }

  void Fail(PageFault fault) {
    if (!fault_) fault_ = fault;
  }

  // The parser's next bytes; none once reading is to stop, so the parser ends with what it holds.
  int Read(char* buffer, int size) {
    if (!fault_) CheckLimits(true);
    if (fault_) return 0;
    const int got = source_(buffer, size);
    if (got < 0) Fail(PageFault::ReadFailed);
    return got < 0 ? 0 : got;
  }

  void Start(std::string_view name, const xmlChar** attributes) {
    if (in_title_) TitleStartTag(name);
    // A heading started in a heading does not nest in a browser (it ends the other): libxml2
    // nests it, but it counts for no depth.
    const bool flat =
        HeadingLevel(name) > 0 && !open_.empty() && HeadingLevel(open_.back().name) > 0;
    if (!flat && open_.size() - flat_ >= limits_.max_nesting) {
      Fail(PageFault::TooDeep);
      Proceed();
      return;
    }
    open_.push_back({name, page_.body.size()});
    Open& element = open_.back();
    element.flat = flat;
    if (flat) ++flat_;
    element.anchors_begin = page_.anchors.size();
    AddAnchor(Attribute(attributes, "id"));
    if (name == "a") AddAnchor(Attribute(attributes, "name"));
    element.anchors_end = page_.anchors.size();
    if (hidden_ > 0) {
      ++hidden_;
      element.hidden = true;
      HideAnchors(element);
      return;
    }
    if (name == "svg") ++svg_;
    if (name == "title" && svg_ == 0 && !title_done_ && !in_title_) {
      in_title_ = true;
      element.title = true;
      // The title tag's own ">" is not the text's.
      TagEndAhead();
    }
    if (IsHidden(name, attributes)) {
      hidden_ = 1;
      element.hidden = true;
      HideAnchors(element);
      return;
    }
    element.block = IsBlock(name);
    element.keeps_lines = KeepsLineBreaks(name);
    if (element.block) body_.Break();
    if (element.keeps_lines) ++line_keeping_;
    if (HeadingLevel(name) > 0) {
      // A heading inside a heading ends the outer one, as a browser's parser does: headings
      // never overlap, so their texts together are no longer than the page's.
      if (heading_ != kNone) EndHeading();
      heading_ = open_.size() - 1;
    }
    if (name == "main" || HasRole(attributes, "main")) {
      element.content = Content::Main;
      OpenRegion(main_);
    } else if (name == "article") {
      element.content = Content::Article;
      OpenRegion(article_);
    }
    if (name == "a") {
      if (Attribute(attributes, "href")) {
        element.link = true;
        ++links_;
      }
      if (!anchor_ && (heading_ != kNone || page_.body.size() == after_heading_))
        anchor_ = Anchor{open_.size() - 1, body_.Save(), page_.link_text};
    }
  }

  void End(std::string_view name) {
    if (in_title_ && name != "title" && Position() > last_) {
      // An end tag written in the title is its text; one the parser adds, at </title> or for an
      // element that has no end tag (<img>, <br>), is not, and takes no bytes of its own.
      const std::string_view raw = Raw();
      if (!StartsWithTitleEnd(raw)) TitleMarkup(raw.empty() ? "</" + std::string(name) + ">" : raw);
    }
    // An end tag closes the innermost open element of its name and all inside it; one that
    // closes nothing open is dropped.
    const auto open =
        std::find_if(open_.rbegin(), open_.rend(), [&](const Open& e) { return e.name == name; });
    if (open == open_.rend()) return;
    const std::size_t keep = static_cast<std::size_t>(open_.rend() - open) - 1;
    while (open_.size() > keep) Close();
  }

  void Text(std::string_view text) {
    if (in_title_) {
      title_.Append(text, false);
      return;
    }
    if (hidden_ > 0) return;
    // The blank that joins this text to what came before counts for neither.
    const std::size_t appended = body_.Append(text, line_keeping_ > 0);
    if (links_ > 0) page_.link_text += appended;
  }

  // Notes where the parser stands, for the next event's raw bytes.
  void Passed() {
    last_ = Position() + skip_;
    skip_ = 0;
  }

  void Finish() {
    while (!open_.empty()) Close();
    for (std::size_t i = 0; i < page_.anchors.size(); ++i)
      page_.anchors[i].text = FirstLine(anchor_spans_[i].first, anchor_spans_[i].second);
    KeepContent();
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  enum class Content { None, Main, Article };

  struct Open {
    // The parser's names live in its dictionary until the parser is freed, after the reader.
    std::string_view name;
    std::size_t start;  // where its text begins in the body
    bool hidden = false, block = false, keeps_lines = false, link = false, title = false,
         flat = false;
    Content content = Content::None;
    std::size_t anchors_begin = 0, anchors_end = 0;  // the anchors it carries
  };
  // A link that may be a heading's mark: what it added is taken back if so.
  struct Anchor {
    std::size_t element;  // its place in open_
    TextSink::State body;
    std::size_t link_text;
  };
  // Stretches of the body that the page marks as its content, outermost ones only.
  struct Region {
    std::size_t begin, end, links_begin, links_end;
  };
  struct Regions {
    std::vector<Region> spans;
    int open = 0;
  };

  void CheckLimits(bool now = false) {
    if (limits_.cancel && limits_.cancel->load(std::memory_order_relaxed)) {
      Fail(PageFault::Cancelled);
    } else if ((now || (++events_ & 255) == 0) && ThreadTime() - started_ > limits_.max_time) {
      Fail(PageFault::TooSlow);
    }
  }

  std::size_t Position() const {
    const xmlParserInputPtr input = parser_->input;
    if (!input || !input->base || !input->cur || input->cur < input->base) return 0;
    return static_cast<std::size_t>(input->consumed) +
           static_cast<std::size_t>(input->cur - input->base);
  }

  // The bytes the parser took since the last event, as they stand in its (UTF-8) buffer; empty
  // when it no longer holds them.
  std::string_view Raw() const {
    const xmlParserInputPtr input = parser_->input;
    const std::size_t now = Position();
    if (!input || !input->base || now <= last_ || last_ < input->consumed) return {};
    const auto* from = input->base + (last_ - input->consumed);
    return {reinterpret_cast<const char*>(from), now - last_};
  }

  // A start tag inside <title>: libxml2 reports it before it takes the tag's closing ">" (or
  // "/>"), which then belongs to it.
  void TitleStartTag(std::string_view name) {
    std::string tag(Raw());
    if (tag.empty()) tag = "<" + std::string(name);
    tag.append(TagEndAhead());
    title_.Append(tag, false);
  }

  // The ">" (or "/>") ahead of the parser that ends the start tag just reported: the next event's
  // raw bytes begin after it.
  std::string_view TagEndAhead() {
    const xmlParserInputPtr input = parser_->input;
    if (!input || !input->cur || !input->end) return {};
    const std::string_view ahead(
        reinterpret_cast<const char*>(input->cur),
        static_cast<std::size_t>(std::min<std::ptrdiff_t>(input->end - input->cur, 2)));
    skip_ = ahead.starts_with(">") ? 1 : ahead.starts_with("/>") ? 2 : 0;
    return ahead.substr(0, skip_);
  }

  // Markup inside <title> is text, as a browser reads it: the tag as written.
  void TitleMarkup(std::string_view fallback) {
    const std::string_view raw = Raw();
    title_.Append(raw.empty() ? fallback : raw, false);
  }

  void OpenRegion(Regions& regions) {
    if (regions.open++ == 0)
      regions.spans.push_back(
          {page_.body.size(), page_.body.size(), page_.link_text, page_.link_text});
  }

  void CloseRegion(Regions& regions) {
    if (regions.open > 0 && --regions.open == 0) {
      regions.spans.back().end = page_.body.size();
      regions.spans.back().links_end = page_.link_text;
    }
  }

  void EndHeading() {
    const Open& element = open_[heading_];
    heading_ = kNone;
    after_heading_ = page_.body.size();
    const std::size_t start = std::min(element.start, page_.body.size());
    const std::size_t first = page_.body.find_first_not_of('\n', start);
    if (first == std::string::npos || page_.body.size() > UINT32_MAX) return;
    std::string text = page_.body.substr(first);
    std::replace(text.begin(), text.end(), '\n', ' ');
    page_.headings.push_back(std::move(text));
    page_.heading_spans.emplace_back(static_cast<std::uint32_t>(start),
                                     static_cast<std::uint32_t>(page_.body.size()));
  }

  void AddAnchor(const char* id) {
    if (id == nullptr || *id == '\0') return;
    if (!page_.anchors.empty() && anchor_spans_.back().first == page_.body.size() &&
        page_.anchors.back().id == id)
      return;  // <a id="x" name="x">
    page_.anchors.push_back({id, {}});
    anchor_spans_.emplace_back(page_.body.size(), page_.body.size());
  }

  // A hidden element marks no text, not even the text after it.
  void HideAnchors(const Open& element) {
    for (std::size_t i = element.anchors_begin; i < element.anchors_end; ++i)
      anchor_spans_[i].first = std::string::npos;
  }

  // The first line of the body's text from `begin` (to `end` when the element holds text), cut
  // to a length a listing shows.
  std::string FirstLine(std::size_t begin, std::size_t end) const {
    constexpr std::size_t kLongest = 160;
    const std::string& body = page_.body;
    begin = body.find_first_not_of("\n ", std::min(begin, body.size()));
    if (begin == std::string::npos) return {};
    if (end <= begin) end = body.size();
    end = std::min({end, body.find('\n', begin), begin + kLongest});
    // Back to the start of a UTF-8 sequence, so the cut leaves no half letter.
    while (end < body.size() && end > begin &&
           (static_cast<unsigned char>(body[end]) & 0xC0) == 0x80)
      --end;
    return body.substr(begin, end - begin);
  }

  void Close() {
    const Open element = open_.back();
    open_.pop_back();
    if (element.flat) --flat_;
    for (std::size_t i = element.anchors_begin; i < element.anchors_end; ++i)
      anchor_spans_[i].second = page_.body.size();
    const std::string_view name = element.name;
    if (name == "svg" && svg_ > 0) --svg_;
    if (element.title) {
      in_title_ = false;
      title_done_ = true;
    }
    if (element.hidden) {
      --hidden_;
      return;
    }
    if (anchor_ && anchor_->element == open_.size()) {
      if (IsHeaderMark(std::string_view(page_.body).substr(anchor_->body.size))) {
        body_.Restore(anchor_->body);
        page_.link_text = anchor_->link_text;
        // A heading inside the mark goes with it.
        while (!page_.heading_spans.empty() &&
               page_.heading_spans.back().second > page_.body.size()) {
          page_.heading_spans.pop_back();
          page_.headings.pop_back();
        }
      }
      anchor_.reset();
    }
    if (element.link) --links_;
    if (element.block) body_.Break();
    if (element.keeps_lines) --line_keeping_;
    if (heading_ == open_.size()) EndHeading();
    if (element.content == Content::Main) CloseRegion(main_);
    if (element.content == Content::Article) CloseRegion(article_);
  }

  // When the page marks its content, its text is that content: the marked stretches, one line
  // apart, with the headings inside them.
  void KeepContent() {
    const std::vector<Region>& regions = !main_.spans.empty() ? main_.spans : article_.spans;
    if (regions.empty()) return;
    std::string body;
    std::size_t link_text = 0;
    std::vector<std::string> headings;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
    std::size_t heading = 0;
    const std::string& all = page_.body;
    for (const Region& region : regions) {
      const std::size_t begin = all.find_first_not_of(" \n", region.begin);
      if (begin == std::string::npos || begin >= region.end) continue;
      const std::size_t end = all.find_last_not_of(" \n", region.end - 1) + 1;
      if (!body.empty()) body.push_back('\n');
      const std::size_t shift = body.size();
      body.append(all, begin, end - begin);
      link_text += region.links_end - region.links_begin;
      for (; heading < page_.heading_spans.size(); ++heading) {
        auto [b, e] = page_.heading_spans[heading];
        if (b >= end) break;
        if (e <= begin) continue;
        const bool cut = b < begin || e > end;
        b = static_cast<std::uint32_t>(std::max<std::size_t>(b, begin) - begin + shift);
        e = static_cast<std::uint32_t>(std::min<std::size_t>(e, end) - begin + shift);
        std::string text = std::move(page_.headings[heading]);
        if (cut) {
          // A heading partly outside the content: its text is the part inside.
          const std::size_t first = body.find_first_not_of('\n', b);
          if (first == std::string::npos || first >= e) continue;
          text = body.substr(first, e - first);
          std::replace(text.begin(), text.end(), '\n', ' ');
        }
        spans.emplace_back(b, e);
        headings.push_back(std::move(text));
      }
    }
    if (body.empty()) return;  // the marked content shows nothing: the page's text is all there is
    page_.body = std::move(body);
    page_.link_text = std::min(link_text, page_.body.size());
    page_.headings = std::move(headings);
    page_.heading_spans = std::move(spans);
  }

  PageText& page_;
  TextSink body_, title_;
  htmlParserCtxtPtr parser_;
  const PageSource& source_;
  const PageLimits& limits_;
  const std::chrono::nanoseconds started_;
  std::optional<PageFault> fault_;
  bool halted_ = false;
  unsigned events_ = 0;
  std::size_t last_ = 0;  // where the parser stood after the last event
  std::size_t skip_ = 0;  // bytes past that which the last event took as its own
  std::vector<Open> open_;
  std::vector<std::pair<std::size_t, std::size_t>> anchor_spans_;  // of page_.anchors in the body
  std::size_t flat_ = 0;  // open elements that count for no depth
  int hidden_ = 0;        // open elements from the outermost hidden one in
  int line_keeping_ = 0, svg_ = 0, links_ = 0;
  bool in_title_ = false, title_done_ = false;
  std::size_t heading_ = kNone;        // the open heading's place in open_
  std::size_t after_heading_ = kNone;  // where the body stood when the last heading ended
  std::optional<Anchor> anchor_;
  Regions main_, article_;
};

PageReader& ReaderOf(void* context) {
  return *static_cast<PageReader*>(static_cast<htmlParserCtxtPtr>(context)->_private);
}

// No exception may unwind through libxml2: one that the reader raises (memory ran out) ends the
// page's reading instead.
template <typename Work>
void Guarded(void* context, Work&& work) {
  PageReader& reader = ReaderOf(context);
  try {
    work(reader);
  } catch (...) {
    reader.Fail(PageFault::Unparsable);
  }
}

extern "C" void OnStart(void* context, const xmlChar* name, const xmlChar** attributes) {
  Guarded(context, [&](PageReader& reader) {
    if (name && reader.Proceed()) reader.Start(reinterpret_cast<const char*>(name), attributes);
    reader.Passed();
  });
}

extern "C" void OnEnd(void* context, const xmlChar* name) {
  Guarded(context, [&](PageReader& reader) {
    if (name && reader.Proceed()) reader.End(reinterpret_cast<const char*>(name));
    reader.Passed();
  });
}

extern "C" void OnText(void* context, const xmlChar* text, int length) {
  Guarded(context, [&](PageReader& reader) {
    if (text && length > 0 && reader.Proceed())
      reader.Text({reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)});
    reader.Passed();
  });
}

extern "C" void OnError(void* context, xmlErrorPtr /*error*/) {
  Guarded(context, [](PageReader& reader) { reader.Error(); });
}

struct Input {
  htmlParserCtxtPtr parser;
};

extern "C" int OnRead(void* context, char* buffer, int size) {
  const auto* input = static_cast<Input*>(context);
  int got = 0;
  Guarded(input->parser, [&](PageReader& reader) { got = reader.Read(buffer, size); });
  return got;
}

struct ParserFree {
  void operator()(htmlParserCtxtPtr context) const { htmlFreeParserCtxt(context); }
};

}  // namespace

std::optional<PageText> ExtractPageText(const PageSource& source, const PageLimits& limits,
                                        PageFault* fault) {
  const auto failed = [&](PageFault why) -> std::optional<PageText> {
    if (fault) *fault = why;
    return std::nullopt;
  };
  // The parser's global tables, set up once before any thread parses.
  static std::once_flag init;
  std::call_once(init, [] { xmlInitParser(); });
  const std::unique_ptr<htmlParserCtxt, ParserFree> context(htmlNewParserCtxt());
  if (!context || !context->sax) return failed(PageFault::Unparsable);
  // Only the events this reader follows: no tree, no document. The structured error handler is
  // how the reader hears of stray end tags, which make no other event.
  htmlSAXHandler events{};
  events.startElement = OnStart;
  events.endElement = OnEnd;
  events.characters = OnText;
  events.ignorableWhitespace = OnText;
  events.cdataBlock = OnText;
  events.initialized = XML_SAX2_MAGIC;
  events.serror = OnError;
  *context->sax = events;
  htmlCtxtUseOptions(context.get(), HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                        HTML_PARSE_NONET);
  PageText page;
  PageReader reader(page, context.get(), source, limits);
  context->_private = &reader;
  // The page comes through the reader's own reads, a few kilobytes at a time: libxml2 keeps only
  // what it has not parsed yet, and the reader can stop it between any two reads.
  Input io{context.get()};
  xmlParserInputBufferPtr buffer =
      xmlParserInputBufferCreateIO(OnRead, nullptr, &io, XML_CHAR_ENCODING_NONE);
  if (!buffer) return failed(PageFault::Unparsable);
  xmlParserInputPtr input = xmlNewIOInputStream(context.get(), buffer, XML_CHAR_ENCODING_NONE);
  if (!input) {
    xmlFreeParserInputBuffer(buffer);
    return failed(PageFault::Unparsable);
  }
  if (inputPush(context.get(), input) < 0) {
    xmlFreeInputStream(input);
    return failed(PageFault::Unparsable);
  }
  // The first bytes, so that the parser sees a byte-order mark before it starts.
  xmlParserInputGrow(input, 4);
  // UTF-8 until the page names its charset or a byte shows it is not UTF-8 (then Latin-1).
  context->charset = XML_CHAR_ENCODING_UTF8;
  htmlParseDocument(context.get());
  if (reader.fault()) return failed(*reader.fault());
  reader.Finish();
  return page;
}

std::optional<PageText> ExtractPageText(std::string_view html, const PageLimits& limits,
                                        PageFault* fault) {
  if (html.empty()) return PageText{};
  return ExtractPageText(
      [&html](char* buffer, int size) {
        const std::size_t n = std::min(html.size(), static_cast<std::size_t>(size));
        std::memcpy(buffer, html.data(), n);
        html.remove_prefix(n);
        return static_cast<int>(n);
      },
      limits, fault);
}

}  // namespace search
