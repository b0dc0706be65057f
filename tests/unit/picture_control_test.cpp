// What every picture control does, run for the image control and the skin's picture button alike
// on the recording backend: auto-size, opacity and repaint following picture and setting changes,
// the palette check, progress, the canvas and what it paints, also on glass.
#include "platform/core/picture_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "controls/organicShapeButton.h"
#include "platform/core/exceptions.h"
#include "platform/core/graphics/bitmap.h"
#include "platform/core/graphics/cairo_ptr.h"
#include "platform/core/graphics/canvas.h"
#include "platform/core/image.h"
#include "platform/core/palette_check.h"
#include "platform/core/panel.h"
#include "tests/unit/skin_fixtures.h"

namespace {

using namespace skin_test;

const std::filesystem::path kFixtures = std::filesystem::path(MV_SOURCE_DIR) / "tests/fixtures/bmp";

// A graphic the tests control: its kind (a metafile or an icon keeps its own transparency and
// has no drawing surface), its palette, and a drawing that can fill the left half of its rectangle
// red and then fail.
class FakeGraphic : public TGraphic {
 public:
  explicit FakeGraphic(TGraphicKind kind = TGraphicKind::Metafile, bool withPalette = false)
      : kind_(kind), with_palette_(withPalette) {
    if (withPalette) SetPalette({{1, 2, 3}, {4, 5, 6}});
  }
  TGraphicKind Kind() const override { return kind_; }
  int Width() const override { return 4; }
  int Height() const override { return 4; }
  void Draw(TCanvas& canvas, const TRect& rect) const override {
    if (onDraw) onDraw();
    if (!fails) return;
    cairo_t* cr = canvas.Handle();
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, rect.Left, rect.Top, rect.Width() / 2.0, rect.Height());
    cairo_fill(cr);
    throw Exception("drawing failed");
  }
  std::unique_ptr<TGraphic> Clone() const override {
    auto copy = std::make_unique<FakeGraphic>(kind_, with_palette_);
    copy->fails = fails;
    return copy;
  }
  void Assign(const TGraphic&) override {}

  bool fails = false;
  std::function<void()> onDraw;

 private:
  TGraphicKind kind_;
  bool with_palette_;
};

// A bitmap whose left half is red and right half blue.
std::unique_ptr<TBitmap> Halves(int w, int h) {
  auto b = std::make_unique<TBitmap>(w, h);
  b->Canvas().Brush.Color = RGB(255, 0, 0);
  b->Canvas().FillRect({0, 0, w / 2, h});
  b->Canvas().Brush.Color = RGB(0, 0, 255);
  b->Canvas().FillRect({w / 2, 0, w, h});
  return b;
}

// The control painted on its own onto a transparent 32-bit surface, so alpha can be read back.
class AlphaPaint {
 public:
  explicit AlphaPaint(const TControl& c)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.Width(), c.Height())) {}
  void Fill(double r, double g, double b) {
    const CairoContextPtr cr(cairo_create(surface_.get()));
    cairo_set_source_rgb(cr.get(), r, g, b);
    cairo_paint(cr.get());
  }
  void Paint(TControl& c) {
    TCanvas canvas(surface_.get());
    c.Paint(canvas);
  }
  std::uint32_t At(int x, int y) {
    cairo_surface_flush(surface_.get());
    const unsigned char* row = cairo_image_surface_get_data(surface_.get()) +
                               y * cairo_image_surface_get_stride(surface_.get());
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  }

 private:
  CairoSurfacePtr surface_;
};

// A control of the type under test at (10, 20), 60 x 40, on a shown form, in an empty current
// directory (so the button finds no state pictures).
template <class Control>
class PictureControlTest : public ::testing::Test {
 protected:
  PictureControlTest() {
    control = Make();
    window->invalidated.clear();
  }

  Control* Make() {
    auto* c = new Control(ui.form);
    c->SetParent(ui.form);
    c->SetBounds(10, 20, 60, 40);
    return c;
  }
  void SetPicture(int w, int h) { control->Picture().SetGraphic(Halves(w, h)); }
  bool Opaque() const { return control->ControlStyle() & csOpaque; }
  // Whether the control's area was invalidated since the last check.
  bool Invalidated() {
    const TRect area = control->BoundsRect();
    const bool hit = std::any_of(window->invalidated.begin(), window->invalidated.end(),
                                 [&](const TRect& r) { return r == area; });
    window->invalidated.clear();
    return hit;
  }

  TempCurrentDir cwd;
  ShownForm ui;
  TestWindow* window = ui.window;
  Control* control = nullptr;
};

// Gives each type its own name in the test names.
struct ControlName {
  template <class T>
  static std::string GetName(int) {
    return std::is_same_v<T, TImage> ? "Image" : "OrganicShapeButton";
  }
};

using PictureControls = ::testing::Types<TImage, TOrganicShapeButton>;
TYPED_TEST_SUITE(PictureControlTest, PictureControls, ControlName);

TYPED_TEST(PictureControlTest, NewControlIsEmptyAndDrawsNothing) {
  TypeParam fresh(nullptr);
  EXPECT_EQ(fresh.Width(), 105);
  EXPECT_EQ(fresh.Height(), 105);
  EXPECT_EQ(fresh.Picture().Graphic(), nullptr);
  EXPECT_TRUE(fresh.ControlStyle() & csReplicatable);
  EXPECT_TRUE(fresh.ControlStyle() & csPannable);
  EXPECT_FALSE(fresh.ControlStyle() & csOpaque);
  EXPECT_FALSE(fresh.Center() || fresh.Stretch() || fresh.Proportional() || fresh.Transparent() ||
               fresh.IncrementalDisplay() || fresh.AutoSize());

  this->window->Paint();
  EXPECT_EQ(this->window->PixelAt(10, 20), kFormPixel);
  EXPECT_EQ(this->window->PixelAt(69, 59), kFormPixel);
}

TYPED_TEST(PictureControlTest, PictureChangeResizesAnAutoSizedControlAndRepaints) {
  auto* c = this->control;
  c->SetAutoSize(true);  // an empty picture proposes 0 x 0 at run time
  EXPECT_EQ(c->Width(), 0);
  EXPECT_EQ(c->Height(), 0);
  this->SetPicture(100, 50);
  EXPECT_EQ(c->BoundsRect(), Bounds(10, 20, 100, 50));
  EXPECT_TRUE(this->Invalidated());

  // Emptying the picture resizes nothing at that point.
  c->Picture().SetGraphic(nullptr);
  EXPECT_EQ(c->BoundsRect(), Bounds(10, 20, 100, 50));
  EXPECT_TRUE(this->Invalidated());
  EXPECT_FALSE(this->Opaque());
}

TYPED_TEST(PictureControlTest, WithoutAutoSizeThePictureLeavesTheBounds) {
  this->SetPicture(100, 50);
  EXPECT_EQ(this->control->BoundsRect(), Bounds(10, 20, 60, 40));
}

TYPED_TEST(PictureControlTest, AutoSizeProposalIsAskedWheneverBoundsAreSet) {
  auto* c = this->control;
  this->SetPicture(100, 50);
  c->SetAutoSize(true);
  EXPECT_EQ(c->BoundsRect(), Bounds(10, 20, 100, 50));
  c->SetWidth(7);
  c->SetBounds(3, 4, 5, 6);
  EXPECT_EQ(c->BoundsRect(), Bounds(3, 4, 100, 50));

  // Aligned to the top, the parent decides the width and the picture the height.
  c->SetAlign(alTop);
  EXPECT_EQ(c->BoundsRect(), Bounds(0, 0, this->ui.form->ClientWidth(), 50));
  c->SetAlign(alLeft);
  EXPECT_EQ(c->Width(), 100);
  EXPECT_EQ(c->Height(), this->ui.form->ClientHeight());
}

TYPED_TEST(PictureControlTest, OpacityFollowsThePlacementRule) {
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
  auto* c = this->control;
  for (const auto& k : cases) {
    c->SetStretch(k.stretch);
    c->SetProportional(k.proportional);
    c->SetCenter(k.center);
    c->SetTransparent(k.transparent);
    this->SetPicture(k.pw, k.ph);
    EXPECT_EQ(this->Opaque(), k.opaque) << k.what;
  }
}

TYPED_TEST(PictureControlTest, ResizingDoesNotReevaluateOpacity) {
  this->SetPicture(60, 40);
  ASSERT_TRUE(this->Opaque());
  this->control->SetBounds(10, 20, 90, 70);  // now the picture leaves a strip uncovered
  EXPECT_TRUE(this->Opaque());
  this->control->SetCenter(true);  // a placement setting re-evaluates
  EXPECT_FALSE(this->Opaque());
}

TYPED_TEST(PictureControlTest, PlacementSettingsRepaintOnlyWhenTheyChange) {
  auto* c = this->control;
  this->SetPicture(30, 20);
  const struct {
    const char* name;
    void (TPictureControl::*set)(bool);
  } settings[] = {
      {"Stretch", &TPictureControl::SetStretch},
      {"Center", &TPictureControl::SetCenter},
      {"Proportional", &TPictureControl::SetProportional},
      {"Transparent", &TPictureControl::SetTransparent},
  };
  for (const auto& s : settings) {
    this->window->invalidated.clear();
    (c->*s.set)(false);
    EXPECT_FALSE(this->Invalidated()) << s.name << " set to its own value";
    (c->*s.set)(true);
    EXPECT_TRUE(this->Invalidated()) << s.name << " changed";
  }
  c->SetIncrementalDisplay(true);
  EXPECT_FALSE(this->Invalidated()) << "IncrementalDisplay only stores";

  // Stretched over the whole control the picture covers it, unless it keeps its aspect or is drawn
  // transparent.
  c->SetCenter(false);
  EXPECT_FALSE(this->Opaque());
  c->SetProportional(false);
  EXPECT_FALSE(this->Opaque());
  c->SetTransparent(false);
  EXPECT_TRUE(this->Opaque());
  EXPECT_FALSE(c->Picture().Graphic()->Transparent());
  c->SetTransparent(true);
  EXPECT_FALSE(this->Opaque());
  EXPECT_TRUE(c->Picture().Graphic()->Transparent());
}

TYPED_TEST(PictureControlTest, TransparentGoesToTheGraphicButNotToAMetafileOrAnIcon) {
  auto* c = this->control;
  this->SetPicture(30, 20);
  c->SetTransparent(true);
  EXPECT_TRUE(c->Picture().Graphic()->Transparent());
  this->SetPicture(30, 20);  // a new graphic takes the setting too
  EXPECT_TRUE(c->Picture().Graphic()->Transparent());

  for (TGraphicKind kind : {TGraphicKind::Metafile, TGraphicKind::Icon}) {
    c->Picture().SetGraphic(std::make_unique<FakeGraphic>(kind));
    EXPECT_FALSE(c->Picture().Graphic()->Transparent()) << int(kind);
  }
}

TYPED_TEST(PictureControlTest, PaintsThePictureWhereThePlacementPutsIt) {
  auto* window = this->window;
  const std::uint32_t form = kFormPixel, red = 0xFF0000, blue = 0x0000FF;
  this->SetPicture(4, 2);
  this->control->SetCenter(true);
  // Natural size, centred in 60 x 40 at (10, 20): columns 38..41, rows 39..40.
  window->Paint();
  EXPECT_EQ(window->PixelAt(38, 39), red);
  EXPECT_EQ(window->PixelAt(39, 40), red);
  EXPECT_EQ(window->PixelAt(40, 39), blue);
  EXPECT_EQ(window->PixelAt(41, 40), blue);
  EXPECT_EQ(window->PixelAt(37, 39), form);
  EXPECT_EQ(window->PixelAt(42, 39), form);
  EXPECT_EQ(window->PixelAt(38, 41), form);

  this->control->SetStretch(true);
  window->Paint();
  EXPECT_EQ(window->PixelAt(10, 20), red);
  EXPECT_EQ(window->PixelAt(39, 59), red);
  EXPECT_EQ(window->PixelAt(40, 20), blue);
  EXPECT_EQ(window->PixelAt(69, 59), blue);
  EXPECT_EQ(window->PixelAt(70, 59), form);
  EXPECT_EQ(window->PixelAt(69, 60), form);
}

TYPED_TEST(PictureControlTest, DrawsALoadedBitmapPixelForPixel) {
  this->control->Picture().LoadFromFile((kFixtures / "pal8.bmp").string());
  this->window->Paint();
  const TBitmap& b = *this->control->Picture().Bitmap();
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(this->window->PixelAt(10 + x, 20 + y), b.PixelArgb(x, y) & 0xFFFFFF)
          << x << "," << y;
}

TYPED_TEST(PictureControlTest, DesigningDrawsADashedOutline) {
  auto* c = this->control;
  c->SetDesigning(true);
  this->window->Paint();
  EXPECT_EQ(this->window->PixelAt(10, 20), 0u);
  EXPECT_EQ(this->window->PixelAt(69, 59), 0u);
  EXPECT_EQ(this->window->PixelAt(30, 40), kFormPixel);

  for (bool designing : {false, true}) {
    c->SetDesigning(designing);
    AlphaPaint paint(*c);
    paint.Paint(*c);
    EXPECT_EQ(paint.At(5, 0) >> 24, designing ? 0xFFu : 0u) << designing;
    EXPECT_EQ(paint.At(20, 0), 0u) << "a gap of the dashes";
    EXPECT_EQ(paint.At(25, 20), 0u) << "the brush is hollow";
  }
}

TYPED_TEST(PictureControlTest, CanvasMakesABitmapOfTheControlsSize) {
  auto* c = this->control;
  TCanvas& canvas = c->Canvas();
  ASSERT_NE(c->Picture().Bitmap(), nullptr);
  EXPECT_EQ(c->Picture().Width(), 60);
  EXPECT_EQ(c->Picture().Height(), 40);
  EXPECT_EQ(&canvas, &c->Picture().Bitmap()->Canvas());
  this->window->invalidated.clear();
  canvas.FillRect({0, 0, 5, 5});  // drawing is a change of the picture
  EXPECT_TRUE(this->Invalidated());

  for (TGraphicKind kind : {TGraphicKind::Metafile, TGraphicKind::Icon}) {
    c->Picture().SetGraphic(std::make_unique<FakeGraphic>(kind));
    try {
      c->Canvas();
      ADD_FAILURE() << "no error for a picture that holds no bitmap";
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), "Can only modify an image if it contains a bitmap");
    }
  }
}

TYPED_TEST(PictureControlTest, ProgressRepaintsAtOnceOnlyWithIncrementalDisplay) {
  auto* c = this->control;
  this->SetPicture(30, 20);
  int reported = 0;
  c->OnProgress = [&](TObject* sender, TProgressStage stage, int percent, bool, const TRect& rect,
                      const std::string& message) {
    ++reported;
    EXPECT_EQ(sender, &c->Picture());
    EXPECT_EQ(stage, psRunning);
    EXPECT_EQ(percent, 40);
    EXPECT_EQ(rect, (TRect{0, 0, 8, 3}));
    EXPECT_EQ(message, "rows");
  };
  const struct {
    bool incremental, redrawNow;
    int updates;
  } cases[] = {{false, false, 0}, {false, true, 0}, {true, false, 0}, {true, true, 1}};
  for (const auto& k : cases) {
    c->SetIncrementalDisplay(k.incremental);
    const int updates = this->window->updates, before = reported;
    c->Picture().Progress(psRunning, 40, k.redrawNow, {0, 0, 8, 3}, "rows");
    EXPECT_EQ(this->window->updates - updates, k.updates) << k.incremental << k.redrawNow;
    EXPECT_EQ(reported - before, 1);
  }
}

TYPED_TEST(PictureControlTest, NewPaletteIsRealisedOnceTheControlShowsOnTheActiveForm) {
  auto* c = this->control;
  this->window->host().HostFocusChanged(true, false);
  c->SetVisible(false);
  c->Picture().LoadFromFile((kFixtures / "pal8.bmp").string());
  EXPECT_TRUE(c->Picture().Graphic()->PaletteModified());  // hidden: left for later
  c->SetVisible(true);
  c->SetStretch(true);
  EXPECT_FALSE(c->Picture().Graphic()->PaletteModified());
  this->ui.backend.Pump();  // outside painting the query is posted
  EXPECT_EQ(this->window->paletteQueries, 1);

  // A true-colour picture has no palette to realise.
  this->SetPicture(4, 4);
  this->ui.backend.Pump();
  EXPECT_EQ(this->window->paletteQueries, 1);
}

TYPED_TEST(PictureControlTest, PaletteCheckAsksTheActiveFormOnlyWhenThePaletteChanged) {
  auto* b = this->control;
  auto* window = this->window;
  auto& backend = this->ui.backend;
  auto* loose = new TPanel(nullptr);  // a parent that is no form
  const struct {
    const char* name;
    std::function<void(FakeGraphic&)> arrange;
    bool synchronous;
    bool answer, flagAfter;
    int postedQueries, syncQueries;
  } cases[] = {
      {"changed palette, posted", [](FakeGraphic&) {}, false, true, false, 1, 0},
      {"changed palette, while drawing", [](FakeGraphic&) {}, true, true, false, 0, 1},
      {"flag clear", [](FakeGraphic& g) { g.SetPaletteModified(false); }, false, false, false, 0,
       0},
      {"hidden control", [&](FakeGraphic&) { b->SetVisible(false); }, false, false, true, 0, 0},
      {"loading", [&](FakeGraphic&) { b->BeginLoading(); }, false, false, true, 0, 0},
      {"inactive form", [&](FakeGraphic&) { window->host().HostFocusChanged(false, false); }, false,
       false, true, 0, 0},
      {"no form above", [&](FakeGraphic&) { b->SetParent(loose); }, false, false, true, 0, 0},
  };
  for (const auto& c : cases) {
    FakeGraphic graphic(TGraphicKind::Bitmap, true);
    c.arrange(graphic);
    const int posted = backend.postedMessages, before = window->paletteQueries;
    EXPECT_EQ(QueryPictureControlPalette(*b, &graphic, c.synchronous), c.answer) << c.name;
    EXPECT_EQ(graphic.PaletteModified(), c.flagAfter) << c.name;
    EXPECT_EQ(window->paletteQueries - before, c.syncQueries) << c.name;
    EXPECT_EQ(backend.postedMessages - posted, c.postedQueries) << c.name;
    backend.Pump();
    EXPECT_EQ(window->paletteQueries - before, c.syncQueries + c.postedQueries) << c.name;
    // Back to a visible, loaded control on the active form for the next case.
    b->SetParent(this->ui.form);
    b->SetVisible(true);
    b->EndLoading();
    window->host().HostFocusChanged(true, false);
  }
  FakeGraphic noPalette(TGraphicKind::Bitmap, false);
  noPalette.SetPaletteModified(true);
  EXPECT_FALSE(QueryPictureControlPalette(*b, &noPalette, false));
  EXPECT_FALSE(noPalette.PaletteModified()) << "a graphic without a palette just drops the flag";
  EXPECT_FALSE(QueryPictureControlPalette(*b, nullptr, false));
  delete loose;

  // A palette bitmap loaded into the control is realised by a posted query.
  WriteBmp("palette.bmp", 4, 4, RGB(200, 0, 0), 8);
  const int before = window->paletteQueries;
  b->Picture().LoadFromFile("palette.bmp");
  EXPECT_FALSE(b->Picture().Graphic()->PaletteModified());
  backend.Pump();
  EXPECT_EQ(window->paletteQueries - before, 1);
}

TYPED_TEST(PictureControlTest, OnGlassTheDestinationIsPaintedOpaque) {
  // A transparent bitmap's key colour shows the form normally, but not on glass, where the
  // picture is drawn through an opaque buffer.
  auto* c = this->control;
  c->Picture().SetGraphic(std::make_unique<TBitmap>(60, 40));  // white, so the key is white
  c->SetTransparent(true);
  this->window->Paint();
  EXPECT_EQ(this->window->PixelAt(30, 30), kFormPixel);
  this->window->glass = true;
  this->window->Paint();
  EXPECT_EQ(this->window->PixelAt(30, 30), 0u);
}

TYPED_TEST(PictureControlTest, OnGlassEveryDestinationPixelIsMadeOpaque) {
  // A picture drawn fully see-through: only the glass step can make its pixels opaque.
  for (bool glass : {false, true}) {
    auto* c = this->Make();
    TBitmap own(8, 8);
    own.Canvas().Brush.Color = RGB(90, 90, 90);
    own.Canvas().FillRect({0, 0, 8, 8});
    c->Picture().SetGraphic(&own);
    c->SetTransparent(true);
    this->window->glass = glass;
    AlphaPaint paint(*c);
    paint.Paint(*c);
    for (auto [x, y] : {std::pair{0, 0}, {7, 7}, {3, 5}})
      EXPECT_EQ(paint.At(x, y) >> 24, glass ? 0xFFu : 0u) << "glass " << glass << " at " << x;
    EXPECT_EQ(paint.At(8, 8) >> 24, 0u) << "outside the destination nothing is drawn";
    delete c;
  }
}

TYPED_TEST(PictureControlTest, OnGlassAFailedDrawingStillEndsTheBufferedPaint) {
  auto* c = this->control;
  auto graphic = std::make_unique<FakeGraphic>(TGraphicKind::Bitmap);
  graphic->fails = true;
  bool drawingWhilePainting = false;
  graphic->onDraw = [&] { drawingWhilePainting = c->Drawing(); };
  c->Picture().SetGraphic(std::move(graphic));
  this->window->glass = true;
  AlphaPaint paint(*c);
  paint.Fill(0, 1, 0);
  EXPECT_THROW(paint.Paint(*c), Exception);
  EXPECT_TRUE(drawingWhilePainting);
  EXPECT_FALSE(c->Drawing()) << "the guard is restored when drawing fails";
  // The buffer was copied as far as it was drawn: the red half, and the undrawn half without the
  // alpha step; outside the destination the surface is untouched.
  EXPECT_EQ(paint.At(1, 1), 0xFFFF0000u);
  EXPECT_EQ(paint.At(3, 1), 0u);
  EXPECT_EQ(paint.At(10, 10), 0xFF00FF00u);
}

}  // namespace
