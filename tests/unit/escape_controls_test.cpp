// Outside text quoted in a message is always one line that reads as it is.
#include "platform/core/escape_controls.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
  const char* text;
  const char* shown;
};

TEST(EscapeControls, ControlsLineBreaksAndReorderingAreEscapedAndTheRestStays) {
  const EscapeCase cases[] = {
      {"", ""},
      {"guide/start.html#intro", "guide/start.html#intro"},
      // Letters of every script, and the joiners Persian and emoji need, are text.
      {"M\u00e4nual \u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645 \u4e2d\u6587",
       "M\u00e4nual \u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645 \u4e2d\u6587"},
      {"\U0001F468\u200D\U0001F469", "\U0001F468\u200D\U0001F469"},
      {"a\\x1b b", "a\\x1b b"},
      // A terminal's escape and a forged second line.
      {"../\x1b[31mRED\nmanual-viewer: forged line",
       "../\\x1b[31mRED\\x0amanual-viewer: forged line"},
      {"tab\there\rcr\x7f\x01", "tab\\x09here\\x0dcr\\x7f\\x01"},
      // C1 controls, the line and paragraph separators.
      {"next\u0085line\u2028and\u2029more\u009b", "next\\u0085line\\u2028and\\u2029more\\u009b"},
      // Bidirectional controls: marks, embeddings, overrides, isolates.
      {"file\u202Etxt.exe", "file\\u202etxt.exe"},
      {"\u200E\u200F\u061C\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069",
       "\\u200e\\u200f\\u061c\\u202a\\u202b\\u202c\\u202d\\u2066\\u2067\\u2068\\u2069"},
      // Bytes that are not UTF-8: a stray continuation, a cut sequence, an overlong form, a
      // surrogate, past U+10FFFF.
      {"a\x80z", "a\\x80z"},
      {"cut\xe2\x80", "cut\\xe2\\x80"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"\xff\xfe", "\\xff\\xfe"},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EscapeControls(c.text), c.shown);
  }
}

TEST(EscapeControls, ANulInsideTheTextIsEscapedToo) {
  EXPECT_EQ(EscapeControls(std::string_view("a\0b", 3)), "a\\x00b");
}

}  // namespace
