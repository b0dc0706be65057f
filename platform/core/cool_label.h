// A label that draws its caption with a shadow: first in the shadow colour, then in the font's
// colour offset by the shadow size, on a transparent background when asked.
#pragma once

#include "platform/core/control.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// Where the shadow falls relative to the caption.
enum TShadowPos { spLeftTop, spLeftBottom, spRightTop, spRightBottom };

class TCoolLabel : public TGraphicControl {
 public:
  explicit TCoolLabel(TComponent* owner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  TColor ShadowColor() const { return shadow_color_; }
  void SetShadowColor(TColor value);
  int ShadowSize() const { return shadow_size_; }
  void SetShadowSize(int value);
  TShadowPos ShadowPos() const { return shadow_pos_; }
  void SetShadowPos(TShadowPos value);

  void SetCaption(const std::string& caption) override;
  void Paint(TCanvas& canvas) override;

 protected:
  bool CanAutoSize(int& newWidth, int& newHeight) override;
  void FontChanged() override;

 private:
  void AdjustSize();
  TAlignment alignment_ = taLeftJustify;
  bool transparent_ = false;
  TColor shadow_color_ = clBtnShadow;
  int shadow_size_ = 1;
  TShadowPos shadow_pos_ = spLeftTop;
};
