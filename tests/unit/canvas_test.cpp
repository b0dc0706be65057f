/*
 * Draws on small bitmaps through their canvas and reads single pixels back to pin down exactly
 * which ones a drawing call touches. A new bitmap starts opaque white, so white in a check means
 * that nothing was painted there. Brush, pen and font settings stay on the canvas between calls,
 * and several tests build on what an earlier call left behind, so the order of their steps
 * matters. One test lends the canvas a cairo context instead of a bitmap and checks the state it
 * is returned in.
 */
#include "platform/core/graphics/canvas.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/graphics/bitmap.h"

namespace {

constexpr TColor kBlueColor = RGB(0, 0, 255);

// Pixels read back as alpha, red, green, blue from the highest byte down; opaque colours are
// unchanged by premultiplied alpha, so these can be compared directly.
constexpr std::uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFFF0000,
                        kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;

// A new bitmap of one colour.
std::unique_ptr<TBitmap> Filled(int w, int h, TColor color) {
  // FillRect leaves out the right and bottom edges, so {0, 0, w, h} covers columns 0 to w - 1 and
  // rows 0 to h - 1.
  auto b = std::make_unique<TBitmap>(w, h);
  b->Canvas().Brush.Color = color;
  b->Canvas().FillRect({0, 0, w, h});
  return b;
}

TEST(Canvas, RectangleOutlinesInsideTheRightAndBottomEdges) {
  TBitmap b(8, 6);
  TCanvas& c = b.Canvas();
  c.Brush.Color = kBlueColor;
  c.Pen.Color = clRed;
  // The right and bottom arguments are exclusive: 1, 1, 6, 5 covers x 1 to 5 and y 1 to 4, so the
  // outline lies on column 5 and row 4, while column 6 and row 5 stay white.
  c.Rectangle(1, 1, 6, 5);
  for (int x = 1; x < 6; ++x) {
    EXPECT_EQ(b.PixelArgb(x, 1), kRed) << x;
    EXPECT_EQ(b.PixelArgb(x, 4), kRed) << x;
  }
  for (int y = 1; y < 5; ++y) {
    EXPECT_EQ(b.PixelArgb(1, y), kRed) << y;
    EXPECT_EQ(b.PixelArgb(5, y), kRed) << y;
  }
  EXPECT_EQ(b.PixelArgb(3, 2), kBlue);
  EXPECT_EQ(b.PixelArgb(6, 2), kWhite);
  EXPECT_EQ(b.PixelArgb(3, 5), kWhite);
  EXPECT_EQ(b.PixelArgb(0, 0), kWhite);
}

TEST(Canvas, HollowBrushAndClearPen) {
  TBitmap b(8, 6);
  TCanvas& c = b.Canvas();
  c.Brush.Style = bsClear;
  c.Pen.Color = clBlack;
  c.Rectangle(0, 0, 8, 6);
  EXPECT_EQ(b.PixelArgb(0, 0), kBlack);
  EXPECT_EQ(b.PixelArgb(3, 3), kWhite);  // the inside shows through

  // Without a pen the fill stops a pixel short on the right and at the bottom.
  c.Brush.Style = bsSolid;
  c.Brush.Color = kBlueColor;
  c.Pen.Style = psClear;
  // The fill reaches x = 6 and y = 4 only. Column 7 and row 5 still show the black outline of the
  // first rectangle, which is why that one has to be drawn first.
  c.Rectangle(0, 0, 8, 6);
  EXPECT_EQ(b.PixelArgb(6, 4), kBlue);
  EXPECT_EQ(b.PixelArgb(7, 4), kBlack);
  EXPECT_EQ(b.PixelArgb(6, 5), kBlack);
}

TEST(Canvas, DashedPenLeavesGaps) {
  TBitmap b(60, 4);
  TCanvas& c = b.Canvas();
  c.Pen.Style = psDash;
  c.Brush.Style = bsClear;
  c.Rectangle(0, 0, 60, 4);
  int on = 0, off = 0;
  // The conditional yields the counter itself, so the increment goes to one of the two. The limits
  // below are loose so that the exact dash pattern is left open.
  for (int x = 0; x < 60; ++x) (b.PixelArgb(x, 0) == kBlack ? on : off)++;
  EXPECT_GT(on, 30);
  EXPECT_GT(off, 6);
}

TEST(Canvas, StretchDrawCopiesWholePixels) {
  TBitmap source(2, 2);
  source.Canvas().Brush.Color = clRed;
  source.Canvas().FillRect({0, 0, 1, 1});
  source.Canvas().Brush.Color = kBlueColor;
  source.Canvas().FillRect({1, 1, 2, 2});
  TBitmap target(7, 5);
  // The target is 4 x 4 for a 2 x 2 source, a scale of 2: source pixel (1, 1) lands on x 3 to 4
  // and y 3 to 4.
  target.Canvas().StretchDraw({1, 1, 5, 5}, source);
  // Each source pixel becomes a 2 x 2 block, with no blending at the seams.
  EXPECT_EQ(target.PixelArgb(1, 1), kRed);
  EXPECT_EQ(target.PixelArgb(2, 2), kRed);
  EXPECT_EQ(target.PixelArgb(3, 1), kWhite);
  EXPECT_EQ(target.PixelArgb(3, 3), kBlue);
  EXPECT_EQ(target.PixelArgb(4, 4), kBlue);
  // Nothing outside the rectangle.
  EXPECT_EQ(target.PixelArgb(0, 0), kWhite);
  EXPECT_EQ(target.PixelArgb(5, 4), kWhite);
  EXPECT_EQ(target.PixelArgb(6, 4), kWhite);
}

TEST(Canvas, StretchDrawOfAnEmptyGraphicOrRectangleDrawsNothing) {
  TBitmap target(4, 4);
  int changes = 0;
  target.OnChange = [&] { ++changes; };
  target.Canvas().StretchDraw({0, 0, 4, 4}, TBitmap());
  target.Canvas().StretchDraw({2, 2, 2, 4}, *Filled(2, 2, clRed));
  // Right and bottom lie before left and top here; such a rectangle counts as empty and is not
  // drawn mirrored.
  target.Canvas().StretchDraw({3, 3, 1, 1}, *Filled(2, 2, clRed));
  EXPECT_EQ(changes, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(target.PixelArgb(x, y), kWhite);
}

TEST(Canvas, TransparentBitmapSkipsItsKeyColour) {
  auto source = Filled(3, 3, clRed);
  source->Canvas().Brush.Color = kBlueColor;
  source->Canvas().FillRect({1, 1, 2, 2});
  source->SetTransparent(true);  // key: the bottom-left pixel, red
  auto target = Filled(3, 3, RGB(0, 255, 0));
  target->Canvas().Draw(0, 0, *source);
  EXPECT_EQ(target->PixelArgb(0, 0), kGreen);
  EXPECT_EQ(target->PixelArgb(1, 1), kBlue);

  // With blue as the key the roles swap: the red border is now painted and the centre is skipped.
  source->SetTransparentColor(kBlueColor);
  target->Canvas().Draw(0, 0, *source);
  EXPECT_EQ(target->PixelArgb(0, 0), kRed);
  EXPECT_EQ(target->PixelArgb(1, 1), kBlue);  // kept from the first draw
}

TEST(Canvas, TextIsMeasuredAndDrawnWithoutADisplay) {
  TBitmap b(120, 40);
  TCanvas& c = b.Canvas();
  c.Font.Name = "DejaVu Sans";
  c.Font.Height = -11;
  c.Font.Color = clBlack;
  const TSize one = c.TextExtent("W");
  const TSize three = c.TextExtent("WWW");
  EXPECT_GT(one.cx, 0);
  EXPECT_GT(one.cy, 8);
  // Strictly more than two widths, not exactly three, leaves room for rounding in the measured
  // advance.
  EXPECT_GT(three.cx, 2 * one.cx);
  EXPECT_EQ(c.TextHeight("W"), one.cy);
  EXPECT_EQ(c.TextWidth("WWW"), three.cx);

  c.Brush.Color = kBlueColor;
  c.TextOut(10, 5, "WWW");
  // The solid brush fills the text's box; the glyphs are dark inside it; nothing outside.
  EXPECT_EQ(b.PixelArgb(10, 5), kBlue);
  // Looks for at least one fully black pixel; a partly covered glyph edge would still hold some of
  // the blue behind it.
  bool dark = false;
  for (int y = 5; y < 5 + three.cy; ++y)
    for (int x = 10; x < 10 + three.cx; ++x)
      if ((b.PixelArgb(x, y) & 0xFFFFFF) == 0) dark = true;
  EXPECT_TRUE(dark);
  EXPECT_EQ(b.PixelArgb(9, 5), kWhite);
  EXPECT_EQ(b.PixelArgb(10 + three.cx, 5), kWhite);

  // A hollow brush draws the glyphs only, over what is there.
  c.FillRect({0, 20, 120, 40});
  c.Brush.Style = bsClear;
  c.TextOut(10, 20, "WWW");
  EXPECT_EQ(b.PixelArgb(10, 20), kBlue);
  // 9 + three.cx is the last column inside the text's box, where the background must survive.
  EXPECT_EQ(b.PixelArgb(9 + three.cx, 20), kBlue);
  dark = false;
  for (int y = 20; y < 20 + three.cy; ++y)
    for (int x = 10; x < 10 + three.cx; ++x)
      if ((b.PixelArgb(x, y) & 0xFFFFFF) == 0) dark = true;
  EXPECT_TRUE(dark);
}

TEST(Canvas, BorrowedContextIsGivenBackAsLent) {
  CairoSurfacePtr surface = NewImageSurface(4, 4);
  CairoContextPtr cr(cairo_create(surface.get()));
  cairo_set_source_rgb(cr.get(), 0, 1, 0);
  cairo_translate(cr.get(), 1, 1);
  {
    TCanvas c(cr.get());
    c.Brush.Color = clRed;
    c.FillRect({0, 0, 1, 1});
    // This shift is deliberately left in place. The canvas must undo it when the scope ends,
    // otherwise the origin below would map to (6, 6) instead of the lent (1, 1).
    cairo_translate(c.Handle(), 5, 5);
  }
  double x = 0, y = 0;
  cairo_user_to_device(cr.get(), &x, &y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(cairo_get_antialias(cr.get()), CAIRO_ANTIALIAS_DEFAULT);
  double r, g, b, a;
  cairo_pattern_get_rgba(cairo_get_source(cr.get()), &r, &g, &b, &a);
  // The lent source was green; had the canvas left its red brush behind, this component would be
  // 0.
  EXPECT_EQ(g, 1);
}

TEST(Canvas, DrawingOnABitmapReportsAChange) {
  TBitmap b(4, 4);
  int changes = 0;
  b.OnChange = [&] { ++changes; };
  b.Canvas().FillRect({0, 0, 2, 2});
  b.Canvas().Rectangle(0, 0, 4, 4);
  // Rectangle both fills and outlines but reports a single change, so two calls give two.
  EXPECT_EQ(changes, 2);
}

}  // namespace
