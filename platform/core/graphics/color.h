// Colour values: 0x00BBGGRR (red in the low byte), or a named system colour, which sets the high
// byte to 0xFF and keeps the system colour's index in the low byte.
#pragma once

#include <cstdint>

using TColor = std::int32_t;

constexpr TColor RGB(int r, int g, int b) {
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor SystemColor(int index) { return static_cast<TColor>(0xFF000000u | index); }
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clBtnHighlight = SystemColor(20);

// Resolves a system colour to its plain value, the desktop's when a backend has told it (else the
// classic desktop scheme); plain values pass.
TColor ColorToRGB(TColor color);

// The desktop's value for a system colour (by its index, as in SystemColor), given by a backend
// that follows the desktop's theme; indices beyond the table are ignored. Controls repaint when
// their window is next drawn.
void SetSystemColor(int index, TColor rgb);
// Back to the classic scheme.
void ResetSystemColors();

inline int GetRValue(TColor c) { return c & 0xFF; }
inline int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
inline int GetBValue(TColor c) { return (c >> 16) & 0xFF; }

// Names a colour may carry in a window description ("clWindowText"); false for unknown names.
bool IdentToColor(const char* name, TColor& color);
// The name of a colour that has one, or nullptr.
const char* ColorToIdent(TColor color);
