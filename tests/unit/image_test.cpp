// The image control on the recording backend: auto-size, opacity and repaint following picture
// and setting changes, and what it paints.
#include "platform/core/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/core/application.h"
#include "platform/core/exceptions.h"
#include "platform/core/form.h"
#include "platform/core/graphics/bitmap.h"
#include "platform/core/graphics/canvas.h"
#include "platform/testing/test_backend.h"

namespace {

// Built from the source directory the build passes in, so the fixtures are found whatever
// directory the test is started from.
const std::filesystem::path kFixtures = std::filesystem::path(MV_SOURCE_DIR) / "tests/fixtures/bmp";

// The same colour is written in two byte orders: 10, 20, 30 are 0x0A, 0x14, 0x1E, which read as
// red, green, blue give 0x0A141E. Change both constants together, or every check for uncovered
// form background fails.
constexpr TColor kFormColor = RGB(10, 20, 30);
constexpr std::uint32_t kFormPixel = 0x0A141E;  // as the window reports it, 0x00RRGGBB

// A graphic of a kind that keeps its own transparency and has no drawing surface.
class TestIcon : public TGraphic {
 public:
  TGraphicKind Kind() const override { return TGraphicKind::Icon; }
  int Width() const override { return 16; }
  int Height() const override { return 16; }
  // Left empty, so with an icon set only the control's own handling of the graphic is under test.
  void Draw(TCanvas&, const TRect&) const override {}
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TestIcon>(); }
  void Assign(const TGraphic&) override {}
};

// A bitmap whose left half is red and right half blue.
std::unique_ptr<TBitmap> Halves(int w, int h) {
  auto b = std::make_unique<TBitmap>(w, h);
  b->Canvas().Brush.Color = RGB(255, 0, 0);
  // Rectangles exclude their right and bottom edges, so the halves neither overlap nor leave a
  // gap: for a width of 4, columns 0..1 are red and 2..3 blue.
  b->Canvas().FillRect({0, 0, w / 2, h});
  b->Canvas().Brush.Color = RGB(0, 0, 255);
  b->Canvas().FillRect({w / 2, 0, w, h});
  return b;
}

// Each test starts from a shown form of 200 x 150 with an empty 60 x 40 image at (10, 20). The
// expected pixel positions below are worked out from those numbers, so moving or resizing the
// image here changes them all.
class ImageTest : public ::testing::Test {
 protected:
  ImageTest() {
    app.CreateForm(form);
    form->SetBounds(0, 0, 200, 150);
    form->SetColor(kFormColor);
    form->Show();
    window = backend.LastWindow();
    image = new TImage(form);
    image->SetParent(form);
    image->SetBounds(10, 20, 60, 40);
    // Placing the image may itself have invalidated its area; clearing the record last leaves only
    // what the test does.
    window->invalidated.clear();
  }

  void SetPicture(int w, int h) { image->Picture().SetGraphic(Halves(w, h)); }
  bool Opaque() const { return image->ControlStyle() & csOpaque; }
  // Whether the control's area was invalidated since the last check.
  bool Invalidated() {
    // Only a rectangle equal to the control's present bounds counts, so after a resize it is the
    // new area that must have been invalidated. Asking also empties the record: a second call
    // answers false until something is invalidated again.
    const TRect area = image->BoundsRect();
    const bool hit = std::any_of(window->invalidated.begin(), window->invalidated.end(),
                                 [&](const TRect& r) { return r == area; });
    window->invalidated.clear();
    return hit;
  }

  // The application is built on the backend, so the backend has to be declared first; it is then
  // also destroyed after the application.
  TestBackend backend;
  TApplication app{backend};
  TForm* form = nullptr;
  TestWindow* window = nullptr;
  TImage* image = nullptr;
};

TEST_F(ImageTest, NewControlIsEmptyAndDrawsNothing) {
  TImage fresh(nullptr);
  EXPECT_EQ(fresh.Width(), 105);
  EXPECT_EQ(fresh.Height(), 105);
  EXPECT_EQ(fresh.Picture().Graphic(), nullptr);
  EXPECT_TRUE(fresh.ControlStyle() & csReplicatable);
  EXPECT_TRUE(fresh.ControlStyle() & csPannable);
  EXPECT_FALSE(fresh.ControlStyle() & csOpaque);
  EXPECT_FALSE(fresh.Center() || fresh.Stretch() || fresh.Proportional() || fresh.Transparent() ||
               fresh.IncrementalDisplay() || fresh.AutoSize());

  window->Paint();
  // The two pixels are opposite corners of the image: 10 + 60 - 1 = 69 and 20 + 40 - 1 = 59.
  EXPECT_EQ(window->PixelAt(10, 20), kFormPixel);
  EXPECT_EQ(window->PixelAt(69, 59), kFormPixel);
}

TEST_F(ImageTest, PictureChangeResizesAnAutoSizedControlAndRepaints) {
  image->SetAutoSize(true);  // an empty picture proposes 0 x 0 at run time
  EXPECT_EQ(image->Width(), 0);
  EXPECT_EQ(image->Height(), 0);
  SetPicture(100, 50);
  EXPECT_EQ(image->BoundsRect(), Bounds(10, 20, 100, 50));
  EXPECT_TRUE(Invalidated());

  // Emptying the picture resizes nothing at that point.
  image->Picture().SetGraphic(nullptr);
  EXPECT_EQ(image->BoundsRect(), Bounds(10, 20, 100, 50));
  EXPECT_TRUE(Invalidated());
  EXPECT_FALSE(Opaque());
}

TEST_F(ImageTest, WithoutAutoSizeThePictureLeavesTheBounds) {
  SetPicture(100, 50);
  EXPECT_EQ(image->BoundsRect(), Bounds(10, 20, 60, 40));
}

TEST_F(ImageTest, AutoSizeProposalIsAskedWheneverBoundsAreSet) {
  SetPicture(100, 50);
  image->SetAutoSize(true);
  EXPECT_EQ(image->BoundsRect(), Bounds(10, 20, 100, 50));
  // Both requested sizes lose to the picture's 100 x 50, while the position 3, 4 is taken as
  // asked.
  image->SetWidth(7);
  image->SetBounds(3, 4, 5, 6);
  EXPECT_EQ(image->BoundsRect(), Bounds(3, 4, 100, 50));

  // Aligned to the top, the parent decides the width and the picture the height.
  image->SetAlign(alTop);
  EXPECT_EQ(image->BoundsRect(), Bounds(0, 0, form->ClientWidth(), 50));
  // Aligned left, the roles swap: the picture gives the width and the parent the height.
  image->SetAlign(alLeft);
  EXPECT_EQ(image->Width(), 100);
  EXPECT_EQ(image->Height(), form->ClientHeight());
}

// The control counts as opaque when the drawn picture covers all of it and is not transparent. In
// proportion, 120 x 40 shrinks by half to 60 x 20 and leaves 20 rows bare, while 120 x 80 shrinks
// to exactly 60 x 40.
TEST_F(ImageTest, OpacityFollowsThePlacementRule) {
  struct Case {
    const char* what;
    int pw, ph;
    bool stretch, proportional, center, transparent;
    bool opaque;
  };
  // The control is 60 x 40.
  const Case cases[] = {
      {"smaller picture", 30, 20, false, false, false, false, false},
      {"smaller picture stretched", 30, 20, true, false, false, false, true},
      {"stretched but transparent", 30, 20, true, false, false, true, false},
      {"exactly the control's size", 60, 40, false, false, false, false, true},
      {"larger picture, top-left", 70, 50, false, false, false, false, true},
      {"larger picture, centred", 70, 50, false, false, true, false, true},
      {"larger picture shrunk in proportion", 120, 40, false, true, false, false, false},
      {"proportional to the same aspect", 120, 80, false, true, false, false, true},
  };
  // One image serves all cases, so each sets all four settings afresh. The picture comes last, so
  // that its change evaluates opacity with the case's final settings.
  for (const auto& c : cases) {
    image->SetStretch(c.stretch);
    image->SetProportional(c.proportional);
    image->SetCenter(c.center);
    image->SetTransparent(c.transparent);
    SetPicture(c.pw, c.ph);
    EXPECT_EQ(Opaque(), c.opaque) << c.what;
  }
}

TEST_F(ImageTest, ResizingDoesNotReevaluateOpacity) {
  SetPicture(60, 40);
  ASSERT_TRUE(Opaque());
  image->SetBounds(10, 20, 90, 70);  // now the picture leaves a strip uncovered
  EXPECT_TRUE(Opaque());
  image->SetCenter(true);  // a placement setting re-evaluates
  EXPECT_FALSE(Opaque());
}

TEST_F(ImageTest, SettingsRunThePictureChangeOnlyWhenTheyChange) {
  SetPicture(30, 20);
  // Setting the picture invalidated the control; without this the check below would see that
  // instead of the setters, which here only repeat the present values.
  window->invalidated.clear();
  image->SetStretch(false);
  image->SetCenter(false);
  image->SetProportional(false);
  image->SetTransparent(false);
  EXPECT_FALSE(Invalidated());

  image->SetStretch(true);
  EXPECT_TRUE(Invalidated());
  EXPECT_TRUE(Opaque());
  // The check before emptied the record, so this shows that the incremental setting alone, though
  // changed, repaints nothing.
  image->SetIncrementalDisplay(true);
  EXPECT_FALSE(Invalidated());
}

TEST_F(ImageTest, TransparentGoesToTheGraphicButNotToAnIcon) {
  SetPicture(30, 20);
  image->SetTransparent(true);
  EXPECT_TRUE(image->Picture().Graphic()->Transparent());
  SetPicture(30, 20);  // a new graphic takes the setting too
  EXPECT_TRUE(image->Picture().Graphic()->Transparent());

  image->Picture().SetGraphic(std::make_unique<TestIcon>());
  EXPECT_FALSE(image->Picture().Graphic()->Transparent());
}

TEST_F(ImageTest, PaintsThePictureWhereThePlacementPutsIt) {
  const std::uint32_t form = kFormPixel, red = 0xFF0000, blue = 0x0000FF;
  // Centring gives (60 - 4) / 2 = 28 and (40 - 2) / 2 = 19, which added to the control's origin
  // put the picture's corner at (38, 39).
  SetPicture(4, 2);
  image->SetCenter(true);
  // Natural size, centred in 60 x 40 at (10, 20): columns 38..41, rows 39..40.
  window->Paint();
  EXPECT_EQ(window->PixelAt(38, 39), red);
  EXPECT_EQ(window->PixelAt(39, 40), red);
  EXPECT_EQ(window->PixelAt(40, 39), blue);
  EXPECT_EQ(window->PixelAt(41, 40), blue);
  EXPECT_EQ(window->PixelAt(37, 39), form);
  EXPECT_EQ(window->PixelAt(42, 39), form);
  EXPECT_EQ(window->PixelAt(38, 41), form);

  // Stretching wins over the centring still set: each half becomes 30 columns wide, red in 10..39
  // and blue in 40..69.
  image->SetStretch(true);
  window->Paint();
  EXPECT_EQ(window->PixelAt(10, 20), red);
  EXPECT_EQ(window->PixelAt(39, 59), red);
  EXPECT_EQ(window->PixelAt(40, 20), blue);
  EXPECT_EQ(window->PixelAt(69, 59), blue);
  EXPECT_EQ(window->PixelAt(70, 59), form);
  EXPECT_EQ(window->PixelAt(69, 60), form);
}

TEST_F(ImageTest, DrawsALoadedBitmapPixelForPixel) {
  image->Picture().LoadFromFile((kFixtures / "pal8.bmp").string());
  window->Paint();
  const TBitmap& b = *image->Picture().Bitmap();
  // The picture is drawn at its natural size from the control's corner, hence the offsets 10 and
  // 20. The mask drops the alpha byte, which the window's pixels do not carry.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(window->PixelAt(10 + x, 20 + y), b.PixelArgb(x, y) & 0xFFFFFF) << x << "," << y;
}

TEST_F(ImageTest, DesigningDrawsADashedOutline) {
  image->SetDesigning(true);
  window->Paint();
  // The corners are checked because a dashed line may have gaps elsewhere; the point inside shows
  // that nothing is filled.
  EXPECT_EQ(window->PixelAt(10, 20), 0u);
  EXPECT_EQ(window->PixelAt(69, 59), 0u);
  EXPECT_EQ(window->PixelAt(30, 40), kFormPixel);
}

TEST_F(ImageTest, CanvasMakesABitmapOfTheControlsSize) {
  // Asking an empty image for its canvas has a side effect: it puts a new bitmap into the picture.
  TCanvas& canvas = image->Canvas();
  ASSERT_NE(image->Picture().Bitmap(), nullptr);
  EXPECT_EQ(image->Picture().Width(), 60);
  EXPECT_EQ(image->Picture().Height(), 40);
  EXPECT_EQ(&canvas, &image->Picture().Bitmap()->Canvas());
  // Creating the bitmap may have invalidated the control, so the record is emptied before the
  // drawing that is to be tested.
  window->invalidated.clear();
  canvas.FillRect({0, 0, 5, 5});  // drawing is a change of the picture
  EXPECT_TRUE(Invalidated());

  image->Picture().SetGraphic(std::make_unique<TestIcon>());
  // Caught by hand because the message is checked too; the failure line covers a call that returns
  // without throwing.
  try {
    image->Canvas();
    ADD_FAILURE() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Can only modify an image if it contains a bitmap");
  }
}

TEST_F(ImageTest, ProgressRepaintsOnlyWithIncrementalDisplay) {
  SetPicture(30, 20);
  int calls = 0;
  image->OnProgress = [&](TObject* sender, TProgressStage stage, int percent, bool redraw,
                          const TRect&, const std::string& message) {
    EXPECT_EQ(sender, &image->Picture());
    EXPECT_EQ(stage, psRunning);
    EXPECT_EQ(percent, 30);
    EXPECT_TRUE(redraw);
    EXPECT_EQ(message, "loading");
    ++calls;
  };
  // The update count only grows, so it is compared with this starting value. The handler is called
  // with or without incremental display; only the immediate repaint depends on the setting.
  const int updates = window->updates;
  image->Picture().Progress(psRunning, 30, true, {0, 0, 30, 5}, "loading");
  EXPECT_EQ(window->updates, updates);
  EXPECT_EQ(calls, 1);

  image->SetIncrementalDisplay(true);
  image->Picture().Progress(psRunning, 30, true, {0, 0, 30, 5}, "loading");
  EXPECT_GT(window->updates, updates);
  EXPECT_EQ(calls, 2);
}

TEST_F(ImageTest, NewPaletteIsRealisedOnceTheControlShowsOnTheActiveForm) {
  window->host().HostFocusChanged(true, false);
  image->SetVisible(false);
  image->Picture().LoadFromFile((kFixtures / "pal8.bmp").string());
  EXPECT_TRUE(image->Picture().Graphic()->PaletteModified());  // hidden: left for later
  image->SetVisible(true);
  // Changing a setting runs the picture change again, this time with the control visible, and by
  // then the palette's modified mark must be gone.
  image->SetStretch(true);
  EXPECT_FALSE(image->Picture().Graphic()->PaletteModified());
  backend.Pump();  // outside painting the query is posted
  EXPECT_EQ(window->paletteQueries, 1);

  // A true-colour picture has no palette to realise.
  SetPicture(4, 4);
  // The query count is cumulative: still 1 means the second picture added none.
  backend.Pump();
  EXPECT_EQ(window->paletteQueries, 1);
}

TEST_F(ImageTest, OnGlassTheDestinationIsPaintedOpaque) {
  // A transparent bitmap's key colour shows the form normally, but not on glass, where the
  // picture is drawn through an opaque buffer.
  auto b = std::make_unique<TBitmap>(60, 40);  // white, so the key is white
  image->Picture().SetGraphic(std::move(b));
  image->SetTransparent(true);
  window->Paint();
  EXPECT_EQ(window->PixelAt(30, 30), kFormPixel);
  // Nothing but the glass flag differs between the two paints. The key-coloured pixel showed the
  // form before; now it comes out as 0, from the buffer instead of the form.
  window->glass = true;
  window->Paint();
  EXPECT_EQ(window->PixelAt(30, 30), 0u);
}

}  // namespace
