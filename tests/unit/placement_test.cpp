#include "platform/core/placement.h"

#include <gtest/gtest.h>

namespace {

struct DestCase {
  const char* what;
  int pw, ph, cw, ch;
  bool stretch, proportional, center;
  TRect expected;
};

void PrintTo(const DestCase& c, std::ostream* os) { *os << c.what; }

class DestRectTest : public ::testing::TestWithParam<DestCase> {};

TEST_P(DestRectTest, PlacesThePicture) {
  const DestCase& c = GetParam();
  const TRect r = PictureDestRect(c.pw, c.ph, c.cw, c.ch, c.stretch, c.proportional, c.center);
  EXPECT_EQ(r, c.expected) << c.what << ": got (" << r.Left << ", " << r.Top << ", " << r.Right
                           << ", " << r.Bottom << ")";
}

constexpr bool on = true, off = false;

// Each row: picture size, client size, Stretch, Proportional, Center, the rectangle.
const DestCase kDestCases[] = {
    // A larger picture shrinks proportionally even without Stretch; ratio 2 is exact.
    {"wide picture shrinks", 200, 100, 50, 50, off, on, off, {0, 0, 50, 25}},
    {"wide picture shrinks, centred", 200, 100, 50, 50, off, on, on, {0, 12, 50, 37}},
    {"square picture fills the height", 100, 100, 80, 60, off, on, off, {0, 0, 60, 60}},
    {"fitting picture keeps its size", 30, 20, 100, 100, off, on, off, {0, 0, 30, 20}},
    {"fitting picture keeps its size, centred", 30, 20, 100, 100, off, on, on, {35, 40, 65, 60}},
    {"stretch ignores the aspect", 30, 20, 100, 70, on, off, off, {0, 0, 100, 70}},
    {"stretch ignores the aspect, tall", 5, 500, 100, 70, on, off, on, {0, 0, 100, 70}},
    {"stretch with an empty picture fills", 0, 0, 40, 30, on, on, off, {0, 0, 40, 30}},
    {"stretch with a zero-width picture fills", 0, 10, 40, 30, on, on, on, {0, 0, 40, 30}},
    {"no picture, no stretch: empty", 0, 0, 40, 30, off, off, off, {0, 0, 0, 0}},
    {"no picture, centred: empty in the middle", 0, 0, 40, 30, off, on, on, {20, 15, 20, 15}},
    // Proportional with an empty picture that is "larger" in no direction leaves it empty.
    {"proportional, empty picture", 0, 0, 40, 30, off, on, off, {0, 0, 0, 0}},
    // Wider than the client, no scaling, centred: an excess of 5 moves by -2 (toward zero).
    {"wider picture centred cuts both sides", 45, 20, 40, 30, off, off, on, {-2, 5, 43, 25}},
    {"taller picture centred, odd excess", 10, 37, 20, 30, off, off, on, {5, -3, 15, 34}},
    {"larger both ways centred", 51, 33, 40, 30, off, off, on, {-5, -1, 46, 32}},
    // The stored ratio 10/3 rounds up, so 50 / ratio lies just below 15.
    {"ratio above 10/3 loses a pixel", 100, 30, 50, 50, off, on, off, {0, 0, 50, 14}},
    {"ratio above 10/3 loses a pixel, centred", 100, 30, 50, 50, off, on, on, {0, 18, 50, 32}},
    // The stored ratio 1/3 rounds down, so 300 * ratio lies just below 100.
    {"ratio below 1/3 loses a pixel", 100, 300, 100, 300, on, on, off, {0, 0, 99, 300}},
    {"enlarged by stretch, 1.5 is exact", 30, 20, 100, 100, on, on, off, {0, 0, 100, 66}},
    {"enlarged by stretch, centred", 30, 20, 100, 100, on, on, on, {0, 17, 100, 83}},
    // Whole results that survive: ratios stored exactly (2, 0.5, 1.25) or rounded toward them.
    {"ratio 1/2 exact", 50, 100, 100, 80, on, on, off, {0, 0, 40, 80}},
    {"ratio 5/4 exact", 125, 100, 50, 100, on, on, off, {0, 0, 50, 40}},
    // 2/3 is stored just below, so 90 * ratio is just under 60.
    {"ratio below 2/3 loses a pixel", 200, 300, 100, 90, on, on, off, {0, 0, 59, 90}},
    // 1/5 is stored just above, so 100 * ratio stays above 20 and truncates to 20.
    {"ratio above 1/5 keeps the pixel", 20, 100, 100, 100, on, on, off, {0, 0, 20, 100}},
    // 10/3 again: 70 / ratio lies just below 21.
    {"ratio above 10/3, another width", 100, 30, 70, 70, off, on, off, {0, 0, 70, 20}},
    // 7/3 is stored above; 35 / ratio = 14.999... -> 14.
    {"ratio above 7/3 loses a pixel", 70, 30, 35, 35, off, on, off, {0, 0, 35, 14}},
    // Wide picture whose height would exceed the client: falls back to the height.
    {"wide picture limited by height", 300, 200, 200, 100, on, on, off, {0, 0, 150, 100}},
    {"wide picture limited by height, centred", 300, 200, 200, 100, on, on, on, {25, 0, 175, 100}},
    // Tall picture whose width would exceed the client: falls back to the width.
    {"tall picture limited by width", 100, 200, 40, 100, on, on, off, {0, 0, 40, 80}},
    // Tall fallback with a rounded ratio: 1/3 stored below, 10 / ratio = 30.0000...01 -> 30.
    {"tall picture limited by width, 1/3", 100, 300, 10, 100, on, on, off, {0, 0, 10, 30}},
    // Larger only in height is enough to shrink without Stretch.
    {"taller than the client shrinks", 20, 200, 100, 100, off, on, off, {0, 0, 10, 100}},
};

INSTANTIATE_TEST_SUITE_P(Placement, DestRectTest, ::testing::ValuesIn(kDestCases));

TEST(PlacementArithmetic, UsesTheExtendedFormat) {
  // A tall picture stretched in proportion and centred: its width is 144 times the stored ratio
  // 5953 / 17859, just under 48 in the extended format and exactly 48 in a double. Truncated, that
  // is 47 and a left edge of 55; a double-only computation would give 48 and 54.
  const TRect dest = PictureDestRect(5953, 17859, 157, 144, true, true, true);
  EXPECT_EQ(dest, (TRect{55, 0, 102, 144}));

  // The case tells the two apart: the same steps in double alone land one pixel to the left.
  volatile double stored = 5953.0 / 17859.0;
  const double doubleWidth = 144 * stored;
  const int doubleLeft = (157 - static_cast<int>(doubleWidth)) / 2;
  EXPECT_EQ(doubleLeft, 54);
  EXPECT_NE(dest.Left, doubleLeft);
}

struct OpacityCase {
  const char* what;
  bool hasPicture, transparent;
  TRect dest;
  int width, height;
  bool opaque;
};

TEST(PictureOpacity, CoversOnlyWhenOpaqueAndFull) {
  const OpacityCase cases[] = {
      {"no picture", false, false, {0, 0, 40, 30}, 40, 30, false},
      {"full cover", true, false, {0, 0, 40, 30}, 40, 30, true},
      {"transparent picture", true, true, {0, 0, 40, 30}, 40, 30, false},
      {"gap on the right", true, false, {0, 0, 39, 30}, 40, 30, false},
      {"gap at the bottom", true, false, {0, 0, 40, 29}, 40, 30, false},
      {"gap on the left", true, false, {1, 0, 41, 30}, 40, 30, false},
      {"gap at the top", true, false, {0, 1, 40, 31}, 40, 30, false},
      {"larger on every side", true, false, {-2, -3, 43, 34}, 40, 30, true},
      {"the one-pixel-short stretch", true, false,
       PictureDestRect(100, 300, 100, 300, true, true, false), 100, 300, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PictureCoversControl(c.hasPicture, c.transparent, c.dest, c.width, c.height),
              c.opaque)
        << c.what;
}

TEST(PictureAutoSize, ResizesOnlyToANonEmptyPicture) {
  EXPECT_TRUE(ResizesToPicture(true, 100, 50));
  EXPECT_FALSE(ResizesToPicture(false, 100, 50));
  EXPECT_FALSE(ResizesToPicture(true, 0, 50));
  EXPECT_FALSE(ResizesToPicture(true, 100, 0));
  EXPECT_FALSE(ResizesToPicture(true, 0, 0));
}

TEST(PictureAutoSize, ProposalFollowsTheAlignment) {
  struct Case {
    bool designing;
    int pw, ph;
    TAlign align;
    int width, height;  // expected after a proposal of 43 x 25
  };
  const Case cases[] = {
      {false, 100, 50, alNone, 100, 50},
      {false, 100, 50, alLeft, 100, 25},
      {false, 100, 50, alRight, 100, 25},
      {false, 100, 50, alTop, 43, 50},
      {false, 100, 50, alBottom, 43, 50},
      {false, 100, 50, alClient, 43, 25},
      {false, 100, 50, alCustom, 43, 25},
      // At run time an empty picture is proposed as 0 x 0.
      {false, 0, 0, alNone, 0, 0},
      // While designing, an empty picture leaves the proposal alone...
      {true, 0, 0, alNone, 43, 25},
      {true, 100, 0, alNone, 43, 25},
      // ...but a real picture is proposed as usual.
      {true, 100, 50, alNone, 100, 50},
  };
  for (const auto& c : cases) {
    int w = 43, h = 25;
    EXPECT_TRUE(ProposePictureSize(c.designing, c.pw, c.ph, c.align, w, h));
    EXPECT_EQ(w, c.width) << c.pw << "x" << c.ph << " align " << c.align;
    EXPECT_EQ(h, c.height) << c.pw << "x" << c.ph << " align " << c.align;
  }
}

}  // namespace
