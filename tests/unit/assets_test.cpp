// The committed skin pictures and application icon, read back with a parser of their own here
// rather than the code that wrote them, so a fault in the writer cannot hide itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The source folder comes from the build, so the tests find the assets from whatever directory
// they are run in.
const fs::path kAssets = fs::path(MV_SOURCE_DIR) / "assets";

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file unchanged. One that cannot be opened throws, which GoogleTest reports as a
// failure of the running test.
Bytes read_bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path.string());
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A little-endian number of one to four bytes, taken from its highest byte down: 2B 00 read with
// size 2 gives 0, then 0x2B, which is 43. Reading past the end throws, so a cut-off file fails the
// test instead of yielding stray values.
std::uint32_t le(const Bytes& b, std::size_t at, int size) {
  if (at + size > b.size()) throw std::runtime_error("truncated file");
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | b[at + i];
  return v;
}
// PNG numbers are big-endian. The bytes are widened to unsigned before the shift, since a byte of
// 0x80 or more moved up by 24 would reach the sign bit of an int.
std::uint32_t be32(const Bytes& b, std::size_t at) {
  if (at + 4 > b.size()) throw std::runtime_error("truncated file");
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
         std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Channels are ints, so that the tests may subtract and add margins without wrapping at 255. `sum`
// serves as the measure of lightness, from 0 to 765.
struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
  int sum() const { return r + g + b; }
};

// GoogleTest finds this by its name and argument type, and failed comparisons then show the
// colour's numbers.
void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The fields the tests need, decoded one by one and not laid over the file's bytes, so padding and
// the host's byte order play no part.
struct InfoHeader {
  std::uint32_t size;
  std::int32_t width;
  std::int32_t height;  // positive for bottom-up rows
  std::uint16_t planes;
  std::uint16_t bits;
  std::uint32_t compression;
  std::uint32_t colours_used;
};

// `at` is where the header itself starts: 14 in a .bmp, after the file header, and the image's own
// offset in an icon. The bytes from 20 to 31, the image size and resolution, are passed over.
InfoHeader read_info_header(const Bytes& b, std::size_t at) {
  return {le(b, at, 4),
          static_cast<std::int32_t>(le(b, at + 4, 4)),
          static_cast<std::int32_t>(le(b, at + 8, 4)),
          static_cast<std::uint16_t>(le(b, at + 12, 2)),
          static_cast<std::uint16_t>(le(b, at + 14, 2)),
          le(b, at + 16, 4),
          le(b, at + 32, 4)};
}

// Bytes in a stored row, which is padded to a multiple of four. The integer division does the
// rounding: 43 pixels of 8 bits are 344 bits, (344 + 31) / 32 is 11, and 11 * 4 is 44 bytes.
std::size_t stride(int width, int bits) {
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
}

// An 8-bit palette .bmp as the window description embeds it.
struct PaletteBitmap {
  InfoHeader header{};
  std::vector<Rgb> palette;
  Bytes file;
  std::size_t pixel_offset = 0;

  int width() const { return header.width; }
  int height() const { return std::abs(header.height); }
  // (0, 0) is the top left, whatever order the rows are stored in.
  Rgb at(int x, int y) const {
    // In a bottom-up picture of 25 rows, y = 0 is stored row 24.
    const int stored_row = header.height > 0 ? height() - 1 - y : y;
    // One byte a pixel, so this holds for 8-bit pictures only. `file.at` throws beyond the file,
    // but an x past the width would land in the padding or the next row, so callers keep x within
    // the picture.
    const std::size_t index =
        file.at(pixel_offset + static_cast<std::size_t>(stored_row) * stride(width(), 8) + x);
    if (index >= palette.size()) throw std::runtime_error("index beyond the palette");
    return palette[index];
  }
};

// Checks the structure while reading and throws on the first fault, so a test that gets a bitmap
// back can rely on its palette and pixel offset.
PaletteBitmap read_bmp(const std::string& name) {
  PaletteBitmap bmp;
  bmp.file = read_bytes(kAssets / name);
  const Bytes& b = bmp.file;
  // 54 bytes are the file header of 14 and the info header of 40.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') throw std::runtime_error("not a bitmap");
  if (le(b, 2, 4) != b.size()) throw std::runtime_error("file size field is wrong");
  bmp.pixel_offset = le(b, 10, 4);
  bmp.header = read_info_header(b, 14);
  // Zero colours used means the full palette for the depth, 256 at 8 bits. Deeper pictures get no
  // palette here, and `at` then throws for each pixel.
  if (bmp.header.bits <= 8) {
    const std::uint32_t entries =
        bmp.header.colours_used ? bmp.header.colours_used : 1u << bmp.header.bits;
    for (std::uint32_t i = 0; i < entries; ++i) {
      const std::size_t at = 14 + bmp.header.size + 4 * i;
      // Entries are stored blue, green, red and a spare byte, hence the reversed offsets.
      bmp.palette.push_back({static_cast<int>(le(b, at + 2, 1)), static_cast<int>(le(b, at + 1, 1)),
                             static_cast<int>(le(b, at, 1))});
    }
    // With 94 entries and a header of 40 the pixels must start at 14 + 40 + 376 = 430.
    if (bmp.pixel_offset != 14 + bmp.header.size + 4 * entries) {
      throw std::runtime_error("pixels do not follow the palette");
    }
  }
  return bmp;
}

// The caption gradient's rows, top to bottom, as the middle piece carries them.
std::vector<Rgb> gradient_rows(const PaletteBitmap& middle) {
  // The tests index these rows by fixed numbers up to 24, so another height has to stop here.
  // Column 0 may stand for a whole row because the middle piece's own test checks that every
  // column equals it.
  if (middle.height() != 25) throw std::runtime_error("the gradient has 25 rows");
  std::vector<Rgb> rows;
  rows.reserve(25);
  for (int y = 0; y < middle.height(); ++y) rows.push_back(middle.at(0, y));
  return rows;
}

struct PictureCase {
  const char* file;
  int width;
  int height;
  std::uint32_t palette_entries;
};

// Used twice: for the format checks and for the list of files the maker must reproduce. A picture
// added here is covered by both.
constexpr PictureCase kPictures[] = {
    {"caption_right.bmp", 43, 25, 94},  {"close_glyph.bmp", 18, 20, 256},
    {"close_mask.bmp", 18, 20, 256},    {"close_pressed.bmp", 18, 20, 249},
    {"caption_middle.bmp", 40, 25, 71}, {"caption_left.bmp", 40, 25, 256},
    {"banner_right.bmp", 165, 36, 255}, {"banner_left.bmp", 490, 36, 256},
};

TEST(SkinPictures, AreUncompressedBottomUpPaletteBitmapsOfTheirStoredSizes) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.file);
    const PaletteBitmap bmp = read_bmp(c.file);
    EXPECT_EQ(bmp.header.size, 40u);  // BITMAPINFOHEADER
    EXPECT_EQ(bmp.width(), c.width);
    // Compared through the header, because `height()` drops the sign that tells top-down rows from
    // bottom-up ones.
    EXPECT_EQ(bmp.header.height, c.height) << "a positive height: rows stored bottom-up";
    EXPECT_EQ(bmp.header.planes, 1);
    EXPECT_EQ(bmp.header.bits, 8);
    EXPECT_EQ(bmp.header.compression, 0u);  // BI_RGB
    EXPECT_EQ(bmp.header.colours_used, c.palette_entries);
    // Nothing may follow the pixels: caption_right.bmp has 430 + 44 * 25 = 1530 bytes.
    EXPECT_EQ(bmp.file.size(), bmp.pixel_offset + stride(c.width, 8) * c.height);
    const std::set<std::tuple<int, int, int>> distinct = [&] {
      std::set<std::tuple<int, int, int>> s;
      for (const Rgb& e : bmp.palette) s.insert({e.r, e.g, e.b});
      return s;
    }();
    // The set drops repeats, so equal sizes mean that no colour is listed twice.
    EXPECT_EQ(distinct.size(), bmp.palette.size()) << "palette entries repeat";
    for (int y = 0; y < bmp.height(); ++y) {
      // `at` throws for an index beyond the palette, so reading every pixel proves that all of
      // them name a colour.
      for (int x = 0; x < bmp.width(); ++x) ASSERT_NO_THROW(bmp.at(x, y)) << x << ", " << y;
    }
  }
}

TEST(SkinPictures, MiddlePieceCarriesTheCaptionGradientRowByRow) {
  const PaletteBitmap middle = read_bmp("caption_middle.bmp");
  for (int y = 0; y < middle.height(); ++y) {
    // Column 0 is the reference. ASSERT stops at the first stray pixel, where EXPECT could report
    // up to 975 of them.
    for (int x = 1; x < middle.width(); ++x) {
      ASSERT_EQ(middle.at(x, y), middle.at(0, y)) << "row " << y << " column " << x;
    }
  }
  const std::vector<Rgb> rows = gradient_rows(middle);

  // Rows with an exact colour. The others are held only by the looser checks below, so a change to
  // the gradient may need both altered.
  const std::pair<int, Rgb> stated[] = {
      {0, {127, 166, 238}}, {1, {134, 174, 250}}, {2, {133, 173, 252}}, {3, {116, 151, 230}},
      {4, {102, 134, 202}}, {12, {88, 112, 177}}, {13, {85, 107, 172}}, {18, {71, 84, 151}},
      {21, {63, 71, 141}},  {22, {57, 66, 131}},  {23, {34, 39, 75}},   {24, {0, 0, 0}},
  };
  for (const auto& [row, colour] : stated) EXPECT_EQ(rows[row], colour) << "row " << row;

  for (int row = 5; row <= 8; ++row) {
    EXPECT_NEAR(rows[row].r, 94, 2) << "row " << row;
    EXPECT_NEAR(rows[row].g, 123, 2) << "row " << row;
    EXPECT_NEAR(rows[row].b, 183, 2) << "row " << row;
  }
  // From row 4 down to row 18 the bar only darkens.
  for (int row = 5; row <= 18; ++row) {
    // Each channel by itself, since a sum could hide one that rises while the others fall. Equal
    // neighbours pass, as the nearly flat rows 5 to 8 may need.
    EXPECT_LE(rows[row].r, rows[row - 1].r) << "row " << row;
    EXPECT_LE(rows[row].g, rows[row - 1].g) << "row " << row;
    EXPECT_LE(rows[row].b, rows[row - 1].b) << "row " << row;
  }
  // Rows 1 and 2 are the lightest; rows 19 and 20 a faint band lighter than both neighbours.
  for (int row = 0; row < 25; ++row) {
    if (row != 1 && row != 2) {
      // Measured against the darker of the two. Both sum to 558 by the colours stated above, and
      // row 0 comes to 531.
      EXPECT_LT(rows[row].sum(), std::min(rows[1].sum(), rows[2].sum())) << "row " << row;
    }
  }
  for (int row : {19, 20}) {
    EXPECT_GT(rows[row].sum(), rows[18].sum()) << "row " << row;
    EXPECT_GT(rows[row].sum(), rows[21].sum()) << "row " << row;
    // Row 18 sums to 306, so a row of the band must lie between 307 and 326.
    EXPECT_LE(rows[row].sum() - rows[18].sum(), 20) << "row " << row;
  }
}

TEST(SkinPictures, RightPieceIsTheGradientWithAShadedEdgeBelowALightTopRow) {
  const std::vector<Rgb> rows = gradient_rows(read_bmp("caption_middle.bmp"));
  const PaletteBitmap right = read_bmp("caption_right.bmp");
  for (int y = 0; y < right.height(); ++y) {
    // The last two columns are the shaded edge and are checked separately below.
    for (int x = 0; x < right.width() - 2; ++x) {
      ASSERT_EQ(right.at(x, y), rows[y]) << "row " << y << " column " << x;
    }
  }
  for (int x = right.width() - 2; x < right.width(); ++x) EXPECT_EQ(right.at(x, 0), rows[0]);
  // Row 0 keeps the plain gradient colour, and the last row is left out because the gradient is
  // black there and nothing could be darker.
  for (int y = 1; y < right.height() - 1; ++y) {
    const Rgb inner = right.at(right.width() - 2, y), outer = right.at(right.width() - 1, y);
    EXPECT_LT(inner.sum(), rows[y].sum()) << "row " << y;
    EXPECT_LT(outer.sum(), inner.sum()) << "row " << y;
  }
}

TEST(SkinPictures, CloseGlyphsSitOnGradientRowsThreeToTwentyTwo) {
  const std::vector<Rgb> rows = gradient_rows(read_bmp("caption_middle.bmp"));
  const PaletteBitmap glyph = read_bmp("close_glyph.bmp");
  const PaletteBitmap pressed = read_bmp("close_pressed.bmp");
  // Whole files are compared, headers and palettes included, not only the pixels.
  EXPECT_TRUE(read_bmp("close_mask.bmp").file == glyph.file) << "the mask is the glyph itself";

  for (const PaletteBitmap* bmp : {&glyph, &pressed}) {
    // The border rows and columns show the bar underneath, so the button has no visible box.
    for (int y = 0; y < bmp->height(); ++y) {
      for (int x = 0; x < bmp->width(); ++x) {
        const bool border = x == 0 || x == bmp->width() - 1 || y == 0 || y == bmp->height() - 1;
        if (border) {
          // The glyph's 20 rows lie three rows down the bar: its row 0 shows gradient row 3 and
          // its row 19 shows row 22.
          EXPECT_EQ(bmp->at(x, y), rows[y + 3]) << x << ", " << y;
        }
      }
    }
    // Inside the disc, clear of the cross: white.
    for (const auto& [x, y] : {std::pair{9, 4}, {4, 10}, {14, 10}, {9, 15}}) {
      // Points above, left, right and below the centre. Testing the smallest channel rules out a
      // bright but tinted colour.
      const Rgb c = bmp->at(x, y);
      EXPECT_GE(std::min({c.r, c.g, c.b}), 225) << x << ", " << y;
    }
  }
  // The cross through the centre: dark blue on the glyph, muted red when pressed.
  const Rgb blue = glyph.at(9, 10), red = pressed.at(9, 10);
  // The hue is judged by how far one channel leads, which leaves the exact shade free.
  EXPECT_GT(blue.b, blue.r + 50);
  EXPECT_LT(blue.sum(), 300);
  EXPECT_GT(red.r, red.b + 50);
  EXPECT_GT(red.r, red.g + 50);
  EXPECT_LT(red.r, 220) << "a muted red, not a signal red";
}

// Red and green must both lead blue. The bar's own blues fail this, as does white, where the
// channels are equal, so only the coins are picked out.
bool is_gold(Rgb c) { return c.r > c.b + 60 && c.g > c.b + 20; }

// The first row from the top with gold in any of the columns [from, to).
int top_of_gold(const PaletteBitmap& bmp, int from, int to) {
  for (int y = 0; y < bmp.height(); ++y) {
    for (int x = from; x < to; ++x) {
      if (is_gold(bmp.at(x, y))) return y;
    }
  }
  // The height, one past the last row, means no gold was found.
  return bmp.height();
}

TEST(SkinPictures, LeftPieceHasCoinStacksOverTheGradientAndALightLeftEdge) {
  const std::vector<Rgb> rows = gradient_rows(read_bmp("caption_middle.bmp"));
  const PaletteBitmap left = read_bmp("caption_left.bmp");
  for (int y = 0; y < left.height(); ++y) {
    EXPECT_GT(left.at(0, y).sum(), rows[y].sum()) << "row " << y;
    // The last four columns are plain gradient, so the piece runs on into the middle one.
    for (int x = left.width() - 4; x < left.width(); ++x) {
      EXPECT_EQ(left.at(x, y), rows[y]) << "row " << y << " column " << x;
    }
  }
  // The stack to the right rises higher than the one in front of it on the left.
  const int short_top = top_of_gold(left, 8, 15);
  const int tall_top = top_of_gold(left, 25, 30);
  EXPECT_LT(short_top, left.height()) << "no coins on the left";
  // At least five rows higher. With no gold on the right, `tall_top` would be the height, and this
  // would fail too.
  EXPECT_LT(tall_top + 4, short_top);
}

TEST(SkinPictures, BannerPicturesMeetTheStripColourWithoutASeam) {
  const Rgb strip{0, 51, 153};
  const PaletteBitmap right = read_bmp("banner_right.bmp");
  const PaletteBitmap left = read_bmp("banner_left.bmp");
  for (int y = 0; y < 36; ++y) {
    // The edges that face the strip are the right picture's first column and the left picture's
    // last.
    EXPECT_EQ(right.at(0, y), strip) << "row " << y;
    EXPECT_EQ(left.at(left.width() - 1, y), strip) << "row " << y;
  }
  // White lettering on both: the title on the right, the product's name on the left.
  for (const PaletteBitmap* bmp : {&right, &left}) {
    int white = 0;
    for (int y = 0; y < bmp->height(); ++y) {
      // Only pure white in the left half counts, so the blended edges of letters add nothing.
      for (int x = 0; x < bmp->width() / 2; ++x) white += bmp->at(x, y) == Rgb{255, 255, 255};
    }
    EXPECT_GT(white, 40);
  }
}

// One directory entry of the icon. `offset` counts from the start of the file and `bytes` covers
// headers, palette, colour rows and mask.
struct IconEntry {
  int size;
  int bits;
  std::uint32_t bytes;
  std::uint32_t offset;
  int colour_count;
};

TEST(ApplicationIcon, HoldsFourSizesAtFourEightAndThirtyTwoBits) {
  const Bytes ico = read_bytes(kAssets / "app.ico");
  ASSERT_EQ(le(ico, 0, 2), 0u);
  ASSERT_EQ(le(ico, 2, 2), 1u);  // an icon
  // Four sizes at three depths each.
  ASSERT_EQ(le(ico, 4, 2), 12u);

  std::set<std::pair<int, int>> found;
  for (std::size_t i = 0; i < 12; ++i) {
    // The directory starts after a header of 6 bytes and has 16 bytes an entry, so entry 2 is at
    // 38.
    const std::size_t at = 6 + 16 * i;
    const IconEntry entry{static_cast<int>(ico.at(at)), static_cast<int>(le(ico, at + 6, 2)),
                          le(ico, at + 8, 4), le(ico, at + 12, 4), ico.at(at + 2)};
    SCOPED_TRACE(std::to_string(entry.size) + " px, " + std::to_string(entry.bits) + " bits");
    found.insert({entry.size, entry.bits});
    EXPECT_EQ(ico.at(at + 1), entry.size);
    // The field is one byte and cannot hold 256, so 8 bits and deeper are written as 0.
    EXPECT_EQ(entry.colour_count, entry.bits == 4 ? 16 : 0);
    // An ASSERT, because everything read below lies inside this range.
    ASSERT_LE(entry.offset + entry.bytes, ico.size());

    const InfoHeader h = read_info_header(ico, entry.offset);
    EXPECT_EQ(h.size, 40u);
    EXPECT_EQ(h.width, entry.size);
    // An icon's header counts both pictures: 96 for a size of 48.
    EXPECT_EQ(h.height, 2 * entry.size) << "colour rows and mask rows";
    EXPECT_EQ(h.bits, entry.bits);
    EXPECT_EQ(h.compression, 0u);
    // Four bytes a colour: 4 << 4 is 64 for 16 colours, and 4 << 8 is 1024 for 256.
    const std::size_t palette = entry.bits <= 8 ? 4u << entry.bits : 0;
    const std::size_t colour_rows = entry.offset + 40 + palette;
    const std::size_t mask_rows = colour_rows + stride(entry.size, entry.bits) * entry.size;
    // At 16 pixels and 4 bits this is 40 + 64 + 8 * 16 + 4 * 16 = 296 bytes.
    EXPECT_EQ(entry.bytes,
              40 + palette + (mask_rows - colour_rows) + stride(entry.size, 1) * entry.size);

    // The mask hides the corners and keeps the badge, at every depth. Rows are bottom-up.
    const auto masked = [&](int x, int y) {
      const std::size_t row = mask_rows + stride(entry.size, 1) * (entry.size - 1 - y);
      // The leftmost pixel is the highest bit, and a set bit hides it: x = 10 is byte 1, bit 0x20.
      return (ico.at(row + x / 8) & (0x80 >> (x % 8))) != 0;
    };
    const int mid = entry.size / 2;
    EXPECT_TRUE(masked(0, 0));
    EXPECT_TRUE(masked(entry.size - 1, entry.size - 1));
    EXPECT_FALSE(masked(mid, mid));
    EXPECT_FALSE(masked(mid, entry.size - 3));

    if (entry.bits == 32) {
      std::set<int> alphas;
      // Rows of 32-bit pixels need no padding, so the pixels can be walked as one run. Alpha is
      // the fourth byte of each.
      for (int p = 0; p < entry.size * entry.size; ++p)
        alphas.insert(ico.at(colour_rows + 4 * p + 3));
      EXPECT_TRUE(alphas.contains(0));
      EXPECT_TRUE(alphas.contains(255));
      // More than three values means at least two partial ones besides 0 and 255.
      EXPECT_GT(alphas.size(), 3u) << "edges should be smoothed through alpha";
    }
  }
  std::set<std::pair<int, int>> wanted;
  for (int size : {48, 32, 24, 16}) {
    for (int bits : {4, 8, 32}) wanted.insert({size, bits});
  }
  // There are twelve entries and twelve wanted pairs, so a repeated entry would show as a missing
  // one.
  EXPECT_EQ(found, wanted);
}

TEST(ApplicationIcon, ThemeFilesArePngsOfTheirSizesAndAScalableSvg) {
  for (int size : {16, 24, 32, 48}) {
    SCOPED_TRACE(size);
    const Bytes png = read_bytes(kAssets / ("icon-" + std::to_string(size) + ".png"));
    const std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    // IHDR is the first chunk: the signature's 8 bytes, 4 of length and 4 of type put the width at
    // 16 and the height at 20.
    EXPECT_EQ(be32(png, 16), static_cast<std::uint32_t>(size));  // IHDR width
    EXPECT_EQ(be32(png, 20), static_cast<std::uint32_t>(size));  // IHDR height
  }
  const Bytes svg = read_bytes(kAssets / "app.svg");
  const std::string text(svg.begin(), svg.end());
  // A plain text search, so the root element's attributes must keep this spelling and order.
  EXPECT_NE(text.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  EXPECT_NE(text.find("viewBox=\"0 0 48 48\""), std::string::npos);
  EXPECT_NE(text.find("</svg>"), std::string::npos);
}

// The committed files must be what the committed maker makes; otherwise someone changed one
// without the other. Needs the maker's path from the build.
TEST(AssetMaker, MakesTheCommittedFilesAgainByteForByte) {
#ifndef MV_MAKE_ASSETS
  GTEST_SKIP() << "MV_MAKE_ASSETS, the maker's path, is not defined for this build";
#else
  std::string dir_template = (fs::temp_directory_path() / "mv-assets-XXXXXX").string();
  // mkdtemp replaces the Xs in place, so the string must be writable and holds the folder's real
  // name afterwards.
  ASSERT_NE(mkdtemp(dir_template.data()), nullptr);
  const fs::path out = dir_template;
  // The quotes keep a path with spaces in one piece for the shell.
  const std::string command = std::string("'") + MV_MAKE_ASSETS + "' '" + out.string() + "'";
  const int status = std::system(command.c_str());
  const std::vector<std::string> files = [] {
    std::vector<std::string> names;
    for (const PictureCase& c : kPictures) names.push_back(c.file);
    for (const char* name :
         {"app.ico", "app.svg", "icon-16.png", "icon-24.png", "icon-32.png", "icon-48.png"}) {
      names.push_back(name);
    }
    return names;
  }();
  if (status == 0) {
    for (const std::string& name : files) {
      // Compared inside EXPECT_TRUE, so a difference prints the file's name and not two long lists
      // of bytes.
      EXPECT_TRUE(read_bytes(out / name) == read_bytes(kAssets / name)) << name << " differs";
    }
  }
  // Done before the ASSERT, which leaves the test when the maker failed and would leave the folder
  // behind.
  fs::remove_all(out);
  ASSERT_EQ(status, 0) << command;
#endif
}

}  // namespace
