#include "platform/gtk/reader/search/page_text.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdint>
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

bool IsHidden(std::string_view name, const xmlChar** attributes) {
  if (IsNeverShown(name)) return true;
  if (Attribute(attributes, "hidden")) return true;
  if (name == "dialog" && !Attribute(attributes, "open")) return true;
  return StyleHides(Attribute(attributes, "style"));
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Gathers text with blanks collapsed the way a browser shows them.
class TextSink {
 public:
  explicit TextSink(std::string& out) : out_(out) {}

  void Break() { pending_break_ = true; }

  // Appends text; what is not UTF-8 (the parser passes some broken bytes on as they are)
  // becomes U+FFFD, so the text is UTF-8 whatever the page holds.
  void Append(std::string_view text, bool keep_line_breaks) {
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
      if (!out_.empty()) {
        if (pending_break_)
          out_.push_back('\n');
        else if (pending_space_)
          out_.push_back(' ');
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
  explicit PageReader(PageText& page) : page_(page), body_(page.body), title_(page.title) {}

  void Start(std::string_view name, const xmlChar** attributes) {
    open_.push_back({name, page_.body.size()});
    Open& element = open_.back();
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
    if (name == "title" && svg_ == 0 && !title_done_) in_title_ = true;
    if (IsHidden(name, attributes)) {
      hidden_ = 1;
      element.hidden = true;
      HideAnchors(element);
      return;
    }
    element.block = IsBlock(name);
    element.keeps_lines = KeepsLineBreaks(name);
    element.heading = HeadingLevel(name) > 0;
    if (element.block) body_.Break();
    if (element.keeps_lines) ++line_keeping_;
  }

  void End(std::string_view name) {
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
    if (hidden_ == 0) body_.Append(text, line_keeping_ > 0);
  }

  void Finish() {
    while (!open_.empty()) Close();
    for (std::size_t i = 0; i < page_.anchors.size(); ++i)
      page_.anchors[i].text = FirstLine(anchor_spans_[i].first, anchor_spans_[i].second);
  }

 private:
  struct Open {
    // The parser's names live in its dictionary until the parser is freed, after the reader.
    std::string_view name;
    std::size_t start;  // where its text begins in the body
    bool hidden = false, block = false, keeps_lines = false, heading = false;
    std::size_t anchors_begin = 0, anchors_end = 0;  // the anchors it carries
  };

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
    for (std::size_t i = element.anchors_begin; i < element.anchors_end; ++i)
      anchor_spans_[i].second = page_.body.size();
    const std::string_view name = element.name;
    if (name == "svg" && svg_ > 0) --svg_;
    if (name == "title" && in_title_) {
      in_title_ = false;
      title_done_ = true;
    }
    if (element.hidden) {
      --hidden_;
      return;
    }
    if (element.block) body_.Break();
    if (element.keeps_lines) --line_keeping_;
    if (element.heading) {
      std::string text = page_.body.substr(std::min(element.start, page_.body.size()));
      const auto first = text.find_first_not_of('\n');
      if (first != std::string::npos && page_.body.size() <= UINT32_MAX) {
        text.erase(0, first);
        std::replace(text.begin(), text.end(), '\n', ' ');
        page_.headings.push_back(std::move(text));
        page_.heading_spans.emplace_back(static_cast<std::uint32_t>(element.start),
                                         static_cast<std::uint32_t>(page_.body.size()));
      }
    }
  }

  PageText& page_;
  TextSink body_, title_;
  std::vector<Open> open_;
  std::vector<std::pair<std::size_t, std::size_t>> anchor_spans_;  // of page_.anchors in the body
  int hidden_ = 0;  // open elements from the outermost hidden one in
  int line_keeping_ = 0, svg_ = 0;
  bool in_title_ = false, title_done_ = false;
};

PageReader& ReaderOf(void* context) {
  return *static_cast<PageReader*>(static_cast<htmlParserCtxtPtr>(context)->_private);
}

extern "C" void OnStart(void* context, const xmlChar* name, const xmlChar** attributes) {
  if (name) ReaderOf(context).Start(reinterpret_cast<const char*>(name), attributes);
}

extern "C" void OnEnd(void* context, const xmlChar* name) {
  if (name) ReaderOf(context).End(reinterpret_cast<const char*>(name));
}

extern "C" void OnText(void* context, const xmlChar* text, int length) {
  if (text && length > 0)
    ReaderOf(context).Text({reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)});
}

struct ParserFree {
  void operator()(htmlParserCtxtPtr context) const { htmlFreeParserCtxt(context); }
};

}  // namespace

std::optional<PageText> ExtractPageText(std::string_view html) {
  PageText page;
  if (html.empty()) return page;
  if (html.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  // The parser's global tables, set up once before any thread parses.
  static std::once_flag init;
  std::call_once(init, [] { xmlInitParser(); });
  const std::unique_ptr<htmlParserCtxt, ParserFree> context(
      htmlCreateMemoryParserCtxt(html.data(), static_cast<int>(html.size())));
  if (!context || !context->sax) return std::nullopt;
  // Only the events this reader follows: no tree, no document.
  htmlSAXHandler events{};
  events.startElement = OnStart;
  events.endElement = OnEnd;
  events.characters = OnText;
  events.ignorableWhitespace = OnText;
  events.cdataBlock = OnText;
  *context->sax = events;
  PageReader reader(page);
  context->_private = &reader;
  // UTF-8 until the page names its charset or a byte shows it is not UTF-8 (then Latin-1).
  context->charset = XML_CHAR_ENCODING_UTF8;
  htmlCtxtUseOptions(context.get(), HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                        HTML_PARSE_NONET);
  htmlParseDocument(context.get());
  reader.Finish();
  return page;
}

}  // namespace search
