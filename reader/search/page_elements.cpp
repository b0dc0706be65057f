/*
 * Answers questions about one element or one piece of text, keeping no state between calls.
 * Element names are compared exactly, in lower case, while attribute values such as roles are
 * compared in any case. The visibility test combines the name lists, the navigation test and the
 * attribute look-up, whereas the test for control references scans the tag as written, because the
 * parsed value has already lost what it looks for. The two header mark functions share one table
 * of marks.
 */
#include "reader/search/page_elements.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace search {
namespace {

// N must equal the number of names listed: with too few, the array ends in empty names, which
// would match an empty `name`.
template <std::size_t N>
bool OneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Only `text` is lowered, so `lower` must be given in lower case already.
bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// An inline style that hides the element: "display: none" or "visibility: hidden", in any case
// and spacing.
bool StyleHides(const char* style) {
  if (!style) return false;
  std::string squeezed;
  for (const char* c = style; *c; ++c)
    if (!std::isspace(static_cast<unsigned char>(*c)))
      squeezed.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*c))));
  // With blanks gone and letters lowered, "Display : None" becomes "display:none", so one search
  // covers each spelling, wherever it stands among other declarations.
  return squeezed.find("display:none") != std::string::npos ||
         squeezed.find("visibility:hidden") != std::string::npos;
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \n") - first + 1);
}

// These are UTF-8 strings of one to four bytes, so cutting a mark takes off mark.size() bytes, not
// one.
constexpr std::array<std::string_view, 5> kMarks{"\u00b6", "#", "\u00a7", "\U0001f517", "\u2693"};

}  // namespace

// A title is in the list to keep it out of the body; the page reader begins collecting it before
// it asks whether the element is hidden.
bool IsNeverShown(std::string_view name) {
  static constexpr std::array<std::string_view, 9> kNames{"script",   "style",    "template",
                                                          "noscript", "noembed",  "noframes",
                                                          "iframe",   "datalist", "title"};
  return OneOf(name, kNames);
}

// br and hr hold no text but are listed because they part the text around them: the reader breaks
// the line at both the start and the end of a block.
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

const char* Attribute(const xmlChar** attributes, std::string_view name) {
  if (!attributes) return nullptr;
  // Names and values alternate and a null name ends the list, hence the step of two. The first
  // attribute of that name wins.
  for (const xmlChar** a = attributes; a[0]; a += 2)
    if (reinterpret_cast<const char*>(a[0]) == name)
      return a[1] ? reinterpret_cast<const char*>(a[1]) : "";
  return nullptr;
}

bool HasRole(const xmlChar** attributes, std::string_view role) {
  const char* roles = Attribute(attributes, "role");
  if (!roles) return false;
  std::string_view rest(roles);
  while (!rest.empty()) {
    const std::size_t blank = rest.find_first_of(" \t\n\r\f");
    // For "doc-toc Navigation" the first round compares "doc-toc" and drops 8 bytes, the second
    // compares the rest. Two blanks in a row give an empty role, which matches no real one.
    if (EqualsIgnoringCase(rest.substr(0, blank), role)) return true;
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
  return false;
}

bool IsNavigation(std::string_view name, const xmlChar** attributes) {
  return name == "nav" || HasRole(attributes, "navigation");
}

bool IsHidden(std::string_view name, const xmlChar** attributes) {
  if (IsNeverShown(name) || IsNavigation(name, attributes)) return true;
  // hidden="until-found" shows what the browser's find finds, so the search may find it too.
  if (const char* hidden = Attribute(attributes, "hidden"))
    if (!EqualsIgnoringCase(hidden, "until-found")) return true;
  if (const char* aria = Attribute(attributes, "aria-hidden"))
    if (EqualsIgnoringCase(Trimmed(aria), "true")) return true;
  // Attribute gives "" for a bare `open`, not null, so a dialog with the attribute counts as open
  // whatever its value.
  if (name == "dialog" && !Attribute(attributes, "open")) return true;
  return StyleHides(Attribute(attributes, "style"));
}

bool ValueRefersToControl(std::string_view tag, std::string_view name) {
  if (tag.find("&#") == std::string_view::npos) return false;
  const auto is_space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
  };
  // The attributes as written: name, blanks, "=", blanks, a quoted or bare value.
  std::size_t at = tag.find_first_of(" \t\n\r\f/");
  // Each round takes one attribute and moves `at` forward, or returns. In <a id="a&#1;b"> the
  // value found is a&#1;b, its reference gives code 1, and the answer is true.
  while (at < tag.size()) {
    while (at < tag.size() && (is_space(tag[at]) || tag[at] == '/')) ++at;
    const std::size_t name_begin = at;
    while (at < tag.size() && !is_space(tag[at]) && tag[at] != '=' && tag[at] != '>') ++at;
    const std::string_view attribute = tag.substr(name_begin, at - name_begin);
    while (at < tag.size() && is_space(tag[at])) ++at;
    if (at >= tag.size() || tag[at] != '=') {
      if (at < tag.size() && tag[at] == '>') return false;
      // Blanks and slashes are already skipped and ">" is handled above, so an empty name here
      // means the tag's bytes have run out.
      if (attribute.empty()) return false;
      continue;
    }
    ++at;
    while (at < tag.size() && is_space(tag[at])) ++at;
    std::size_t value_begin = at, value_end = 0;
    if (at < tag.size() && (tag[at] == '"' || tag[at] == '\'')) {
      value_begin = at + 1;
      // A quote that is never closed makes the value run to the end of the tag; `at` then lies
      // past the end and the loop stops.
      value_end = std::min(tag.find(tag[at], value_begin), tag.size());
      at = value_end + 1;
    } else {
      while (at < tag.size() && !is_space(tag[at]) && tag[at] != '>') ++at;
      value_end = at;
    }
    // References in other attributes do not count, and the first attribute with this name settles
    // the answer.
    if (!EqualsIgnoringCase(attribute, name)) continue;
    const std::string_view value = tag.substr(value_begin, value_end - value_begin);
    for (std::size_t ref = value.find("&#"); ref != std::string_view::npos;
         ref = value.find("&#", ref + 2)) {
      std::size_t digit = ref + 2;
      const bool hex = digit < value.size() && (value[digit] == 'x' || value[digit] == 'X');
      if (hex) ++digit;
      unsigned long code = 0;
      bool any = false;
      // Stopping once the code passes 0x10FFFF keeps a long run of digits from overflowing; a code
      // that large is no control character anyway.
      for (; digit < value.size() && code <= 0x10FFFF; ++digit) {
        const char c = value[digit];
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : hex && std::isxdigit(static_cast<unsigned char>(c))
                          ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                          : -1;
        if (d < 0) break;
        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(d);
        any = true;
      }
      // Without `any`, a reference with no digits, such as "&#;", would leave code at 0 and pass
      // for a control character. "&#x1F;" gives 1 * 16 + 15 = 31 and counts, "&#x20;" gives 32 and
      // does not.
      if (any && (code < 0x20 || (code >= 0x7F && code <= 0x9F))) return true;
    }
    return false;
  }
  return false;
}

// The whole text must be a single mark: two together do not count, and neither does a link that
// added no text.
bool IsHeaderMark(std::string_view text) {
  text = Trimmed(text);
  return !text.empty() && OneOf(text, kMarks);
}

std::string_view WithoutHeaderMarks(std::string_view text) {
  // Passes repeat because one cut can bare another mark: "Title¶ #" loses "#" in the first pass
  // and "¶" in the second. The last pass cuts nothing, so the result is left trimmed.
  for (bool cut = true; cut;) {
    cut = false;
    text = Trimmed(text);
    for (const std::string_view mark : kMarks) {
      // "#" is a mark only apart from the words ("C#" and "#include" keep it); the others are
      // written right beside them ("Title¶").
      const bool apart = mark == "#";
      // The text must be longer than the mark, so a text that is only a mark stays whole and the
      // byte beside the mark exists.
      if (text.size() > mark.size() && text.ends_with(mark) &&
          (!apart || text[text.size() - mark.size() - 1] == ' ')) {
        text.remove_suffix(mark.size());
        cut = true;
      }
      if (text.size() > mark.size() && text.starts_with(mark) &&
          (!apart || text[mark.size()] == ' ')) {
        text.remove_prefix(mark.size());
        cut = true;
      }
    }
  }
  return text;
}

}  // namespace search
