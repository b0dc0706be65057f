// The skin's picture button on the recording backend, with small state picture files in a
// temporary current directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/organicShapeButton.h"
#include "controls/skin_classes.h"
#include "platform/core/class_registry.h"
#include "platform/core/exceptions.h"
#include "platform/core/graphics/canvas.h"
#include "platform/core/palette_check.h"
#include "platform/core/panel.h"
#include "tests/unit/skin_fixtures.h"

namespace {

using namespace skin_test;

constexpr TColor kNormal = RGB(200, 0, 0);
constexpr TColor kOver = RGB(0, 200, 0);
constexpr TColor kDown = RGB(0, 0, 200);
constexpr TColor kOwn = RGB(90, 90, 90);  // a picture set in code, no state file

// A graphic the tests control: its kind, its palette, and a drawing that fills the left half of
// its rectangle red and then fails.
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

class ButtonTest : public ::testing::Test {
 protected:
  ButtonTest() { window->invalidated.clear(); }

  // A button at (20, 30), 50 x 40 unless the state files resize it.
  TOrganicShapeButton* MakeButton() {
    auto* b = new TOrganicShapeButton(ui.form);
    b->SetParent(ui.form);
    b->SetBounds(20, 30, 50, 40);
    return b;
  }
  static void WriteStateFiles() {
    WriteBmp(kNormalStatePicture, 30, 20, kNormal);
    WriteBmp(kOverStatePicture, 40, 25, kOver);
    WriteBmp(kDownStatePicture, 16, 16, kDown);
  }
  // The colour of the shown picture, or clNone while it is empty.
  static TColor Shown(const TOrganicShapeButton& b) {
    const TBitmap* bitmap = b.Picture().Bitmap();
    return bitmap && !bitmap->Empty() ? bitmap->Pixel(0, 0) : clNone;
  }
  static void SetOwnPicture(TOrganicShapeButton& b) {
    TBitmap own(8, 8);
    own.Canvas().Brush.Color = kOwn;
    own.Canvas().FillRect({0, 0, 8, 8});
    b.Picture().SetGraphic(&own);
  }

  TempCurrentDir cwd;
  ShownForm ui;
  TestWindow* window = ui.window;
};

TEST_F(ButtonTest, ConstructionTakesTheNormalStatePictureWhenPresent) {
  TOrganicShapeButton without(nullptr);
  EXPECT_EQ(without.Width(), 105);
  EXPECT_EQ(without.Height(), 105);
  EXPECT_EQ(without.Picture().Graphic(), nullptr);
  EXPECT_TRUE(without.ControlStyle() & csReplicatable);
  EXPECT_TRUE(without.ControlStyle() & csPannable);

  WriteBmp(kNormalStatePicture, 30, 20, kNormal);
  auto* b = new TOrganicShapeButton(ui.form);
  b->SetParent(ui.form);
  b->SetLeft(10);
  EXPECT_EQ(b->Width(), 105);
  EXPECT_EQ(b->Height(), 105);
  EXPECT_EQ(Shown(*b), kNormal);
  // Drawn at its natural size at the top-left corner; the rest of the button shows the form.
  EXPECT_EQ(b->DestRect(), (TRect{0, 0, 30, 20}));
  EXPECT_FALSE(b->ControlStyle() & csOpaque);
  window->Paint();
  EXPECT_EQ(window->PixelAt(10 + 29, 19), 0xC80000u);
  EXPECT_EQ(window->PixelAt(10 + 30, 19), kFormPixel);
  EXPECT_EQ(window->PixelAt(10 + 29, 20), kFormPixel);
  b->SetCenter(true);
  EXPECT_EQ(b->DestRect(), (TRect{37, 42, 67, 62}));
  EXPECT_TRUE(ui.backend.messageBoxes.empty());
}

TEST_F(ButtonTest, PictureFollowsThePointerThroughTheStateFiles) {
  WriteStateFiles();
  TOrganicShapeButton* b = MakeButton();
  SetOwnPicture(*b);
  const struct {
    const char* step;
    std::function<void()> act;
    TColor shown;
  } steps[] = {
      {"move over", [&] { window->MouseMove(25, 35); }, kOver},
      {"press", [&] { window->MouseDown(25, 35); }, kDown},
      {"move while held", [&] { window->MouseMove(26, 35); }, kOver},
      {"release", [&] { window->MouseUp(26, 35); }, kNormal},
      {"move again", [&] { window->MouseMove(27, 36); }, kOver},
      {"leave", [&] { window->MouseMove(200, 150); }, kNormal},
      {"back in", [&] { window->MouseMove(27, 36); }, kOver},
      {"leave the window", [&] { window->MouseLeave(); }, kNormal},
  };
  for (const auto& s : steps) {
    window->invalidated.clear();
    s.act();
    EXPECT_EQ(Shown(*b), s.shown) << s.step;
    EXPECT_FALSE(window->invalidated.empty()) << s.step << ": the swap repaints";
  }
  EXPECT_TRUE(ui.backend.messageBoxes.empty());
}

TEST_F(ButtonTest, LeftPressCapturesUntilTheReleaseWhichClicksOnlyInside) {
  WriteStateFiles();
  const struct {
    int releaseX, releaseY;
    std::vector<std::string> events;
  } cases[] = {
      {30, 40, {"down", "move", "click", "up"}},
      {250, 180, {"down", "move", "up"}},
  };
  for (const auto& c : cases) {
    TOrganicShapeButton* b = MakeButton();
    std::vector<std::string> events;
    b->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
      events.push_back("down");
    };
    b->OnMouseMove = [&](TObject*, TShiftState, int, int) { events.push_back("move"); };
    b->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
    b->OnClick = [&](TObject*) { events.push_back("click"); };

    window->MouseDown(25, 35);
    EXPECT_TRUE(window->captured);
    EXPECT_EQ(Shown(*b), kDown);
    // Far outside the button the move still reaches it, and the down picture is gone.
    window->MouseMove(280, 190);
    EXPECT_EQ(Shown(*b), kOver);
    window->MouseUp(c.releaseX, c.releaseY);
    EXPECT_FALSE(window->captured);
    EXPECT_EQ(Shown(*b), kNormal);
    EXPECT_EQ(events, c.events) << "released at " << c.releaseX << "," << c.releaseY;
    delete b;
  }
}

TEST_F(ButtonTest, RightAndMiddlePressesTakeNoCapture) {
  WriteStateFiles();
  for (TMouseButton button : {TMouseButton::mbRight, TMouseButton::mbMiddle}) {
    TOrganicShapeButton* b = MakeButton();
    int moves = 0, clicks = 0, ups = 0;
    b->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++moves; };
    b->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    b->OnClick = [&](TObject*) { ++clicks; };
    window->MouseMove(25, 35);
    window->MouseDown(25, 35, button);
    EXPECT_FALSE(window->captured);
    EXPECT_EQ(Shown(*b), kDown) << "every button loads the down picture";
    window->MouseMove(250, 180);
    window->MouseUp(250, 180, button);
    EXPECT_EQ(moves, 1) << "no move reaches the button once the pointer is off it";
    EXPECT_EQ(ups, 0);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Shown(*b), kNormal) << "leaving brings the normal picture back";
    delete b;
  }
}

TEST_F(ButtonTest, AutoSizeTakesEachStatePicturesSize) {
  WriteStateFiles();
  TOrganicShapeButton* b = MakeButton();
  b->SetAutoSize(true);
  const struct {
    std::function<void()> act;
    int w, h;
  } steps[] = {
      {[&] { window->MouseMove(25, 35); }, 40, 25},
      {[&] { window->MouseDown(25, 35); }, 16, 16},
      {[&] { window->MouseUp(25, 35); }, 30, 20},
      {[&] { window->MouseLeave(); }, 30, 20},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(b->Left(), 20);
    EXPECT_EQ(b->Top(), 30);
    EXPECT_EQ(b->Width(), s.w);
    EXPECT_EQ(b->Height(), s.h);
  }
}

TEST_F(ButtonTest, EventsFireWithoutStateFilesAndThePictureStays) {
  TOrganicShapeButton* b = MakeButton();
  SetOwnPicture(*b);
  b->SetCursor(TCursor::crHandPoint);
  std::vector<std::string> events;
  b->OnMouseEnter = [&](TObject*) { events.push_back("enter"); };
  b->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
    events.push_back("down " + std::to_string(x) + "," + std::to_string(y));
  };
  b->OnMouseMove = [&](TObject*, TShiftState, int, int) { events.push_back("move"); };
  b->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
  b->OnClick = [&](TObject*) { events.push_back("click"); };
  b->OnMouseLeave = [&](TObject*) { events.push_back("leave"); };

  window->MouseMove(25, 35);
  EXPECT_EQ(window->cursor, TCursor::crHandPoint);
  window->MouseDown(25, 35);
  window->MouseUp(25, 35);
  window->MouseMove(200, 150);
  EXPECT_EQ(window->cursor, TCursor::crDefault);
  EXPECT_EQ(events,
            (std::vector<std::string>{"enter", "move", "down 5,5", "click", "up", "leave"}));
  EXPECT_EQ(Shown(*b), kOwn);
}

TEST_F(ButtonTest, PlacementSettingsRepaintOnlyWhenTheyChange) {
  TOrganicShapeButton* b = MakeButton();
  SetOwnPicture(*b);
  const struct {
    const char* name;
    void (TOrganicShapeButton::*set)(bool);
  } settings[] = {
      {"Stretch", &TOrganicShapeButton::SetStretch},
      {"Center", &TOrganicShapeButton::SetCenter},
      {"Proportional", &TOrganicShapeButton::SetProportional},
      {"Transparent", &TOrganicShapeButton::SetTransparent},
  };
  for (const auto& s : settings) {
    window->invalidated.clear();
    (b->*s.set)(false);
    EXPECT_TRUE(window->invalidated.empty()) << s.name << " set to its own value";
    (b->*s.set)(true);
    EXPECT_FALSE(window->invalidated.empty()) << s.name << " changed";
  }
  // Stretched over the whole button the picture covers it, unless it keeps its aspect or is drawn
  // transparent.
  EXPECT_FALSE(b->ControlStyle() & csOpaque);
  b->SetProportional(false);
  EXPECT_FALSE(b->ControlStyle() & csOpaque);
  b->SetTransparent(false);
  EXPECT_TRUE(b->ControlStyle() & csOpaque);
  EXPECT_FALSE(b->Picture().Graphic()->Transparent());
  b->SetTransparent(true);
  EXPECT_FALSE(b->ControlStyle() & csOpaque);
  EXPECT_TRUE(b->Picture().Graphic()->Transparent());
}

TEST_F(ButtonTest, CanvasOfAnEmptyButtonIsANewBitmapOfItsSize) {
  TOrganicShapeButton* b = MakeButton();
  b->SetBounds(0, 0, 18, 20);
  TCanvas& canvas = b->Canvas();
  ASSERT_NE(b->Picture().Bitmap(), nullptr);
  EXPECT_EQ(b->Picture().Width(), 18);
  EXPECT_EQ(b->Picture().Height(), 20);
  EXPECT_EQ(&canvas, &b->Picture().Bitmap()->Canvas());

  b->Picture().SetGraphic(std::make_unique<FakeGraphic>(TGraphicKind::Metafile));
  try {
    b->Canvas();
    ADD_FAILURE() << "no error for a picture that holds no bitmap";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Can only modify an image if it contains a bitmap");
  }
}

// The button painted on its own onto a transparent 32-bit surface, so alpha can be read back.
class GlassPaint {
 public:
  explicit GlassPaint(TOrganicShapeButton& b)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.Width(), b.Height())) {}
  ~GlassPaint() { cairo_surface_destroy(surface_); }
  void Fill(double r, double g, double b) {
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  void Paint(TOrganicShapeButton& b) {
    TCanvas canvas(surface_);
    b.Paint(canvas);
  }
  std::uint32_t At(int x, int y) {
    cairo_surface_flush(surface_);
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  }

 private:
  cairo_surface_t* surface_;
};

TEST_F(ButtonTest, OnGlassEveryDestinationPixelIsMadeOpaque) {
  // A picture drawn fully see-through: only the glass step can make its pixels opaque.
  for (bool glass : {false, true}) {
    TOrganicShapeButton* b = MakeButton();
    SetOwnPicture(*b);
    b->SetTransparent(true);
    window->glass = glass;
    GlassPaint paint(*b);
    paint.Paint(*b);
    for (auto [x, y] : {std::pair{0, 0}, {7, 7}, {3, 5}})
      EXPECT_EQ(paint.At(x, y) >> 24, glass ? 0xFFu : 0u) << "glass " << glass << " at " << x;
    EXPECT_EQ(paint.At(8, 8) >> 24, 0u) << "outside the destination nothing is drawn";
    delete b;
  }
}

TEST_F(ButtonTest, OnGlassAFailedDrawingStillEndsTheBufferedPaint) {
  TOrganicShapeButton* b = MakeButton();
  auto graphic = std::make_unique<FakeGraphic>(TGraphicKind::Bitmap);
  graphic->fails = true;
  bool drawingWhilePainting = false;
  graphic->onDraw = [&] { drawingWhilePainting = b->Drawing(); };
  b->Picture().SetGraphic(std::move(graphic));
  window->glass = true;
  GlassPaint paint(*b);
  paint.Fill(0, 1, 0);
  EXPECT_THROW(paint.Paint(*b), Exception);
  EXPECT_TRUE(drawingWhilePainting);
  EXPECT_FALSE(b->Drawing()) << "the guard is restored when drawing fails";
  // The buffer was copied as far as it was drawn: the red half, and the undrawn half without the
  // alpha step; outside the destination the surface is untouched.
  EXPECT_EQ(paint.At(1, 1), 0xFFFF0000u);
  EXPECT_EQ(paint.At(3, 1), 0u);
  EXPECT_EQ(paint.At(10, 10), 0xFF00FF00u);
}

TEST_F(ButtonTest, PaletteCheckAsksTheActiveFormOnlyWhenThePaletteChanged) {
  TOrganicShapeButton* b = MakeButton();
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
    const int posted = ui.backend.postedMessages, before = window->paletteQueries;
    EXPECT_EQ(QueryPictureControlPalette(*b, &graphic, c.synchronous), c.answer) << c.name;
    EXPECT_EQ(graphic.PaletteModified(), c.flagAfter) << c.name;
    EXPECT_EQ(window->paletteQueries - before, c.syncQueries) << c.name;
    EXPECT_EQ(ui.backend.postedMessages - posted, c.postedQueries) << c.name;
    ui.backend.Pump();
    EXPECT_EQ(window->paletteQueries - before, c.syncQueries + c.postedQueries) << c.name;
    // Back to a visible, loaded button on the active form for the next case.
    b->SetParent(ui.form);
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

  // A palette bitmap loaded into the button is realised by a posted query.
  WriteBmp("palette.bmp", 4, 4, kNormal, 8);
  const int before = window->paletteQueries;
  b->Picture().LoadFromFile("palette.bmp");
  EXPECT_FALSE(b->Picture().Graphic()->PaletteModified());
  ui.backend.Pump();
  EXPECT_EQ(window->paletteQueries - before, 1);
}

TEST_F(ButtonTest, PaletteIsTheGraphicsOne) {
  TOrganicShapeButton* b = MakeButton();
  EXPECT_TRUE(b->GetPalette().empty());
  WriteBmp("palette.bmp", 4, 4, kNormal, 8);
  b->Picture().LoadFromFile("palette.bmp");
  ASSERT_EQ(b->GetPalette().size(), 2u);
  EXPECT_EQ(b->GetPalette()[0], (TPaletteEntry{200, 0, 0}));
}

TEST_F(ButtonTest, ProgressRepaintsAtOnceOnlyWithIncrementalDisplay) {
  TOrganicShapeButton* b = MakeButton();
  SetOwnPicture(*b);
  int reported = 0;
  b->OnProgress = [&](TObject* sender, TProgressStage stage, int percent, bool redraw,
                      const TRect& rect, const std::string& message) {
    ++reported;
    EXPECT_EQ(sender, &b->Picture());
    EXPECT_EQ(stage, psRunning);
    EXPECT_EQ(percent, 40);
    EXPECT_EQ(rect, (TRect{0, 0, 8, 3}));
    EXPECT_EQ(message, "rows");
    (void)redraw;
  };
  const struct {
    bool incremental, redrawNow;
    int updates;
  } cases[] = {{false, false, 0}, {false, true, 0}, {true, false, 0}, {true, true, 1}};
  for (const auto& c : cases) {
    b->SetIncrementalDisplay(c.incremental);
    const int updates = window->updates, before = reported;
    b->Picture().Progress(psRunning, 40, c.redrawNow, {0, 0, 8, 3}, "rows");
    EXPECT_EQ(window->updates - updates, c.updates) << c.incremental << c.redrawNow;
    EXPECT_EQ(reported - before, 1);
  }
}

TEST_F(ButtonTest, InputGoesToTheTopmostVisibleEnabledButton) {
  WriteStateFiles();
  TOrganicShapeButton* lower = MakeButton();
  TOrganicShapeButton* upper = MakeButton();  // a later sibling, above the first
  const struct {
    const char* name;
    std::function<void()> arrange;
    TOrganicShapeButton* pressed;
  } cases[] = {
      {"later sibling above", [] {}, upper},
      {"disabled one is passed over", [&] { upper->SetEnabled(false); }, lower},
      {"hidden one is passed over", [&] { upper->SetVisible(false); }, lower},
  };
  for (const auto& c : cases) {
    upper->SetEnabled(true);
    upper->SetVisible(true);
    c.arrange();
    window->MouseMove(200, 150);  // off both, so no leave swaps a picture during the press
    SetOwnPicture(*lower);
    SetOwnPicture(*upper);
    window->MouseDown(25, 35);
    window->MouseUp(25, 35, TMouseButton::mbRight);  // a release that leaves no picture behind
    window->MouseUp(25, 35);
    EXPECT_EQ(Shown(*c.pressed), kNormal) << c.name;
    EXPECT_EQ(Shown(c.pressed == upper ? *lower : *upper), kOwn) << c.name;
  }
}

TEST_F(ButtonTest, DesigningDrawsADashedOutline) {
  for (bool designing : {false, true}) {
    TOrganicShapeButton* b = MakeButton();
    b->SetDesigning(designing);
    GlassPaint paint(*b);
    paint.Paint(*b);
    EXPECT_EQ(paint.At(5, 0) >> 24, designing ? 0xFFu : 0u) << designing;
    EXPECT_EQ(paint.At(20, 0), 0u) << "a gap of the dashes";
    EXPECT_EQ(paint.At(25, 20), 0u) << "the brush is hollow";
    delete b;
  }
}

TEST_F(ButtonTest, DamagedStateFileIsReportedOncePerEventAndThePictureStays) {
  WriteDamaged(kOverStatePicture);
  TOrganicShapeButton* b = MakeButton();
  SetOwnPicture(*b);
  window->MouseMove(25, 35);
  window->MouseMove(26, 35);
  ASSERT_EQ(ui.backend.messageBoxes.size(), 2u);
  EXPECT_EQ(ui.backend.messageBoxes[0].Caption, "Skin");
  EXPECT_EQ(ui.backend.messageBoxes[0].Icon, TMsgDlgType::mtError);
  EXPECT_NE(ui.backend.messageBoxes[0].Text.find(kOverStatePicture), std::string::npos)
      << ui.backend.messageBoxes[0].Text;
  EXPECT_EQ(Shown(*b), kOwn);
}

// The description a window would give a button: its picture, bitmaps and stored settings.
constexpr const char* kButtonDescription =
    "object F: TForm\n"
    "  object btn: TOrganicShapeButton\n"
    "    Left = 5\n"
    "    Top = 6\n"
    "    Width = 24\n"
    "    Height = 24\n"
    "    Cursor = crHandPoint\n"
    "    Mask.Data = asset('mask.bmp')\n"
    "    PressedBmp.Data = asset('pressed.bmp')\n"
    "    Picture.Data = asset('glyph.bmp')\n"
    "    Transparent = True\n"
    "    Color = clBtnFace\n"
    "    InvisibleColor = 16711935\n"
    "    WordWrap = False\n"
    "    Margin = 0\n"
    "    TabOrder = 0\n"
    "  end\n"
    "end\n";

std::span<const unsigned char> DescriptionAsset(std::string_view name) {
  static const auto glyph = BmpBytes(24, 24, RGB(255, 255, 255), 8);
  static const auto mask = BmpBytes(24, 24, RGB(0, 0, 0), 8);
  static const auto pressed = BmpBytes(24, 24, RGB(128, 0, 0), 8);
  if (name == "glyph.bmp") return glyph;
  if (name == "mask.bmp") return mask;
  if (name == "pressed.bmp") return pressed;
  return {};
}

TEST_F(ButtonTest, DescriptionStoresItsSettingsAndItsPictureWins) {
  WriteBmp(kNormalStatePicture, 30, 20, kNormal);
  RegisterSkinClasses();
  TForm root(nullptr);
  ReadDescription(root, kButtonDescription, "button", DescriptionAsset);
  auto* b = dynamic_cast<TOrganicShapeButton*>(root.FindComponent("btn"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Shown(*b), RGB(255, 255, 255)) << "the stored picture replaces res.close.bmp";
  EXPECT_EQ(b->Mask().Width(), 24);
  EXPECT_EQ(b->PressedBmp().Pixel(0, 0), RGB(128, 0, 0));
  EXPECT_TRUE(b->Picture().Graphic()->Transparent());
  EXPECT_EQ(b->Color(), clBtnFace);
  EXPECT_EQ(b->InvisibleColor(), TColor(16711935));

  // Written back, every stored setting comes again; the ordinal ones at their default do not,
  // except those that declare none.
  const TObjectDesc out = WriteDescription(root, "TForm");
  ASSERT_EQ(out.children.size(), 1u);
  std::vector<std::string> names;
  for (const auto& p : out.children[0].properties) names.push_back(p.name);
  for (const char* stored :
       {"Left", "Top", "Width", "Height", "Cursor", "Mask.Data", "Picture.Data", "PressedBmp.Data",
        "Transparent", "Color", "InvisibleColor", "WordWrap", "Margin", "TabOrder"})
    EXPECT_NE(std::find(names.begin(), names.end(), stored), names.end()) << stored;
  for (const char* left_out : {"Center", "Stretch", "Proportional", "IncrementalDisplay",
                               "AutoSize", "Align", "Enabled", "Visible"})
    EXPECT_EQ(std::find(names.begin(), names.end(), left_out), names.end()) << left_out;
  EXPECT_EQ(FormatDescription(out.children[0]),
            FormatDescription(ParseDescription(kButtonDescription, "b").children[0]));
}

TEST_F(ButtonTest, DamagedNormalStateFileAtConstructionIsReportedOnceAndTheWindowOpens) {
  WriteDamaged(kNormalStatePicture);
  TOrganicShapeButton inCode(nullptr);
  EXPECT_EQ(inCode.Picture().Graphic(), nullptr);
  ASSERT_EQ(ui.backend.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.backend.messageBoxes[0].Icon, TMsgDlgType::mtError);

  RegisterSkinClasses();
  TForm root(nullptr);
  EXPECT_NO_THROW(ReadDescription(root, kButtonDescription, "button", DescriptionAsset));
  EXPECT_EQ(ui.backend.messageBoxes.size(), 2u);
  auto* b = dynamic_cast<TOrganicShapeButton*>(root.FindComponent("btn"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Shown(*b), RGB(255, 255, 255));
}

}  // namespace
