#include "reader/search/page_text.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>

#include "reader/search/page_anchors.h"
#include "reader/search/page_content.h"
#include "reader/search/page_elements.h"
#include "reader/search/text_sink.h"

namespace search {
namespace {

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
    AddAnchor(name, attributes, "id");
    if (name == "a") AddAnchor(name, attributes, "name");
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
    NameAnchors(page_, anchor_spans_);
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
  struct Regions {
    std::vector<ContentSpan> spans;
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

  // The start tag the parser just reported, as written: from the last "<" and its name in the
  // bytes since the last event (a comment or a doctype before it is not the tag's).
  std::string_view StartTag(std::string_view element) const {
    std::string_view raw = Raw();
    for (std::size_t at = raw.rfind('<'); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : raw.rfind('<', at - 1)) {
      const std::string_view tag = raw.substr(at + 1, element.size());
      if (std::equal(tag.begin(), tag.end(), element.begin(), element.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
          }))
        return raw.substr(at);
    }
    return raw;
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

  void AddAnchor(std::string_view element, const xmlChar** attributes, std::string_view attribute) {
    const char* id = Attribute(attributes, attribute);
    if (id == nullptr) return;
    // libxml2 ends a value at a reference to a control character ("a&#1;b" gives "a"): the page
    // has no such id, a browser's is another.
    const bool cut = ValueRefersToControl(StartTag(element), attribute);
    if (*id == '\0' && !cut) return;
    if (!page_.anchors.empty() && anchor_spans_.back().first == page_.body.size() &&
        page_.anchors.back().id == id)
      return;  // <a id="x" name="x">
    page_.anchors.push_back({id, {}, true, cut});
    anchor_spans_.emplace_back(page_.body.size(), page_.body.size());
  }

  // A hidden element marks no text, not even the text after it, and is no place to list.
  void HideAnchors(const Open& element) {
    for (std::size_t i = element.anchors_begin; i < element.anchors_end; ++i) {
      anchor_spans_[i].first = std::string::npos;
      page_.anchors[i].listed = false;
    }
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
        // A heading inside the mark goes with it; an anchor inside it marks where it stood.
        while (!page_.heading_spans.empty() &&
               page_.heading_spans.back().second > page_.body.size()) {
          page_.heading_spans.pop_back();
          page_.headings.pop_back();
        }
        for (auto& [begin, end] : anchor_spans_) {
          if (begin != std::string::npos) begin = std::min(begin, page_.body.size());
          end = std::min(end, page_.body.size());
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

  // When the page marks its content (<main> or role="main", else <article>), its text is that
  // content.
  void KeepContent() {
    KeepMarkedContent(page_, !main_.spans.empty() ? main_.spans : article_.spans);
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
  std::vector<AnchorSpan> anchor_spans_;  // of page_.anchors in the body
  std::size_t flat_ = 0;                  // open elements that count for no depth
  int hidden_ = 0;                        // open elements from the outermost hidden one in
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
