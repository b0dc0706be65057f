// The caption bar's vertical gradient: one colour per row, top to bottom.
#pragma once

#include <array>

#include "canvas.h"
#include "colour.h"

namespace maker {

inline constexpr int kCaptionHeight = 25;

// Light rows at the top, the bar's own colour 85,107,172 at row 13, a faint lighter band at
// rows 19 and 20, and black at the bottom. Where only an approximate colour or a slow darkening
// is wanted, the rows step evenly between their exact neighbours.
inline constexpr std::array<Rgb, kCaptionHeight> kCaptionGradient{{
    {127, 166, 238},  // 0
    {134, 174, 250},  // 1
    {133, 173, 252},  // 2
    {116, 151, 230},  // 3
    {102, 134, 202},  // 4
    {95, 124, 184},   // 5
    {94, 123, 183},   // 6
    {94, 123, 183},   // 7
    {93, 121, 182},   // 8
    {92, 119, 181},   // 9
    {91, 117, 180},   // 10
    {90, 115, 179},   // 11
    {88, 112, 177},   // 12
    {85, 107, 172},   // 13
    {82, 102, 168},   // 14
    {79, 98, 163},    // 15
    {77, 93, 159},    // 16
    {74, 89, 155},    // 17
    {71, 84, 151},    // 18
    {75, 89, 157},    // 19
    {73, 86, 154},    // 20
    {63, 71, 141},    // 21
    {57, 66, 131},    // 22
    {34, 39, 75},     // 23
    {0, 0, 0},        // 24
}};

// Fills every row y of the canvas with the gradient's row first_row + y.
inline void paint_caption_gradient(Canvas& canvas, int first_row) {
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      canvas.set_pixel(x, y, kCaptionGradient.at(static_cast<std::size_t>(first_row + y)));
    }
  }
}

}  // namespace maker
