// The main window's tree on the recording backend: layout of the pane and the strips, the
// design-scale rule, placement on the desktop, and mouse routing.
#include <gtest/gtest.h>

#include "platform/core/application.h"
#include "platform/testing/test_backend.h"
#include "window/Unit1.h"

namespace {

struct Fixture {
  TestBackend backend;
  const TClassRegistry classes = WindowClasses();
  TApplication app{backend, {"manual-viewer"}, &classes};
  TForm1* form = nullptr;
  Fixture() { app.CreateForm(form); }
  TestWindow& Show() {
    form->Show();
    return *backend.LastWindow();
  }
};

TEST(MainWindowLayout, PaneFillsTheClientAreaWithBothStripsHidden) {
  Fixture f;
  EXPECT_FALSE(f.form->Panel_Top->Visible());
  EXPECT_FALSE(f.form->Panel2->Visible());
  EXPECT_EQ(f.form->Panel1->BoundsRect(), Bounds(0, 0, 944, 692));
  EXPECT_EQ(f.form->WB1->BoundsRect(), Bounds(1, 1, 942, 690));
}

TEST(MainWindowLayout, VisibleStripsStackAtTheTopInTheirStoredOrder) {
  Fixture f;
  f.form->Panel2->SetVisible(true);
  EXPECT_EQ(f.form->Panel2->BoundsRect(), Bounds(0, 0, 944, 36));
  EXPECT_EQ(f.form->Panel1->BoundsRect(), Bounds(0, 36, 944, 656));
  f.form->Panel_Top->SetVisible(true);
  EXPECT_EQ(f.form->Panel_Top->BoundsRect(), Bounds(0, 0, 944, 25));
  EXPECT_EQ(f.form->Panel2->BoundsRect(), Bounds(0, 25, 944, 36));
  EXPECT_EQ(f.form->Panel1->BoundsRect(), Bounds(0, 61, 944, 631));
  f.form->Panel_Top->SetVisible(false);
  f.form->Panel2->SetVisible(false);
  EXPECT_EQ(f.form->Panel1->BoundsRect(), Bounds(0, 0, 944, 692));
}

TEST(MainWindowLayout, ResizingKeepsThePaneFillingTheWindowAndTheBrowserInsideTheBevel) {
  Fixture f;
  TestWindow& w = f.Show();
  for (auto [cw, ch] : {std::pair{1200, 900}, std::pair{300, 200}, std::pair{2, 2}}) {
    w.Resize(cw, ch);
    EXPECT_EQ(f.form->Panel1->BoundsRect(), Bounds(0, 0, cw, ch));
    EXPECT_EQ(w.browsers[0]->bounds, (TRect{1, 1, cw - 1, ch - 1}));
  }
}

TEST(MainWindowLayout, PanePaintsItsColourAndRaisedBevel) {
  Fixture f;
  TestWindow& w = f.Show();
  w.Paint();
  EXPECT_EQ(w.PixelAt(0, 0), 0xFFFFFFu);      // the bevel's light edge
  EXPECT_EQ(w.PixelAt(943, 691), 0xA0A0A0u);  // its shadow
}

TEST(DesignScale, StaysAsStoredAt96PixelsPerInch) {
  Fixture f;
  EXPECT_EQ(f.form->Font().Height, -11);
  EXPECT_EQ(f.form->Width(), 944);
  EXPECT_EQ(f.form->Height(), 692);
}

TEST(DesignScale, ScalesFontAndEverySizeAt144PixelsPerInch) {
  TestBackend backend;
  backend.pixelsPerInch = 144;
  const TClassRegistry classes = WindowClasses();
  TApplication app(backend, {"manual-viewer"}, &classes);
  TForm1* form = nullptr;
  app.CreateForm(form);
  EXPECT_EQ(form->Font().Height, -17);  // -11 * 144 / 96, rounded away from zero
  const int m = FontTextHeight(form->Font());
  ASSERT_NE(m, 13) << "the larger font must measure taller";
  EXPECT_EQ(form->Width(), MulDiv(944, m, 13));
  EXPECT_EQ(form->Height(), MulDiv(692, m, 13));
  EXPECT_EQ(form->Panel1->BoundsRect(), Bounds(0, 0, form->Width(), form->Height()));
  EXPECT_EQ(form->Panel2->Height(), MulDiv(25 + 36, m, 13) - MulDiv(25, m, 13));
}

TEST(Placement, CentredOnTheDesktopWithItsFrame) {
  const struct {
    std::vector<TRect> monitors;
    TFrameExtents frame;
    int left, top;
  } cases[] = {
      {{{0, 0, 1920, 1080}}, {}, 488, 194},
      {{{0, 0, 1920, 1080}}, {2, 30, 2, 2}, 486, 178},
      // Two monitors side by side: centred across both, not on one.
      {{{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}, {}, 1448, 194},
      // A desktop smaller than the window: moved onto the desktop's origin.
      {{{0, 0, 800, 600}}, {}, 0, 0},
      {{{-1280, 0, 0, 1024}, {0, 0, 1920, 1080}}, {}, -152, 194},
  };
  for (const auto& c : cases) {
    TestBackend backend;
    backend.monitors = c.monitors;
    backend.windowFrame = c.frame;
    const TClassRegistry classes = WindowClasses();
    TApplication app(backend, {"manual-viewer"}, &classes);
    TForm1* form = nullptr;
    app.CreateForm(form);
    form->Show();
    TestWindow& w = *backend.LastWindow();
    EXPECT_EQ(w.left, c.left) << c.monitors.size() << " monitors, frame top " << c.frame.Top;
    EXPECT_EQ(w.top, c.top) << c.monitors.size() << " monitors, frame top " << c.frame.Top;
    // Later showings keep the current place.
    w.host().HostMoved(10, 20);
    form->Hide();
    form->Show();
    EXPECT_EQ(w.left, 10);
    EXPECT_EQ(w.top, 20);
  }
}

// A window whose outer size is larger than its monitor's work area opens shrunk to fit it, placed
// on the work area along the shrunk axis and by the centring rule along the other; the pane and
// the browser follow the new size.
TEST(Placement, ShrunkToTheWorkAreaOfASmallerScreen) {
  const struct {
    const char* what;
    std::vector<TRect> monitors, workAreas;
    int pixelsPerInch;
    TFrameExtents frame;
    int left, top, width, height;  // -1: as the design scale leaves it
  } cases[] = {
      {"800 x 600", {{0, 0, 800, 600}}, {}, 96, {}, 0, 0, 800, 600},
      {"800 x 600 with a frame", {{0, 0, 800, 600}}, {}, 96, {2, 30, 2, 2}, 0, 0, 796, 568},
      {"a panel at the top, a dock at the bottom",
       {{0, 0, 1366, 768}},
       {{0, 32, 1366, 720}},
       96,
       {2, 30, 2, 2},
       209,
       32,
       944,
       656},
      {"only too tall", {{0, 0, 1280, 720}}, {}, 96, {0, 37, 0, 0}, 168, 0, 944, 683},
      {"exactly as large stays", {{0, 0, 948, 724}}, {}, 96, {2, 30, 2, 2}, 0, 0, 944, 692},
      {"a monitor left of the origin", {{-800, -600, 0, 0}}, {}, 96, {}, -800, -600, 800, 600},
      // At twice the design resolution the window grows to about 1888 x 1384: too tall only.
      {"scale 2 on 1920 x 1080", {{0, 0, 1920, 1080}}, {}, 192, {2, 30, 2, 2}, -2, 0, -1, 1048},
      // The desktop's centre on no monitor: the nearest one takes the window.
      {"centre between two monitors",
       {{0, 0, 800, 600}, {1000, 700, 1800, 1300}},
       {},
       96,
       {},
       1000,
       700,
       800,
       600},
      // Centred across a small and a large monitor, the window opens on the large one, where
      // it fits.
      {"beside a larger monitor",
       {{0, 0, 1366, 768}, {1366, 0, 3286, 1080}},
       {},
       96,
       {},
       1171,
       194,
       944,
       692},
  };
  for (const auto& c : cases) {
    TestBackend backend;
    backend.monitors = c.monitors;
    backend.workAreas = c.workAreas;
    backend.pixelsPerInch = c.pixelsPerInch;
    backend.windowFrame = c.frame;
    const TClassRegistry classes = WindowClasses();
    TApplication app(backend, {"manual-viewer"}, &classes);
    TForm1* form = nullptr;
    app.CreateForm(form);
    const int scaled_width = form->Width();
    form->Show();
    TestWindow& w = *backend.LastWindow();
    const int width = c.width < 0 ? scaled_width : c.width;
    const int left = c.left == -2 ? 1920 / 2 - (width + 4) / 2 : c.left;
    EXPECT_EQ(w.clientWidth, width) << c.what;
    EXPECT_EQ(w.clientHeight, c.height) << c.what;
    EXPECT_EQ(w.left, left) << c.what;
    EXPECT_EQ(w.top, c.top) << c.what;
    EXPECT_EQ(form->Panel1->BoundsRect(), Bounds(0, 0, width, c.height)) << c.what;
    EXPECT_EQ(w.browsers.at(0)->bounds, (TRect{1, 1, width - 1, c.height - 1})) << c.what;
  }
}

}  // namespace
