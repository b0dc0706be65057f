// The panel: a windowed control filled with its colour, with optional bevels and a centred caption.
#pragma once

#include "platform/core/win_control.h"

// bvNone takes no room; the other values take one bevel width, which bvSpace leaves undrawn.
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TCustomPanel : public TWinControl {
 public:
  explicit TCustomPanel(TComponent* owner);

  TBevelCut BevelInner() const { return bevel_inner_; }
  void SetBevelInner(TBevelCut value);
  TBevelCut BevelOuter() const { return bevel_outer_; }
  void SetBevelOuter(TBevelCut value);
  int BevelWidth() const { return bevel_width_; }
  void SetBevelWidth(int value);
  int BorderWidth() const { return border_width_; }
  void SetBorderWidth(int value);

  // The area left for aligned children inside bevels and border; it can shrink to nothing but does
  // not invert.
  TRect AlignRect() const override;
  void Paint(TCanvas& canvas) override;

 protected:
  bool CanAutoSize(int& newWidth, int& newHeight) override;

 private:
  int BevelSize() const;
  TBevelCut bevel_inner_ = bvNone;
  TBevelCut bevel_outer_ = bvRaised;
  // One width shared by both bevels, stored after clamping.
  int bevel_width_ = 1;
  // The gap between outer and inner bevel, on each side.
  int border_width_ = 0;
};

class TPanel : public TCustomPanel {
 public:
  using TCustomPanel::TCustomPanel;
};
