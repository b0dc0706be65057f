/*
 * Base state of a graphic: a new transparency value is reported to the holder, while replacing the
 * palette only raises its modified flag and reports nothing itself.
 */
#include "platform/core/graphics/graphic.h"

void TGraphic::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  Changed();
}

void TGraphic::Changed() {
  if (OnChange) OnChange();
}

void TGraphic::SetPalette(std::vector<TPaletteEntry> palette) {
  palette_ = std::move(palette);
  palette_modified_ = true;
}

void TGraphic::CopyBaseFrom(const TGraphic& source) {
  transparent_ = source.transparent_;
  palette_ = source.palette_;
  palette_modified_ = source.palette_modified_;
}
