#include "platform/core/control.h"

#include <cstdlib>

#include "platform/core/backend.h"
#include "platform/core/win_control.h"

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long n = static_cast<long long>(a) * b;
  const long long half = std::llabs(static_cast<long long>(c)) / 2;
  const bool negative = (n < 0) != (c < 0);
  // Adding half the divisor before dividing the magnitudes rounds halves away from zero: 7 * 3 / 2
  // gives (21 + 1) / 2 = 11, and -7 * 3 / 2 gives -11. The product is 64-bit, so it cannot
  // overflow.
  const long long q = (std::llabs(n) + half) / std::llabs(static_cast<long long>(c));
  return static_cast<int>(negative ? -q : q);
}

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
  // From here on Invalidate does nothing for this control.
  MarkDestroying();
  // The site is found through the parents, so it is told before the control leaves its parent. A
  // form does not find itself here: its derived part is already destroyed, and the cast in Site
  // fails.
  if (TControlSite* site = Site()) site->ControlGoing(this);
  if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) parent_->RemoveControl(this);
  parent_ = parent;
  if (parent_) {
    parent_->InsertControl(this);
    if (parent_font_) font_ = parent_->Font();
    // A control that joins a form whose native window already exists gets its notice now.
    if (NativeWindow* w = FormNativeWindow()) NativeWindowCreated(*w);
  }
}

void TControl::SetBoundsDirect(int left, int top, int width, int height) {
  left = ClampDistance(left), top = ClampDistance(top);
  width = ClampDistance(width), height = ClampDistance(height);
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  // Invalidate uses the current bounds, so calling it before and after the change repaints both
  // the area left behind and the new one.
  Invalidate();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (auto_size_ && !IsLoading()) CanAutoSize(width, height);
  // Clamped before the comparison, so asking again for an oversized width that was already cut to
  // the limit counts as no change and starts no realignment.
  left = ClampDistance(left), top = ClampDistance(top);
  width = ClampDistance(width), height = ClampDistance(height);
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  SetBoundsDirect(left, top, width, height);
  RequestAlign();
  if (TControlSite* site = Site()) site->LayoutChanged();
}

bool TControl::CanAutoSize(int&, int&) { return true; }

TPoint TControl::FormOrigin() const {
  TPoint p{0, 0};
  // Stops at the control without a parent, whose own position is not added: a control at 10, 5 in
  // a panel at 20, 30 on the form gives 30, 35.
  for (const TControl* c = this; c && c->parent_; c = c->parent_) {
    p.X += c->left_;
    p.Y += c->top_;
  }
  return p;
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  RequestAlign();
}

void TControl::SetAnchors(TAnchors anchors) { anchors_ = anchors; }

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  // Invalidate skips hidden controls, so the area is marked while the control is still visible
  // when hiding, and after the flag is set when showing.
  if (!visible) Invalidate();
  visible_ = visible;
  if (visible) Invalidate();
  RequestAlign();
  if (TControlSite* site = Site()) site->LayoutChanged();
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Invalidate();
}

void TControl::SetAutoSize(bool value) {
  if (value == auto_size_) return;
  auto_size_ = value;
  // Passing the current bounds makes SetBounds ask for the size proposal.
  if (value && !IsLoading()) SetBounds(left_, top_, width_, height_);
}

void TControl::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Invalidate();
}

void TControl::SetFont(const TFont& font) {
  if (font == font_) return;
  font_ = font;
  // A font that differs from the parent's ends the inheritance, so a later SetParent leaves it
  // alone and ChangeScale scales it.
  if (parent_ && !(font_ == parent_->Font())) parent_font_ = false;
  FontChanged();
  Invalidate();
}

void TControl::SetParentFont(bool value) {
  parent_font_ = value;
  // SetFont is virtual, so the flag is set again afterwards. Without a parent, the flag alone is
  // kept and the font is taken over in SetParent.
  if (value && parent_) SetFont(parent_->Font()), parent_font_ = true;
}

void TControl::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Invalidate();
}

TControlSite* TControl::Site() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (auto* site = dynamic_cast<const TControlSite*>(c)) return const_cast<TControlSite*>(site);
  return nullptr;
}

TControl* TControl::OutermostParent() {
  TControl* c = this;
  while (c->parent_) c = c->parent_;
  return c;
}

NativeWindow* TControl::FormNativeWindow() const {
  TControlSite* site = Site();
  return site ? site->Native() : nullptr;
}

void TControl::Invalidate() {
  if (IsDestroying() || !Showing()) return;
  if (TControlSite* site = Site()) {
    const TPoint o = FormOrigin();
    site->InvalidateRect(Bounds(o.X, o.Y, width_, height_));
  }
}

void TControl::Update() {
  if (TControlSite* site = Site()) site->UpdateNow();
}

void TControl::Paint(TCanvas&) {}

bool TControl::PaintingOnGlass() const {
  const WindowRequests* requests = RequestsOf(FormNativeWindow());
  if (!requests) return false;
  const TPoint o = FormOrigin();
  return requests->IsGlassFrame(Bounds(o.X, o.Y, width_, height_));
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TControl::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

void TControl::ChangeScale(int m, int d) {
  const int l = MulDiv(left_, m, d), t = MulDiv(top_, m, d);
  // Scales the right and bottom edges and subtracts, so neighbours that touch still touch. At 3 /
  // 2, left 5 and width 5 become left 8 and width 7, ending at 15, just where a neighbour at 10
  // lands.
  const int w = MulDiv(left_ + width_, m, d) - l, h = MulDiv(top_ + height_, m, d) - t;
  SetBoundsDirect(l, t, w, h);
  if (!parent_font_) {
    font_.Height = MulDiv(font_.Height, m, d);
    FontChanged();
  }
}

void TControl::NativeWindowCreated(NativeWindow&) {}

void TControl::RequestAlign() {
  // Holds back while either side is loading, when bounds may still be incomplete.
  if (parent_ && !IsLoading() && !parent_->IsLoading()) parent_->Realign();
}
