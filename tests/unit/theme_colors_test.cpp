#include "platform/gtk/theme_colors.h"

#include <gtest/gtest.h>

#include "platform/core/glib_ptr.h"
#include "platform/core/graphics/bitmap.h"
#include "platform/core/graphics/canvas.h"

namespace {

int Luma(TColor c) { return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000; }

TEST(ColorScheme, NamesAndPortalValues) {
  EXPECT_EQ(ColorSchemeFromName("prefer-dark"), ColorScheme::PreferDark);
  EXPECT_EQ(ColorSchemeFromName("prefer-light"), ColorScheme::PreferLight);
  for (const char* other : {"default", "", "Prefer-Dark", "dark"})
    EXPECT_EQ(ColorSchemeFromName(other), ColorScheme::Default) << other;
  EXPECT_EQ(ColorSchemeFromName(nullptr), ColorScheme::Default);

  struct Case {
    const char* text;  // a GVariant in its text form
    ColorScheme scheme;
  };
  // Newer portals answer with the number, older ones wrap it once more.
  const Case cases[] = {
      {"uint32 1", ColorScheme::PreferDark},      {"<uint32 1>", ColorScheme::PreferDark},
      {"<<uint32 2>>", ColorScheme::PreferLight}, {"uint32 0", ColorScheme::Default},
      {"uint32 7", ColorScheme::Default},         {"'prefer-dark'", ColorScheme::Default},
      {"int32 1", ColorScheme::Default}};
  for (const Case& c : cases) {
    const GVariantPtr value(
        g_variant_ref_sink(g_variant_parse(nullptr, c.text, nullptr, nullptr, nullptr)));
    ASSERT_NE(value, nullptr) << c.text;
    EXPECT_EQ(ColorSchemeFromPortal(value.get()), c.scheme) << c.text;
  }
  EXPECT_EQ(ColorSchemeFromPortal(nullptr), ColorScheme::Default);
}

class SystemColorsTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetSystemColors(); }
};

TEST_F(SystemColorsTest, FollowTheThemeAndPaintSo) {
  // Adwaita's light and dark colours.
  const ThemeColors light{RGB(0xf6, 0xf5, 0xf4), RGB(0x2e, 0x34, 0x36), clWhite, clBlack};
  const ThemeColors dark{RGB(0x35, 0x35, 0x35), RGB(0xee, 0xee, 0xec), RGB(0x2d, 0x2d, 0x2d),
                         clWhite};
  for (const ThemeColors& theme : {light, dark}) {
    SetSystemColorsFrom(theme);
    EXPECT_EQ(ColorToRGB(clBtnFace), theme.background);
    EXPECT_EQ(ColorToRGB(clWindow), theme.base);
    EXPECT_EQ(ColorToRGB(clWindowText), theme.text);
    EXPECT_EQ(ColorToRGB(clBtnText), theme.foreground);
    // The bevels: a light edge and a shadow on either side of the face.
    EXPECT_LT(Luma(ColorToRGB(clBtnShadow)), Luma(theme.background));
    EXPECT_GE(Luma(ColorToRGB(clBtnHighlight)), Luma(theme.background));
    // Drawing resolves the system colour as it paints.
    TBitmap bitmap(2, 2);
    bitmap.Canvas().Brush.Color = clBtnFace;
    bitmap.Canvas().FillRect({0, 0, 2, 2});
    const std::uint32_t face = 0xFF000000u | (GetRValue(theme.background) << 16) |
                               (GetGValue(theme.background) << 8) | GetBValue(theme.background);
    EXPECT_EQ(bitmap.PixelArgb(1, 1), face);
  }
  // A dark theme draws no light frame: its light edge stays dark.
  EXPECT_LT(Luma(ColorToRGB(clBtnHighlight)), 100);
  SetSystemColorsFrom(light);
  EXPECT_EQ(ColorToRGB(clBtnHighlight), clWhite);
  ResetSystemColors();
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
  // Plain colours and indices beyond the table are untouched.
  SetSystemColor(200, clRed);
  EXPECT_EQ(ColorToRGB(SystemColor(200)), clBlack);
  EXPECT_EQ(ColorToRGB(RGB(1, 2, 3)), RGB(1, 2, 3));
}

}  // namespace
