// Windowed controls: they hold children, lay out the aligned ones, and can take the keyboard
// focus. Hidden children take no room.
#pragma once

#include <vector>

#include "platform/core/control.h"

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  bool IsWindowed() const override { return true; }

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(index); }
  const std::vector<TControl*>& ControlList() const { return controls_; }

  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool value) { tab_stop_ = value; }
  int TabOrder() const { return tab_order_; }
  void SetTabOrder(int value) { tab_order_ = value; }
  // Can take the keyboard focus now: a visible, enabled tab stop all the way up.
  bool CanFocus() const;

  // Lays out the aligned children: top, bottom, left, right, then client, each kind in the order of
  // its stored position; then alNone children follow their anchors.
  void Realign();
  // Realigns this control and every windowed control below it, hidden ones included.
  void RealignAll();
  // The area children are laid out in: the client area less borders.
  virtual TRect AlignRect() const { return ClientRect(); }

  void SetBounds(int left, int top, int width, int height) override;
  void ChangeScale(int m, int d) override;
  void NativeWindowCreated(NativeWindow& window) override;
  void SyncNative() override;
  void SetFont(const TFont& font) override;

  // The topmost visible, enabled child under a point of this control's client area (windowed
  // children above windowless ones, later siblings above earlier), descending into windowed
  // children; nullptr when the point hits no child.
  TControl* ControlAtPos(int x, int y) const;
  // Paints children in their stacking order, each with its origin shifted and clipped.
  void PaintChildren(TCanvas& canvas, const TRect& dirty);

 protected:
  friend class TControl;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  void AlignControls(TRect& rect);
  // Children in the order they are stacked, bottom first.
  std::vector<TControl*> StackingOrder() const;

 private:
  std::vector<TControl*> controls_;
  bool tab_stop_ = false;
  int tab_order_ = -1;
  int align_depth_ = 0;
  // Client size at the last layout, for the anchors of alNone children.
  int laid_out_width_ = -1, laid_out_height_ = -1;
};
