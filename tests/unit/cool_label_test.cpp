// The shadowed label and the window's icon, as the window shows them.
#include "platform/core/cool_label.h"

#include <gtest/gtest.h>

#include "platform/core/application.h"
#include "platform/testing/test_backend.h"
#include "window/Unit1.h"

namespace {

// Renders labels into a test window and reads back what was drawn, then does the same for the
// window's icon. The shadow test gathers the red and the white pixels in two boxes and compares
// their edges to find how far the caption lies from its shadow. A box starts inside out, so the
// first pixel added sets all four edges, and a right edge still at -1 means no pixel matched. The
// other tests check auto-sizing and the icon's images.
struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  void Add(int x, int y) {
    left = std::min(left, x), top = std::min(top, y);
    right = std::max(right, x), bottom = std::max(bottom, y);
  }
};

TEST(CoolLabel, DrawsTheShadowFirstAndTheCaptionOffsetByTheShadowSize) {
  // dx and dy are the caption's expected offset from the shadow: with spLeftTop the white box
  // starts 3 pixels right of and below the red one.
  for (auto [pos, dx, dy] : {std::tuple{spLeftTop, 3, 3}, std::tuple{spRightBottom, -3, -3}}) {
    TestBackend backend;
    TApplication app(backend, {"x"});
    auto* form = new TForm(&app, app.FormEnvironment());
    form->SetColor(clBlack);
    form->SetBounds(0, 0, 200, 80);
    auto* label = new TCoolLabel(form);
    label->SetParent(form);
    label->SetTransparent(true);
    TFont font;
    font.Name = "DejaVu Sans";
    font.Height = -40;
    font.Color = clWhite;
    label->SetFont(font);
    label->SetShadowColor(RGB(255, 0, 0));
    label->SetShadowSize(3);
    label->SetShadowPos(pos);
    label->SetBounds(10, 10, 150, 60);
    label->SetCaption("IL");
    form->Show();
    TestWindow& w = *backend.LastWindow();
    w.Paint();
    Box red, white;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 200; ++x) {
        const std::uint32_t p = w.PixelAt(x, y);
        const int r = p >> 16, g = (p >> 8) & 255, b = p & 255;
        // Blended edge pixels fall between the thresholds and count for neither box, hence the
        // tolerance of 1 below.
        if (r > 200 && g < 60 && b < 60) red.Add(x, y);
        if (r > 200 && g > 200 && b > 200) white.Add(x, y);
      }
    ASSERT_GE(white.right, 0);
    ASSERT_GE(red.right, 0) << "the shadow shows beside the caption";
    // The shadow sticks out on one side only: where the caption is offset away from it.
    if (dx > 0) {
      EXPECT_NEAR(white.left - red.left, dx, 1);
      EXPECT_NEAR(white.top - red.top, dy, 1);
    } else {
      EXPECT_NEAR(red.right - white.right, -dx, 1);
      EXPECT_NEAR(red.bottom - white.bottom, -dy, 1);
    }
  }
}

TEST(CoolLabel, SizesItselfToItsCaptionOnlyWithAutoSize) {
  TestBackend backend;
  TApplication app(backend, {"x"});
  auto* form = new TForm(&app, app.FormEnvironment());
  auto* label = new TCoolLabel(form);
  label->SetParent(form);
  label->SetCaption("A longer caption");
  const int auto_width = label->Width();
  EXPECT_GT(auto_width, 50);
  // Auto-sizing goes off before the bounds are set; otherwise the one-letter caption could shrink
  // the 852-pixel width.
  label->SetAutoSize(false);
  label->SetBounds(8, 6, 852, 15);
  label->SetCaption("x");
  EXPECT_EQ(label->BoundsRect(), Bounds(8, 6, 852, 15));
}

TEST(WindowIcon, CarriesTheFourTrueColourImages) {
  TestBackend backend;
  const TClassRegistry classes = WindowClasses();
  TApplication app(backend, {"manual-viewer"}, &classes);
  TForm1* form = nullptr;
  app.CreateForm(form);
  form->Show();
  const auto& icon = backend.LastWindow()->icon;
  ASSERT_EQ(icon.size(), 4u);
  std::vector<int> sizes;
  for (const auto& image : icon) {
    sizes.push_back(image.Width);
    EXPECT_EQ(image.Width, image.Height);
    // A round badge: transparent corners, an opaque centre.
    EXPECT_EQ(image.Argb.front() >> 24, 0u);
    // For an even width n this index is row n/2, column n/2: at 16 it is 128 + 8 = 136, or 8 * 16
    // + 8.
    EXPECT_EQ(image.Argb[image.Argb.size() / 2 + image.Width / 2] >> 24, 255u);
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48}));
}

}  // namespace
