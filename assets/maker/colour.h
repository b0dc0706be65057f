// Colours as the pictures store them: 8 bits per channel, no alpha.
#pragma once

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>

namespace maker {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  friend auto operator<=>(const Rgb&, const Rgb&) = default;
};

// Straight (not premultiplied) alpha, as icon images store it.
struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
};

inline std::uint8_t to_channel(double v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// The colour a fraction t of the way from a to b; t 0 and 1 give a and b exactly, which is what
// keeps faded edges seamless against the colour they fade into.
inline Rgb mix(Rgb a, Rgb b, double t) {
  if (t <= 0) return a;
  if (t >= 1) return b;
  return {to_channel(a.r + (b.r - a.r) * t), to_channel(a.g + (b.g - a.g) * t),
          to_channel(a.b + (b.b - a.b) * t)};
}

inline Rgb scaled(Rgb c, double factor) {
  return {to_channel(c.r * factor), to_channel(c.g * factor), to_channel(c.b * factor)};
}

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};
// The banner strip's colour, 10040064 as a 0x00BBGGRR value.
inline constexpr Rgb kStripColour{0, 51, 153};

}  // namespace maker
