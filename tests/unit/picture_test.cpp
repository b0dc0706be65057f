/*
 * Checks how a picture holder loads, copies and reports changes of its graphic, then how the
 * bitmap behind it resizes, clones and returns colours. The holder's tests share a fixture whose
 * change handler counts notifications, so a test can tell a silent failure or a no-op from a real
 * change by the counter. Files are copied from the fixture folder into a scratch folder when a
 * test needs another name or extension. The bitmap tests need neither and read the fixtures
 * directly.
 */
#include "platform/core/graphics/picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/exceptions.h"
#include "platform/core/graphics/bitmap.h"
#include "platform/core/graphics/canvas.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(MV_SOURCE_DIR) / "tests/fixtures/bmp";

class PictureTest : public ::testing::Test {
 protected:
  // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string rather
  // than a path or a literal. The handler captures this, which holds because the picture is a
  // member of the same object.
  PictureTest() {
    std::string pattern = (fs::temp_directory_path() / "mv-picture-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    picture.OnChange = [this](TObject* sender) {
      EXPECT_EQ(sender, &picture);
      ++changes;
    };
  }
  ~PictureTest() override { fs::remove_all(dir_); }

  // A copy of a fixture under another name in the scratch folder.
  std::string Copy(const char* fixture, const std::string& name) {
    // copy_file fails if the target exists, so a test can use each name only once.
    const fs::path to = dir_ / name;
    fs::copy_file(kFixtures / fixture, to);
    return to.string();
  }

  fs::path dir_;
  TPicture picture;
  int changes = 0;
};

TEST_F(PictureTest, EmptyPictureHasNoSize) {
  EXPECT_EQ(picture.Graphic(), nullptr);
  EXPECT_EQ(picture.Bitmap(), nullptr);
  EXPECT_EQ(picture.Width(), 0);
  EXPECT_EQ(picture.Height(), 0);
}

TEST_F(PictureTest, LoadsABitmapByItsExtensionInAnyCase) {
  picture.LoadFromFile(Copy("pal8.bmp", "Close.BMP"));
  ASSERT_NE(picture.Bitmap(), nullptr);
  EXPECT_EQ(picture.Graphic()->Kind(), TGraphicKind::Bitmap);
  EXPECT_EQ(picture.Width(), 7);
  EXPECT_EQ(picture.Height(), 5);
  EXPECT_EQ(changes, 1);
}

TEST_F(PictureTest, FailedLoadsKeepTheOldGraphicAndReportNothing) {
  picture.LoadFromFile(Copy("rgb24.bmp", "old.bmp"));
  // Kept to compare addresses later: the very same graphic has to survive, not an equal reload.
  const TGraphic* before = picture.Graphic();
  changes = 0;

  // The extension is accepted and the data starts with the bitmap signature, so this load fails on
  // the contents, and the error has to name the file.
  std::ofstream(dir_ / "damaged.bmp") << "BM not really";
  struct Case {
    std::string path;
    std::string message;  // a part of the error's message
  };
  const Case cases[] = {
      {Copy("pal8.bmp", "picture.png"), "Unknown picture file extension (.png)"},
      {Copy("pal8.bmp", "picture.Jpeg"), "(.Jpeg)"},
      {Copy("pal8.bmp", "no-extension"), "Unknown picture file extension ()"},
      {(dir_ / "damaged.bmp").string(), "damaged.bmp"},
  };
  for (const auto& c : cases) {
    try {
      picture.LoadFromFile(c.path);
      ADD_FAILURE() << c.path << " loaded";
    } catch (const EInvalidGraphic& e) {
      // The extension is reported in the spelling it was given, hence ".Jpeg" with its capital.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // A file that can't be opened raises a different exception from one that can't be understood, so
  // it stays out of the loop above.
  EXPECT_THROW(picture.LoadFromFile((dir_ / "missing.bmp").string()), EFOpenError);
  EXPECT_EQ(picture.Graphic(), before);
  EXPECT_EQ(picture.Width(), 7);
  EXPECT_EQ(changes, 0);
}

TEST_F(PictureTest, AssignCopiesAndReportsTheChange) {
  TPicture source;
  source.LoadFromFile((kFixtures / "pal8-short.bmp").string());
  picture.Assign(source);
  EXPECT_EQ(changes, 1);
  ASSERT_NE(picture.Bitmap(), nullptr);
  EXPECT_NE(picture.Graphic(), source.Graphic());
  EXPECT_TRUE(picture.Bitmap()->SamePixels(*source.Bitmap()));
  EXPECT_EQ(picture.Graphic()->Palette().size(), 35u);

  // The copy is deep: drawing on the source leaves it alone.
  source.Bitmap()->Canvas().FillRect({0, 0, 7, 5});
  EXPECT_FALSE(picture.Bitmap()->SamePixels(*source.Bitmap()));

  // Assigning an empty picture empties this one.
  TPicture empty;
  picture.Assign(empty);
  EXPECT_EQ(picture.Graphic(), nullptr);
  // Two assignments make two reports; the drawing on the source in between isn't counted, since
  // that picture has no handler of this fixture.
  EXPECT_EQ(changes, 2);
}

TEST_F(PictureTest, ChangesOfTheGraphicAreReported) {
  TBitmap bitmap(3, 2);
  picture.SetGraphic(&bitmap);
  EXPECT_EQ(changes, 1);
  picture.Graphic()->SetTransparent(true);
  EXPECT_EQ(changes, 2);
  picture.Graphic()->SetTransparent(true);  // no change
  EXPECT_EQ(changes, 2);
  picture.Bitmap()->Canvas().FillRect({0, 0, 1, 1});
  EXPECT_EQ(changes, 3);
  // Resizing goes through the picture's own bitmap, so it counts as a fourth change.
  picture.Bitmap()->SetSize(4, 4);
  EXPECT_EQ(changes, 4);
  // The picture holds its own copy, not the bitmap it was given.
  EXPECT_EQ(bitmap.Width(), 3);
}

TEST_F(PictureTest, OwnerCanReplaceTheNotifications) {
  int replaced = 0;
  picture.OnChange = [&](TObject*) { ++replaced; };
  // The stream is a temporary that lives until the end of the full expression, long enough for the
  // vector to be filled from its iterators.
  picture.LoadFromMemory(
      std::vector<std::uint8_t>(std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(
                                    kFixtures / "pal4.bmp", std::ios::binary)),
                                {}),
      "pal4");
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(changes, 0);

  // Replacing the handler drops the counting one, so the change below leaves the count at 1.
  picture.OnChange = [](TObject*) {};
  picture.Graphic()->SetTransparent(true);
  EXPECT_EQ(replaced, 1);

  int progress = 0;
  picture.OnProgress = [&](TObject* sender, TProgressStage stage, int percent, bool redraw,
                           const TRect& r, const std::string& message) {
    EXPECT_EQ(sender, &picture);
    EXPECT_EQ(stage, psRunning);
    EXPECT_EQ(percent, 40);
    EXPECT_TRUE(redraw);
    EXPECT_EQ(r, (TRect{0, 0, 7, 2}));
    EXPECT_EQ(message, "rows");
    ++progress;
  };
  picture.Progress(psRunning, 40, true, {0, 0, 7, 2}, "rows");
  EXPECT_EQ(progress, 1);
}

TEST(Bitmap, SetSizeKeepsThePixelsThatFitAndWhitensTheRest) {
  TBitmap b;
  b.LoadFromFile((kFixtures / "pal8.bmp").string());
  TBitmap original;
  original.Assign(b);
  // From 7 x 5 to 9 x 3: columns 7 and 8 are new and rows 3 and 4 are lost, so (6, 2) is the last
  // old pixel kept and (7, 0) the first white one.
  b.SetSize(9, 3);
  EXPECT_EQ(b.Width(), 9);
  EXPECT_EQ(b.Height(), 3);
  EXPECT_EQ(b.PixelArgb(6, 2), original.PixelArgb(6, 2));
  EXPECT_EQ(b.PixelArgb(0, 0), original.PixelArgb(0, 0));
  EXPECT_EQ(b.PixelArgb(7, 0), 0xFFFFFFFFu);
  EXPECT_EQ(b.Palette().size(), 256u);
  EXPECT_EQ(b.BitCount(), 8);
  EXPECT_THROW(b.SetSize(100000, 100000), EInvalidOperation);
  // The refused size leaves the bitmap as it was.
  EXPECT_EQ(b.Width(), 9);
}

TEST(Bitmap, CloneAndAssignAreIndependentCopies) {
  TBitmap b;
  b.LoadFromFile((kFixtures / "argb32-v5.bmp").string());
  b.SetTransparent(true);
  auto clone = b.Clone();
  // Casting to a reference throws if the clone is of another type, so the test can't go on with a
  // wrong one.
  auto& copy = dynamic_cast<TBitmap&>(*clone);
  EXPECT_TRUE(copy.SamePixels(b));
  EXPECT_TRUE(copy.Transparent());
  EXPECT_EQ(copy.BitCount(), 32);
  EXPECT_TRUE(copy.SupportsPartialTransparency());
  copy.Canvas().FillRect({0, 0, 1, 1});
  EXPECT_FALSE(copy.SamePixels(b));

  TBitmap opaque;
  opaque.LoadFromFile((kFixtures / "rgb24.bmp").string());
  EXPECT_FALSE(opaque.SupportsPartialTransparency());
  EXPECT_FALSE(opaque.SamePixels(b));
  opaque.Assign(b);
  EXPECT_TRUE(opaque.SamePixels(b));
}

TEST(Bitmap, PixelGivesTheStraightColour) {
  TBitmap b;
  b.LoadFromFile((kFixtures / "argb32-v5.bmp").string());
  std::ifstream in(kFixtures / "argb32-v5.rgba", std::ios::binary);
  const std::vector<std::uint8_t> rgba(std::istreambuf_iterator<char>(in), {});
  // Across the alpha ramp of the top row the colour comes back from premultiplying to within
  // the rounding of the weakest alpha used.
  for (int x = 1; x < 7; ++x) {
    const TColor c = b.Pixel(x, 0);
    // Four bytes a pixel in the top row, so x = 1 starts at byte 4; the fourth byte, alpha, isn't
    // compared.
    const std::uint8_t* p = &rgba[x * 4];
    // For example, 200 at alpha 85 premultiplies to 66.7, is rounded to 67 and comes back as 201.
    EXPECT_NEAR(GetRValue(c), p[0], 3) << x;
    EXPECT_NEAR(GetGValue(c), p[1], 3) << x;
    EXPECT_NEAR(GetBValue(c), p[2], 3) << x;
  }
}

}  // namespace
