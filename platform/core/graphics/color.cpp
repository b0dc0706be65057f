/*
 * Resolves system colours through a replaceable table and translates colours to and from names.
 * The table starts as the classic scheme; SetSystemColor overwrites single entries and
 * ResetSystemColors restores them all, and ColorToRGB sees the change at its next call. The names
 * come from a separate constant list and stand for unresolved values.
 */
#include "platform/core/graphics/color.h"

#include <array>
#include <cstring>

namespace {

struct NamedColor {
  const char* name;
  TColor value;
};

constexpr NamedColor kNames[] = {
    {"clBlack", clBlack},
    {"clWhite", clWhite},
    {"clRed", clRed},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clWindow", clWindow},
    {"clWindowText", clWindowText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clBtnText", clBtnText},
    {"clBtnHighlight", clBtnHighlight},
};

// The system colours by index, as the classic desktop scheme has them.
constexpr int kSystemColors = 31;
using SystemColorTable = std::array<TColor, kSystemColors>;

constexpr SystemColorTable ClassicScheme() {
  SystemColorTable table{};  // black for the colours the program never names
  table[0] = RGB(200, 200, 200);
  table[1] = RGB(0, 128, 128);
  table[5] = RGB(255, 255, 255);
  table[8] = RGB(0, 0, 0);
  table[15] = RGB(240, 240, 240);
  table[16] = RGB(160, 160, 160);
  table[18] = RGB(0, 0, 0);
  table[20] = RGB(255, 255, 255);
  return table;
}

// Read and set on the user-interface thread only, as everything that paints.
SystemColorTable& SystemColors() {
  static SystemColorTable table = ClassicScheme();
  return table;
}

}  // namespace

TColor ColorToRGB(TColor color) {
  // Only a high byte of 0xFF marks a system colour, so clNone and clDefault pass unchanged.
  // clBtnFace is 0xFF00000F and gives index 15.
  if ((static_cast<std::uint32_t>(color) & 0xFF000000u) != 0xFF000000u) return color;
  const int index = color & 0xFF;
  return index < kSystemColors ? SystemColors()[index] : RGB(0, 0, 0);
}

void SetSystemColor(int index, TColor rgb) {
  // The mask clears the high byte, so an entry is always a plain colour and one lookup resolves
  // it.
  if (index >= 0 && index < kSystemColors) SystemColors()[index] = rgb & 0xFFFFFF;
}

void ResetSystemColors() { SystemColors() = ClassicScheme(); }

bool IdentToColor(const char* name, TColor& color) {
  for (const auto& n : kNames) {
    // The match is case-sensitive, and color is left untouched when no name fits.
    if (std::strcmp(n.name, name) == 0) {
      color = n.value;
      return true;
    }
  }
  return false;
}

const char* ColorToIdent(TColor color) {
  for (const auto& n : kNames)
    if (n.value == color) return n.name;
  return nullptr;
}
