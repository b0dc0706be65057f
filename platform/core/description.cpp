/*
 * Turns description text into a tree of TObjectDesc and back. The Lexer cuts the text into tokens,
 * and the Parser looks at one token at a time, descending one call per nested object. Both report
 * faults through Lexer::Fail, which puts the source name and line in front of the message.
 * Formatting walks the tree the other way, and Quote has to produce strings in the form ReadString
 * accepts.
 */
#include "platform/core/description.h"

#include <cctype>
#include <charconv>
#include <climits>

#include "platform/core/exceptions.h"

namespace {

// The root is at depth 0 and depth 64 is still accepted, so 65 levels can be nested.
constexpr int kMaxDepth = 64;

struct Token {
  enum Kind { End, Word, Number, String, Symbol };
  Kind kind = End;
  std::string text;
  long long number = 0;
  int line = 1;
};

// Keeps a view of the text and a reference to the source name, so both must outlive it.
class Lexer {
 public:
  Lexer(std::string_view text, const std::string& source) : s_(text), source_(source) {}

  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw EReadError(source_ + ":" + std::to_string(line) + ": " + what);
  }

  Token Next() {
    SkipSpace();
    Token t;
    // Taken after the blanks and comments, so the token carries the line it stands on.
    t.line = line_;
    // A default Token is of kind End, and further calls at the end of the text return it again.
    if (pos_ >= s_.size()) return t;
    const char c = s_[pos_];
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      t.kind = Token::Word;
      // Digits and dots may follow the first character, which makes "Picture.Data" a single word.
      while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) ||
                                  s_[pos_] == '_' || s_[pos_] == '.'))
        t.text += s_[pos_++];
      return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+') {
      t.kind = Token::Number;
      std::size_t start = pos_;
      if (c == '-' || c == '+') ++pos_;
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
      std::string digits(s_.substr(start, pos_ - start));
      // from_chars takes a leading minus but no plus. A lone "+" leaves an empty string here,
      // which from_chars rejects like a number too large for long long.
      if (digits.front() == '+') digits.erase(0, 1);
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), t.number);
      if (ec != std::errc() || end != digits.data() + digits.size() || digits == "-")
        Fail(line_, "bad number \"" + digits + "\"");
      return t;
    }
    if (c == '\'' || c == '#') {
      t.kind = Token::String;
      ReadString(t.text);
      return t;
    }
    if (std::string_view("=:[],()").find(c) != std::string_view::npos) {
      t.kind = Token::Symbol;
      t.text = std::string(1, c);
      ++pos_;
      return t;
    }
    Fail(line_, std::string("unexpected character '") + c + "'");
  }

 private:
  void SkipSpace() {
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  // 'text' with '' for a quote, and #13 style character codes, joined when adjacent.
  void ReadString(std::string& out) {
    // Blanks are not skipped between pieces: 'a'#10'b' is one string of three characters, while
    // 'a' 'b' gives two tokens.
    while (pos_ < s_.size() && (s_[pos_] == '\'' || s_[pos_] == '#')) {
      if (s_[pos_] == '#') {
        ++pos_;
        std::size_t start = pos_;
        while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        int code = 0;
        auto [end, ec] = std::from_chars(s_.data() + start, s_.data() + pos_, code);
        // Each code becomes one ASCII byte, so #200 is refused; bytes above 127 can still stand
        // directly between quotes. The digits are read greedily: a 5 after #13 must be written
        // #13'5', since #135 is a single code.
        if (start == pos_ || ec != std::errc() || code < 1 || code > 127)
          Fail(line_, "bad character code in a string");
        out += static_cast<char>(code);
        continue;
      }
      ++pos_;
      for (;;) {
        // A line break inside quotes is an error and has to be written as #10. Strings therefore
        // never span lines, and counting lines in SkipSpace is enough.
        if (pos_ >= s_.size() || s_[pos_] == '\n') Fail(line_, "unterminated string");
        // Refused as #0 is, so every string read can be written back and read again.
        if (s_[pos_] == '\0') Fail(line_, "a NUL character in a string");
        if (s_[pos_] == '\'') {
          // Two quotes in a row stand for one and the string goes on; a single one closes this
          // piece. 'it''s' gives it's.
          if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
            out += '\'';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        out += s_[pos_++];
      }
    }
  }

  std::string_view s_;
  const std::string& source_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

class Parser {
 public:
  // Reads the first token at once, so tok_ holds the next unread token from here on. A bad first
  // token already throws here.
  Parser(std::string_view text, const std::string& source) : lex_(text, source) { Advance(); }

  TObjectDesc ParseRoot() {
    TObjectDesc root = ParseObject(0);
    if (tok_.kind != Token::End) lex_.Fail(tok_.line, "text after the last \"end\"");
    return root;
  }

 private:
  void Advance() { tok_ = lex_.Next(); }

  bool IsWord(const char* w) const { return tok_.kind == Token::Word && tok_.text == w; }
  bool IsSymbol(char c) const { return tok_.kind == Token::Symbol && tok_.text[0] == c; }

  void Expect(char c) {
    if (!IsSymbol(c)) lex_.Fail(tok_.line, std::string("expected '") + c + "'");
    Advance();
  }

  std::string ExpectWord(const char* what) {
    if (tok_.kind != Token::Word) lex_.Fail(tok_.line, std::string("expected ") + what);
    // Copied before Advance replaces the token.
    std::string w = tok_.text;
    Advance();
    return w;
  }

  // Starts with tok_ on "object" and returns with it just past the matching "end". Settings and
  // child objects may be mixed in the text but go into separate lists, so their order relative to
  // each other is not kept.
  TObjectDesc ParseObject(int depth) {
    if (depth > kMaxDepth) lex_.Fail(tok_.line, "objects nested too deeply");
    if (!IsWord("object")) lex_.Fail(tok_.line, "expected \"object\"");
    TObjectDesc obj;
    obj.line = tok_.line;
    Advance();
    obj.name = ExpectWord("an object name");
    Expect(':');
    obj.className = ExpectWord("a class name");
    for (;;) {
      // "end" and "object" are tested before settings, so neither can name one. Running out of
      // text matches none of the cases and fails below.
      if (IsWord("end")) {
        Advance();
        return obj;
      }
      if (IsWord("object")) {
        obj.children.push_back(ParseObject(depth + 1));
        continue;
      }
      if (tok_.kind != Token::Word)
        lex_.Fail(tok_.line, "expected a setting, \"object\" or \"end\"");
      TPropertyDesc prop;
      prop.line = tok_.line;
      prop.name = tok_.text;
      Advance();
      Expect('=');
      prop.value = ParseValue();
      obj.properties.push_back(std::move(prop));
    }
  }

  // Leaves tok_ on the first token after the value.
  TPropertyValue ParseValue() {
    TPropertyValue v;
    switch (tok_.kind) {
      case Token::Number:
        v = TPropertyValue::Int(tok_.number);
        Advance();
        return v;
      case Token::String:
        v = TPropertyValue::Str(tok_.text);
        Advance();
        return v;
      case Token::Word: {
        std::string word = tok_.text;
        Advance();
        // "asset" is special only with a parenthesis after it; otherwise it is an ordinary
        // identifier.
        if (word == "asset" && IsSymbol('(')) {
          Advance();
          if (tok_.kind != Token::String) lex_.Fail(tok_.line, "expected the asset's file name");
          v = TPropertyValue::AssetRef(tok_.text);
          Advance();
          Expect(')');
          return v;
        }
        return TPropertyValue::Name(std::move(word));
      }
      case Token::Symbol:
        if (IsSymbol('[')) {
          Advance();
          std::vector<std::string> items;
          // Accepts an empty set and a comma before the closing bracket: [akLeft, ] holds one
          // item. Two words without a comma between them fail.
          while (!IsSymbol(']')) {
            items.push_back(ExpectWord("a set element"));
            if (IsSymbol(','))
              Advance();
            else if (!IsSymbol(']'))
              lex_.Fail(tok_.line, "expected ',' or ']'");
          }
          Advance();
          return TPropertyValue::Items(std::move(items));
        }
        break;
      case Token::End:
        break;
    }
    // Reached by the end of the text and by symbols other than an opening bracket.
    lex_.Fail(tok_.line, "expected a value");
  }

  Lexer lex_;
  Token tok_;
};

// Control characters go outside the quotes as codes and the rest inside, with quotes doubled. A
// line feed between a and b gives 'a'#10'b': the quote closes before the code and reopens after
// it. The flag open tells whether a closing quote is still owed.
std::string Quote(const std::string& s) {
  std::string out;
  bool open = false;
  for (unsigned char c : s) {
    if (c < 32) {
      if (open) out += '\'';
      open = false;
      out += '#' + std::to_string(c);
      continue;
    }
    if (!open) out += '\'';
    open = true;
    out += static_cast<char>(c);
    if (c == '\'') out += '\'';
  }
  // Empty input becomes '' so that it still reads as a string; text ending in a code needs no
  // closing quote.
  if (open || out.empty()) out += open ? "'" : "''";
  return out;
}

// Writes settings before children and indents by two spaces per level. Names and classes go out
// unquoted, so they must be valid words for the result to parse again.
void Format(const TObjectDesc& o, int depth, std::string& out) {
  const std::string pad(depth * 2, ' ');
  out += pad + "object " + o.name + ": " + o.className + "\n";
  for (const auto& p : o.properties)
    out += pad + "  " + p.name + " = " + FormatValue(p.value) + "\n";
  for (const auto& c : o.children) Format(c, depth + 1, out);
  out += pad + "end\n";
}

}  // namespace

TObjectDesc ParseDescription(std::string_view text, const std::string& sourceName) {
  return Parser(text, sourceName).ParseRoot();
}

std::string FormatValue(const TPropertyValue& v) {
  switch (v.kind) {
    case TPropertyValue::Integer:
      return std::to_string(v.integer);
    case TPropertyValue::Ident:
      return v.text;
    case TPropertyValue::String:
      return Quote(v.text);
    case TPropertyValue::Asset:
      return "asset(" + Quote(v.text) + ")";
    case TPropertyValue::Set: {
      std::string s = "[";
      for (std::size_t i = 0; i < v.items.size(); ++i) s += (i ? ", " : "") + v.items[i];
      return s + "]";
    }
  }
  return {};
}

std::string FormatDescription(const TObjectDesc& object) {
  std::string out;
  Format(object, 0, out);
  return out;
}
