// The window's skin pictures, drawn at their stored sizes.
#pragma once

#include "canvas.h"
#include "colour.h"

namespace maker {

Canvas draw_caption_middle();  // 40 x 25
Canvas draw_caption_right();   // 43 x 25
Canvas draw_caption_left();    // 40 x 25
// 18 x 20, placed 3 pixels below the caption bar's top.
Canvas draw_close_glyph(Rgb cross_colour);
inline constexpr Rgb kCloseCrossBlue{22, 42, 118};
inline constexpr Rgb kClosePressedRed{168, 64, 64};
// The row of the caption gradient that the close glyph's top row lies on.
inline constexpr int kCloseGlyphTop = 3;

Canvas draw_banner_right();  // 165 x 36
Canvas draw_banner_left();   // 490 x 36

}  // namespace maker
