// Plain value types shared by the whole component layer.
#pragma once

#include <cstdint>

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  TRect Offset(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
  TRect Intersect(const TRect& o) const;
  TRect Union(const TRect& o) const;
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Bounds(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}

inline TRect TRect::Intersect(const TRect& o) const {
  TRect r{Left > o.Left ? Left : o.Left, Top > o.Top ? Top : o.Top,
          Right < o.Right ? Right : o.Right, Bottom < o.Bottom ? Bottom : o.Bottom};
  if (r.IsEmpty()) return {};
  return r;
}

inline TRect TRect::Union(const TRect& o) const {
  if (IsEmpty()) return o;
  if (o.IsEmpty()) return *this;
  return {Left < o.Left ? Left : o.Left, Top < o.Top ? Top : o.Top,
          Right > o.Right ? Right : o.Right, Bottom > o.Bottom ? Bottom : o.Bottom};
}

// Modifier keys and mouse buttons held during an input event.
enum TShiftFlag : std::uint16_t {
  ssShift = 1 << 0,
  ssAlt = 1 << 1,
  ssCtrl = 1 << 2,
  ssLeft = 1 << 3,
  ssRight = 1 << 4,
  ssMiddle = 1 << 5,
  ssDouble = 1 << 6,
};
using TShiftState = std::uint16_t;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Virtual key codes of the keys the program and its tests name.
namespace vk {
constexpr std::uint16_t Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18,
                        Escape = 27, Space = 32, Left = 37, Up = 38, Right = 39, Down = 40,
                        F4 = 115;
}  // namespace vk

enum class TCursor { crDefault, crArrow, crHandPoint, crIBeam, crCross, crDrag };

// How the launcher asked the first window to be shown, by its show command.
enum class TShowState { Normal, Maximized, Minimized };
