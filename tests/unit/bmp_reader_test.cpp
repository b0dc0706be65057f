#include "platform/core/graphics/bmp_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/core/exceptions.h"
#include "platform/core/graphics/bitmap.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

const fs::path kFixtures = fs::path(MV_SOURCE_DIR) / "tests/fixtures/bmp";

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A scratch folder, removed with everything in it when the test ends.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "mv-bmp-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// ImageMagick's straight RGBA, premultiplied the way the reader stores pixels for cairo.
std::uint32_t Expected(const std::uint8_t* rgba) {
  const std::uint32_t a = rgba[3];
  const auto pm = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | pm(rgba[0]) << 16 | pm(rgba[1]) << 8 | pm(rgba[2]);
}

struct FixtureCase {
  const char* name;
  int bitCount;
  int paletteEntries;  // 0 for true colour
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

class BmpFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(BmpFixtureTest, MatchesImageMagickPixelForPixel) {
  const FixtureCase& c = GetParam();
  const fs::path file = kFixtures / (std::string(c.name) + ".bmp");
  const Bytes expected = ReadAll(kFixtures / (std::string(c.name) + ".rgba"));
  ASSERT_EQ(expected.size(), 7u * 5u * 4u) << "fixtures missing: run make-fixtures.sh";

  TBitmap bitmap;
  bitmap.LoadFromFile(file.string());
  ASSERT_EQ(bitmap.Width(), 7);
  ASSERT_EQ(bitmap.Height(), 5);
  EXPECT_EQ(bitmap.BitCount(), c.bitCount);
  EXPECT_EQ(static_cast<int>(bitmap.Palette().size()), c.paletteEntries);
  EXPECT_EQ(bitmap.PaletteModified(), c.paletteEntries > 0);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      ASSERT_EQ(bitmap.PixelArgb(x, y), Expected(&expected[(y * 7 + x) * 4]))
          << std::hex << "pixel " << std::dec << x << "," << y;

  // The same bytes from memory give the same image.
  TBitmap fromMemory;
  fromMemory.LoadFromMemory(ReadAll(file), c.name);
  EXPECT_TRUE(fromMemory.SamePixels(bitmap));
  EXPECT_EQ(fromMemory.Palette(), bitmap.Palette());
}

const FixtureCase kFixtureCases[] = {
    {"pal1", 1, 2},
    {"pal4", 4, 16},
    {"pal8", 8, 256},
    {"pal8-short", 8, 35},
    {"pal8-topdown", 8, 256},
    {"rle4", 4, 16},
    {"rle8", 8, 256},
    {"rgb555", 16, 0},
    {"rgb555-v5", 16, 0},
    {"rgb565-v5", 16, 0},
    {"rgb565-masks", 16, 0},
    {"argb1555-v5", 16, 0},
    {"rgb24", 24, 0},
    {"rgb24-topdown", 24, 0},
    {"rgb24-v5", 24, 0},
    {"rgb32", 32, 0},
    {"argb32-v4", 32, 0},
    {"argb32-v5", 32, 0},
    {"argb32-v5-topdown", 32, 0},
    {"argb32-v5-zero-alpha", 32, 0},
    {"rgb101010-masks", 32, 0},
    {"os2-rgb24", 24, 0},
    {"os2-pal8", 8, 256},
};

INSTANTIATE_TEST_SUITE_P(Formats, BmpFixtureTest, ::testing::ValuesIn(kFixtureCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

// Writers may leave bytes between the header, its masks or its colour table and the pixels, for
// alignment; the file header's pixel offset says where the pixels start. Every form is read with
// a gap of 1, 2 and 4 bytes of junk there, from a file and from memory, and must give the same
// image as without the gap.
struct GapCase {
  FixtureCase form;
  int gap;
};

void PrintTo(const GapCase& c, std::ostream* os) { *os << c.form.name << " +" << c.gap; }

Bytes WithGap(Bytes b, int gap) {
  const std::uint32_t offset = b[10] | b[11] << 8 | b[12] << 16 | std::uint32_t{b[13]} << 24;
  b.insert(b.begin() + offset, static_cast<std::size_t>(gap), 0xA5);
  Put32(b, 10, offset + static_cast<std::uint32_t>(gap));
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  return b;
}

class BmpGapTest : public ::testing::TestWithParam<GapCase> {};

TEST_P(BmpGapTest, PixelsStartAtTheDeclaredOffset) {
  const GapCase& c = GetParam();
  const fs::path original = kFixtures / (std::string(c.form.name) + ".bmp");
  const Bytes expected = ReadAll(kFixtures / (std::string(c.form.name) + ".rgba"));
  ASSERT_EQ(expected.size(), 7u * 5u * 4u) << "fixtures missing: run make-fixtures.sh";
  const Bytes bytes = WithGap(ReadAll(original), c.gap);
  TempDir dir;
  const fs::path file = dir.path() / "gap picture.bmp";
  WriteAll(file, bytes);
  for (int fromFile = 0; fromFile < 2; ++fromFile) {
    TBitmap bitmap;
    if (fromFile)
      bitmap.LoadFromFile(file.string());
    else
      bitmap.LoadFromMemory(bytes, c.form.name);
    ASSERT_EQ(bitmap.Width(), 7);
    ASSERT_EQ(bitmap.Height(), 5);
    EXPECT_EQ(bitmap.BitCount(), c.form.bitCount);
    EXPECT_EQ(static_cast<int>(bitmap.Palette().size()), c.form.paletteEntries);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x)
        ASSERT_EQ(bitmap.PixelArgb(x, y), Expected(&expected[(y * 7 + x) * 4]))
            << (fromFile ? "file" : "memory") << ", pixel " << x << "," << y;
  }
}

std::vector<GapCase> GapCases() {
  std::vector<GapCase> cases;
  for (const FixtureCase& form : kFixtureCases)
    for (int gap : {1, 2, 4}) cases.push_back({form, gap});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Formats, BmpGapTest, ::testing::ValuesIn(GapCases()),
                         [](const auto& info) {
                           std::string n = info.param.form.name;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n + "_gap" + std::to_string(info.param.gap);
                         });

TEST(BmpReader, PaletteIsKeptAsStored) {
  const Bytes file = ReadAll(kFixtures / "pal8-short.bmp");
  TBitmap bitmap;
  bitmap.LoadFromMemory(file, "pal8-short.bmp");
  ASSERT_EQ(bitmap.Palette().size(), 35u);
  // Entries are stored blue, green, red, reserved from byte 54 on.
  for (std::size_t i = 0; i < 35; ++i) {
    const TPaletteEntry e{file[54 + 4 * i + 2], file[54 + 4 * i + 1], file[54 + 4 * i]};
    EXPECT_EQ(bitmap.Palette()[i], e) << i;
  }
}

TEST(BmpReader, ReadsPathsWithBlanksAndNonLatinLetters) {
  TempDir dir;
  const fs::path folder = dir.path() / "Handbuch mit Leerzeichen — Ωμέγα";
  fs::create_directories(folder);
  const fs::path file = folder / "кнопка закрыть.bmp";
  fs::copy_file(kFixtures / "pal8.bmp", file);
  TBitmap bitmap;
  bitmap.LoadFromFile(file.string());
  EXPECT_EQ(bitmap.Width(), 7);
}

TEST(BmpReader, MissingFileIsAnOpenError) {
  TempDir dir;
  TBitmap bitmap;
  EXPECT_THROW(bitmap.LoadFromFile((dir.path() / "absent.bmp").string()), EFOpenError);
  EXPECT_THROW(bitmap.LoadFromFile(dir.path().string()), EFOpenError);
}

// A FIFO is refused without being opened: opening it to read would wait for a writer. A writer
// that does not wait succeeds only while a reader has it open; the watcher notes that, and its
// open lets a blocked reader go on, so a fault fails the test instead of hanging it.
TEST(BmpReader, FifoIsRefusedWithoutBeingOpened) {
  TempDir dir;
  const std::string fifo = (dir.path() / "pipe.bmp").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> done{false}, opened{false};
  std::thread watcher([&] {
    while (!done) {
      if (const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
        opened = true, ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  TBitmap bitmap;
  try {
    bitmap.LoadFromFile(fifo);
    ADD_FAILURE() << "loaded";
  } catch (const EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
  }
  done = true;
  watcher.join();
  EXPECT_FALSE(opened);
}

// An RLE8 stream that uses every escape: an encoded run, an absolute run of odd length, a delta
// over undefined pixels, an early end of line and an early end of bitmap.
TEST(BmpReader, RleEscapesLeaveSkippedPixelsTransparent) {
  Bytes file(14 + 40 + 4 * 3, 0);
  file[0] = 'B', file[1] = 'M';
  Put32(file, 10, static_cast<std::uint32_t>(file.size()));
  Put32(file, 14, 40);
  Put32(file, 18, 6);  // width
  Put32(file, 22, 4);  // height, bottom-up
  Put16(file, 26, 1);
  Put16(file, 28, 8);
  Put32(file, 30, biRle8);
  Put32(file, 46, 3);
  // Palette: 0 red, 1 green, 2 blue (stored blue, green, red).
  file[54 + 2] = 255, file[58 + 1] = 255, file[62] = 255;
  const Bytes stream = {
      2, 1,              // bottom row: two green
      0, 3, 2, 0, 2, 0,  // absolute: blue, red, blue (padded to an even length)
      1, 1,              // one green: the row is full
      0, 0,              // end of line
      3, 2,              // second row from the bottom: three blue
      0, 0,              // end of line, the other three pixels undefined
      0, 2, 4, 1,        // delta: right 4 and up 1, over the row above into the top row
      2, 0,              // two red at x = 4, 5
      0, 1,              // end of bitmap: the rest of the top row stays undefined
  };
  file.insert(file.end(), stream.begin(), stream.end());
  Put32(file, 2, static_cast<std::uint32_t>(file.size()));
  Put32(file, 34, static_cast<std::uint32_t>(stream.size()));

  TBitmap bitmap;
  bitmap.LoadFromMemory(file, "escapes.bmp");
  const std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, _ = 0;
  const std::uint32_t expected[4][6] = {
      {_, _, _, _, R, R},
      {_, _, _, _, _, _},
      {B, B, B, _, _, _},
      {G, G, B, R, B, G},
  };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(bitmap.PixelArgb(x, y), expected[y][x]) << x << "," << y;
}

// --- Damaged and absurd files -------------------------------------------------------------

// A valid 7 x 5 8-bit file to spoil, with the offsets the cases below change.
Bytes Base8() { return ReadAll(kFixtures / "pal8.bmp"); }
Bytes Prefix(Bytes b, std::size_t n) {
  b.resize(n);
  return b;
}
Bytes BaseRle8() {
  // 4 x 2, palette of 2; rows: [run 4 of 1] eol, [absolute 0 1 0 1] eol, eob.
  Bytes f(14 + 40 + 8, 0);
  f[0] = 'B', f[1] = 'M';
  Put32(f, 10, static_cast<std::uint32_t>(f.size()));
  Put32(f, 14, 40);
  Put32(f, 18, 4);
  Put32(f, 22, 2);
  Put16(f, 26, 1);
  Put16(f, 28, 8);
  Put32(f, 30, biRle8);
  Put32(f, 46, 2);
  const Bytes stream = {4, 1, 0, 0, 0, 4, 0, 1, 0, 1, 0, 0, 0, 1};
  f.insert(f.end(), stream.begin(), stream.end());
  Put32(f, 2, static_cast<std::uint32_t>(f.size()));
  return f;
}

struct DamageCase {
  const char* what;
  std::function<Bytes()> make;
  const char* reason;  // a part of the message
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }

const DamageCase kDamage[] = {
    {"empty file", [] { return Bytes{}; }, "too short"},
    {"only the magic",
     [] {
       return Bytes{'B', 'M'};
     },
     "too short"},
    {"wrong magic",
     [] {
       Bytes b = Base8();
       b[0] = 'P';
       return b;
     },
     "\"BM\""},
    {"cut inside the info header", [] { return Prefix(Base8(), 30); }, "header is cut off"},
    {"unknown header size",
     [] {
       Bytes b = Base8();
       Put32(b, 14, 41);
       return b;
     },
     "header size 41"},
    {"zero width",
     [] {
       Bytes b = Base8();
       Put32(b, 18, 0);
       return b;
     },
     "not an image"},
    {"negative width",
     [] {
       Bytes b = Base8();
       Put32(b, 18, static_cast<std::uint32_t>(-7));
       return b;
     },
     "not an image"},
    {"zero height",
     [] {
       Bytes b = Base8();
       Put32(b, 22, 0);
       return b;
     },
     "not an image"},
    {"two planes",
     [] {
       Bytes b = Base8();
       Put16(b, 26, 2);
       return b;
     },
     "planes"},
    {"7 bits per pixel",
     [] {
       Bytes b = Base8();
       Put16(b, 28, 7);
       return b;
     },
     "not a BMP depth"},
    {"unknown compression",
     [] {
       Bytes b = Base8();
       Put32(b, 30, 9);
       return b;
     },
     "compression 9"},
    {"RLE4 on an 8-bit image",
     [] {
       Bytes b = Base8();
       Put32(b, 30, biRle4);
       return b;
     },
     "compression 2"},
    {"100000 x 100000 claimed",
     [] {
       Bytes b = Base8();
       Put32(b, 18, 100000);
       Put32(b, 22, 100000);
       return b;
     },
     "more than the viewer opens"},
    {"top-down height of INT_MIN",
     [] {
       Bytes b = Base8();
       Put32(b, 22, 0x80000000u);
       return b;
     },
     "more than the viewer opens"},
    {"more palette entries than the depth has",
     [] {
       Bytes b = Base8();
       Put32(b, 46, 257);
       return b;
     },
     "declares 257 colours"},
    {"palette past the end", [] { return Prefix(Base8(), 54 + 100); }, "palette runs past the end"},
    {"pixel offset past the end",
     [] {
       Bytes b = Base8();
       Put32(b, 10, 5000);
       return b;
     },
     "past the end of the file"},
    {"pixel offset inside the palette",
     [] {
       Bytes b = Base8();
       Put32(b, 10, 100);
       return b;
     },
     "inside the header"},
    {"pixel rows cut off",
     [] {
       Bytes b = Base8();
       b.pop_back();
       return b;
     },
     "pixel data is cut off"},
    {"zero colour mask",
     [] {
       Bytes b = ReadAll(kFixtures / "rgb565-masks.bmp");
       Put32(b, 54, 0);
       return b;
     },
     "colour masks"},
    {"overlapping colour masks",
     [] {
       Bytes b = ReadAll(kFixtures / "rgb565-masks.bmp");
       Put32(b, 58, 0xF800);
       return b;
     },
     "colour masks"},
    {"mask wider than a 16-bit pixel",
     [] {
       Bytes b = ReadAll(kFixtures / "rgb565-masks.bmp");
       Put32(b, 54, 0x1F0000);
       return b;
     },
     "colour masks"},
    {"top-down RLE",
     [] {
       Bytes b = BaseRle8();
       Put32(b, 22, static_cast<std::uint32_t>(-2));
       return b;
     },
     "top-down"},
    {"RLE stream cut inside an absolute run",
     [] {
       Bytes b = BaseRle8();
       b.resize(b.size() - 6);
       return b;
     },
     "cut off"},
    {"RLE stream without its end",
     [] {
       Bytes b = BaseRle8();
       b.resize(b.size() - 4);
       return b;
     },
     "cut off"},
    {"RLE rows past the last one",
     [] {
       Bytes b = BaseRle8();
       b.resize(b.size() - 2);
       const Bytes more = {2, 1, 0, 1};
       b.insert(b.end(), more.begin(), more.end());
       return b;
     },
     "past the last row"},
    {"RLE delta outside the image",
     [] {
       Bytes b = BaseRle8();
       b.resize(b.size() - 2);
       const Bytes more = {0, 2, 0, 5, 0, 1};
       b.insert(b.end(), more.begin(), more.end());
       return b;
     },
     "delta"},
};

class BmpDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(BmpDamageTest, IsAnErrorNamingTheFile) {
  const DamageCase& c = GetParam();
  const Bytes bytes = c.make();
  TempDir dir;
  const fs::path file = dir.path() / "damaged picture.bmp";
  WriteAll(file, bytes);
  for (int fromFile = 0; fromFile < 2; ++fromFile) {
    TBitmap bitmap;
    try {
      if (fromFile)
        bitmap.LoadFromFile(file.string());
      else
        bitmap.LoadFromMemory(bytes, "embedded picture");
      ADD_FAILURE() << c.what << ": loaded";
    } catch (const EInvalidGraphic& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(fromFile ? file.string() : "embedded picture"), std::string::npos)
          << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    EXPECT_TRUE(bitmap.Empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Damaged, BmpDamageTest, ::testing::ValuesIn(kDamage));

// Valid files that are too large are refused from their header, before their pixels are read:
// the files here are sparse, so only the header occupies the disk.
TEST(BmpReader, RefusesValidImagesAboveThePixelBudget) {
  struct Case {
    std::int64_t width, height;
  };
  const Case cases[] = {{30000, 30000}, {kBmpMaxSide + 1, 1}, {1, kBmpMaxSide + 1}, {8192, 8193}};
  TempDir dir;
  for (const auto& c : cases) {
    Bytes b = Base8();
    b.resize(1078);
    Put32(b, 18, static_cast<std::uint32_t>(c.width));
    Put32(b, 22, static_cast<std::uint32_t>(c.height));
    const std::uint64_t stride = (c.width + 3) / 4 * 4;
    const fs::path file = dir.path() / "huge.bmp";
    WriteAll(file, b);
    fs::resize_file(file, 1078 + stride * c.height);
    TBitmap bitmap;
    try {
      bitmap.LoadFromFile(file.string());
      ADD_FAILURE() << c.width << " x " << c.height << " loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(std::string(e.what()).find("more than the viewer opens"), std::string::npos)
          << e.what();
    }
  }
}

TEST(BmpReader, AcceptsTheLargestImageOfTheBudget) {
  // A 16384-pixel-wide row is at the limit and loads.
  Bytes b = Base8();
  b.resize(1078);
  Put32(b, 18, kBmpMaxSide);
  Put32(b, 22, 1);
  b.resize(1078 + kBmpMaxSide);
  TBitmap bitmap;
  bitmap.LoadFromMemory(b, "wide.bmp");
  EXPECT_EQ(bitmap.Width(), kBmpMaxSide);
}

TEST(BmpReader, FailedLoadKeepsTheOldImage) {
  TBitmap bitmap;
  bitmap.LoadFromFile((kFixtures / "rgb24.bmp").string());
  TBitmap before;
  before.Assign(bitmap);
  Bytes bad = Base8();
  bad.resize(200);
  EXPECT_THROW(bitmap.LoadFromMemory(bad, "bad"), EInvalidGraphic);
  EXPECT_TRUE(bitmap.SamePixels(before));
  EXPECT_EQ(bitmap.BitCount(), 24);
}

}  // namespace
