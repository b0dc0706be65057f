// What leaves the pane: the names saved files are proposed under, and one launch or save dialog
// per gesture of the reader.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "reader/gesture_gate.h"
#include "reader/save_name.h"

namespace {

constexpr std::size_t kNameMax = 255;

TEST(PlainFileName, KeepsOnlyAPlainVisibleNameWithoutLeadingDots) {
  const struct {
    std::string offered, expected;
  } cases[] = {
      {"guide.pdf", "guide.pdf"},
      {"Handbuch für Leser ü.tar.gz", "Handbuch für Leser ü.tar.gz"},
      {"راهنما.pdf", "راهنما.pdf"},
      {"نیم\u200cفاصله.txt", "نیم\u200cفاصله.txt"},  // Persian's joiner stays
      {".bashrc", "bashrc"},
      {"...profile", "profile"},
      {". .hidden", "hidden"},
      {"  spaced name.txt  ", "spaced name.txt"},
      {"../../.ssh/authorized_keys", "authorized_keys"},
      {"/etc/passwd", "passwd"},
      {"C:\\Users\\x\\..\\evil.bat", "evil.bat"},
      {"folder/", ""},
      {"..", ""},
      {"", ""},
      {"line\nbreak\ttab\r.txt", "linebreaktab.txt"},
      {std::string("nul\0inside.txt", 14), "nulinside.txt"},
      {"c1\u0085\u009bcontrols", "c1controls"},
      {"photo\u202Egnp.exe", "photognp.exe"},
      {"iso\u2066late\u2069\u200E\u200F\u061C.txt", "isolate.txt"},
      {"para\u2028graph\u2029", "paragraph"},
      {"\xFF\xFEname\xC3.txt", "\uFFFD\uFFFDname\uFFFD.txt"},
      {"over\xC0\xAF\x2E\x2Elong", "over\uFFFD\uFFFD..long"},
  };
  for (const auto& c : cases) {
    const std::string got = PlainFileName(c.offered, kNameMax);
    EXPECT_EQ(got, c.expected) << "offered: " << c.offered;
    EXPECT_TRUE(g_utf8_validate(got.data(), static_cast<gssize>(got.size()), nullptr));
  }
}

TEST(PlainFileName, ShortensToTheFileSystemsBytesKeepingTheExtension) {
  const std::string a307(303, 'a');
  const struct {
    std::string offered;
    std::size_t max;
    std::string expected;
  } cases[] = {
      {a307 + ".txt", 255, std::string(251, 'a') + ".txt"},
      {std::string(300, 'b') + ".tar.gz", 255, std::string(248, 'b') + ".tar.gz"},
      {"abcdef.txt", 10, "abcdef.txt"},  // exactly fits
      // Two-byte letters are never split: 7 bytes of "ü" hold 3 of them.
      {"üüüüüüüü.pdf", 11, "üüü.pdf"},
      {"€€€€", 10, "€€€"},
      // An "extension" too long to be one is cut like the rest.
      {"report.averyveryverylongsuffixname", 12, "report.avery"},
      {"name.has space", 8, "name.has"},
      // No room for the stem beside the extension: the name is cut as a whole.
      {"abcdef.pdf", 4, "abcd"},
      // A cut that ends in a blank loses the blank.
      {"ab   cd.txt", 7, "ab.txt"},
      {"anything", 0, ""},
  };
  for (const auto& c : cases) {
    const std::string got = PlainFileName(c.offered, c.max);
    EXPECT_EQ(got, c.expected) << "offered: " << c.offered << " in " << c.max;
    EXPECT_LE(got.size(), c.max);
    EXPECT_TRUE(g_utf8_validate(got.data(), static_cast<gssize>(got.size()), nullptr));
  }
}

TEST(GestureGate, OneThingPerGestureAndNothingWithoutOrAfterIt) {
  constexpr std::int64_t kSecond = 1'000'000;
  GestureGate gate;
  EXPECT_FALSE(gate.Take(10 * kSecond)) << "no gesture yet";

  gate.Note(20 * kSecond);
  EXPECT_TRUE(gate.Take(20 * kSecond + 100'000));
  for (int flood = 0; flood < 20; ++flood) EXPECT_FALSE(gate.Take(20 * kSecond + 200'000));

  // Two presses before anything is taken give one thing, not two.
  gate.Note(30 * kSecond);
  gate.Note(30 * kSecond + 50'000);
  EXPECT_TRUE(gate.Take(30 * kSecond + 60'000));
  EXPECT_FALSE(gate.Take(30 * kSecond + 70'000));

  gate.Note(40 * kSecond);
  EXPECT_TRUE(gate.Take(40 * kSecond + GestureGate::kLifetime)) << "still good at its end";
  gate.Note(50 * kSecond);
  EXPECT_FALSE(gate.Take(50 * kSecond + GestureGate::kLifetime + 1)) << "gone stale";
  EXPECT_FALSE(gate.Take(50 * kSecond + GestureGate::kLifetime + 2));
  gate.Note(60 * kSecond);
  EXPECT_FALSE(gate.Take(59 * kSecond)) << "a time before the gesture is no use of it";
}

}  // namespace
