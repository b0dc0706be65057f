/*
 * Paints a panel and works out the space its frame takes. From the edge inward the frame is the
 * outer bevel, the border and the inner bevel; Paint steps through them with one shrinking
 * rectangle, while AlignRect and CanAutoSize use their sum. A setter that changes the frame
 * realigns the children before it asks for a repaint.
 */
#include "platform/core/panel.h"

#include <algorithm>

#include "platform/core/graphics/canvas.h"

TCustomPanel::TCustomPanel(TComponent* owner) : TWinControl(owner) {
  SetBoundsDirect(0, 0, 185, 41);
  SetColor(clBtnFace);
  // Paint fills the whole client rectangle, which backs this claim.
  IncludeStyle(csOpaque);
}

void TCustomPanel::SetBevelInner(TBevelCut value) {
  if (value == bevel_inner_) return;
  bevel_inner_ = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut value) {
  if (value == bevel_outer_) return;
  bevel_outer_ = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int value) {
  // Clamped before the comparison, so a value that clamps to the current width counts as no
  // change.
  value = ClampDistance(value);
  if (value == bevel_width_) return;
  bevel_width_ = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(int value) {
  value = ClampDistance(value);
  if (value == border_width_) return;
  border_width_ = value;
  Realign();
  Invalidate();
}

// A bvSpace bevel counts although it draws nothing: with a bevel width of 2, a raised outer and a
// spaced inner bevel give 4.
int TCustomPanel::BevelSize() const {
  return (bevel_outer_ != bvNone ? bevel_width_ : 0) + (bevel_inner_ != bvNone ? bevel_width_ : 0);
}

TRect TCustomPanel::AlignRect() const {
  const int inset = border_width_ + BevelSize();
  TRect r = ClientRect();
  // The maximum keeps the rectangle from inverting: a client width of 10 with an inset of 6 gives
  // left 6 and right 6, not 4.
  return {r.Left + inset, r.Top + inset, std::max(r.Left + inset, r.Right - inset),
          std::max(r.Top + inset, r.Bottom - inset)};
}

bool TCustomPanel::CanAutoSize(int& newWidth, int& newHeight) {
  // A panel that sizes itself takes the extent of its visible children, in the directions its
  // alignment leaves free.
  int right = 0, bottom = 0;
  bool any = false;
  for (TControl* c : ControlList()) {
    if (!c->Visible()) continue;
    any = true;
    right = std::max(right, c->Left() + c->Width());
    bottom = std::max(bottom, c->Top() + c->Height());
  }
  if (!any) return true;
  const int inset = border_width_ + BevelSize();
  // Child positions already count from the near edge, so only the far inset is added: a child
  // ending at 100 with an inset of 3 gives 103.
  if (Align() == alNone || Align() == alLeft || Align() == alRight) newWidth = right + inset;
  if (Align() == alNone || Align() == alTop || Align() == alBottom) newHeight = bottom + inset;
  return true;
}

namespace {

void Fill(TCanvas& canvas, const TRect& rect, TColor color) {
  canvas.Brush.Color = color;
  canvas.Brush.Style = bsSolid;
  canvas.FillRect(rect);
}

// Draws one-pixel rings inward and leaves rect as the area inside them. The bottom and right lines
// come last, so they own the top-right and bottom-left corners.
void Frame3D(TCanvas& canvas, TRect& rect, TColor top_left, TColor bottom_right, int width) {
  for (int i = 0; i < width && !rect.IsEmpty(); ++i) {
    Fill(canvas, {rect.Left, rect.Top, rect.Right, rect.Top + 1}, top_left);
    Fill(canvas, {rect.Left, rect.Top, rect.Left + 1, rect.Bottom}, top_left);
    Fill(canvas, {rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, bottom_right);
    Fill(canvas, {rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, bottom_right);
    rect = {rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  }
}

void Bevel(TCanvas& canvas, TRect& rect, TBevelCut cut, int width) {
  if (cut == bvNone) return;
  if (cut == bvSpace) {
    rect = {rect.Left + width, rect.Top + width, rect.Right - width, rect.Bottom - width};
    return;
  }
  const bool raised = cut == bvRaised;
  Frame3D(canvas, rect, raised ? clBtnHighlight : clBtnShadow,
          raised ? clBtnShadow : clBtnHighlight, width);
}

}  // namespace

void TCustomPanel::Paint(TCanvas& canvas) {
  TRect rect = ClientRect();
  Fill(canvas, rect, Color());
  Bevel(canvas, rect, bevel_outer_, bevel_width_);
  rect = {rect.Left + border_width_, rect.Top + border_width_, rect.Right - border_width_,
          rect.Bottom - border_width_};
  Bevel(canvas, rect, bevel_inner_, bevel_width_);
  if (!Caption().empty()) {
    canvas.Font = Font();
    canvas.Brush.Style = bsClear;
    const TSize size = canvas.TextExtent(Caption());
    // A caption wider than the rectangle overhangs both sides: width 50 and text 70 start it at
    // -10.
    canvas.TextOut(rect.Left + (rect.Width() - size.cx) / 2,
                   rect.Top + (rect.Height() - size.cy) / 2, Caption());
  }
}
