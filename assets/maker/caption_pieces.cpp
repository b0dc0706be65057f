// The caption bar's middle and right pieces: the gradient itself, and the gradient with a shaded
// right edge.
#include "caption_gradient.h"
#include "pictures.h"

namespace maker {

Canvas draw_caption_middle() {
  Canvas canvas(40, kCaptionHeight);
  paint_caption_gradient(canvas, 0);
  return canvas;
}

Canvas draw_caption_right() {
  Canvas canvas(43, kCaptionHeight);
  paint_caption_gradient(canvas, 0);
  // The two outermost columns darken towards the edge, except the top row, whose light line
  // runs on to the bar's very end.
  constexpr double kShade[2] = {0.72, 0.48};
  for (int column = 0; column < 2; ++column) {
    const int x = canvas.width() - 2 + column;
    for (int y = 1; y < canvas.height(); ++y) {
      canvas.set_pixel(x, y, scaled(kCaptionGradient[y], kShade[column]));
    }
  }
  return canvas;
}

}  // namespace maker
