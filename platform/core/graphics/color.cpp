#include "platform/core/graphics/color.h"

#include <cstring>

namespace {

struct NamedColor {
  const char* name;
  TColor value;
};

constexpr NamedColor kNames[] = {
    {"clBlack", clBlack},          {"clWhite", clWhite},
    {"clRed", clRed},              {"clNone", clNone},
    {"clDefault", clDefault},      {"clScrollBar", clScrollBar},
    {"clBackground", clBackground}, {"clWindow", clWindow},
    {"clWindowText", clWindowText}, {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},  {"clBtnText", clBtnText},
    {"clBtnHighlight", clBtnHighlight},
};

}  // namespace

TColor ColorToRGB(TColor color) {
  if ((static_cast<std::uint32_t>(color) & 0xFF000000u) != 0xFF000000u) return color;
  switch (color & 0xFF) {
    case 0: return RGB(200, 200, 200);
    case 1: return RGB(0, 128, 128);
    case 5: return RGB(255, 255, 255);
    case 8: return RGB(0, 0, 0);
    case 15: return RGB(240, 240, 240);
    case 16: return RGB(160, 160, 160);
    case 18: return RGB(0, 0, 0);
    case 20: return RGB(255, 255, 255);
    default: return RGB(0, 0, 0);
  }
}

bool IdentToColor(const char* name, TColor& color) {
  for (const auto& n : kNames) {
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
