/*
 * Holds child controls, lays them out, paints them and finds the one under a point. A size change
 * leads to Realign, which first shifts unaligned children by their anchors, measured against the
 * client size of the previous layout, and then lets AlignControls divide the remaining rectangle
 * among the aligned ones. Painting and hit testing share StackingOrder, one forwards and the other
 * backwards, so the control painted on top is tried first for a hit.
 */
#include "platform/core/win_control.h"

#include <cairo.h>

#include <algorithm>

#include "platform/core/graphics/canvas.h"

TWinControl::TWinControl(TComponent* owner) : TControl(owner) { IncludeStyle(csAcceptsControls); }

TWinControl::~TWinControl() {
  // Has to come before the deletions: RemoveControl checks for it and then skips a Realign for
  // each aligned child that goes.
  MarkDestroying();
  // Children go first, last one first; each leaves this list (and its owner's) by itself.
  while (!controls_.empty()) delete controls_.back();
}

bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return tab_stop_;
}

void TWinControl::InsertControl(TControl* control) {
  controls_.push_back(control);
  if (control->Align() != alNone) Realign();
  control->Invalidate();
}

void TWinControl::RemoveControl(TControl* control) {
  control->Invalidate();
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  if (!IsDestroying() && control->Align() != alNone) Realign();
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  const int old_w = Width(), old_h = Height();
  TControl::SetBounds(left, top, width, height);
  if (Width() != old_w || Height() != old_h) Realign();
}

namespace {

// Whether c1 goes before c2 among the children of one alignment.
bool AlignsBefore(const TControl* c1, const TControl* c2, TAlign align) {
  switch (align) {
    case alTop:
      return c1->Top() < c2->Top();
    case alBottom:
      // On a tie, >= puts the later child of the list first, while < for top and left leaves it
      // behind its equals.
      return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
    case alLeft:
      return c1->Left() < c2->Left();
    case alRight:
      return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
    default:
      return false;
  }
}

}  // namespace

void TWinControl::AlignControls(TRect& rect) {
  // Top and bottom take their full-width strips before left and right. In 200x100 with a top child
  // 20 high and a left one 50 wide, top gets 200x20, left 50x80, and an alClient child the 150x80
  // left over.
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> list;
    for (TControl* c : controls_) {
      if (c->Align() != align || !c->Visible()) continue;
      auto at = list.begin();
      while (at != list.end() && !AlignsBefore(c, *at, align)) ++at;
      list.insert(at, c);
    }
    for (TControl* c : list) {
      int l = rect.Left, t = rect.Top, w = rect.Width(), h = rect.Height();
      switch (align) {
        case alTop:
          h = c->Height();
          break;
        case alBottom:
          h = c->Height();
          t = rect.Bottom - h;
          break;
        case alLeft:
          w = c->Width();
          break;
        case alRight:
          w = c->Width();
          l = rect.Right - w;
          break;
        default:
          break;
      }
      int want_w = w, want_h = h;
      if (c->AutoSize()) c->CanAutoSize(want_w, want_h);
      // CanAutoSize may have changed the size, so the position is worked out again from the far
      // edge: with Right at 200 and a width grown from 50 to 80, the left edge goes from 150 to
      // 120.
      if (align == alRight) l = rect.Right - want_w;
      if (align == alBottom) t = rect.Bottom - want_h;
      c->SetBoundsDirect(l, t, want_w, want_h);
      if (auto* wc = dynamic_cast<TWinControl*>(c)) wc->Realign();
      switch (align) {
        case alTop:
          rect.Top += c->Height();
          break;
        case alBottom:
          rect.Bottom -= c->Height();
          break;
        case alLeft:
          rect.Left += c->Width();
          break;
        case alRight:
          rect.Right -= c->Width();
          break;
        default:
          break;
      }
    }
  }
}

void TWinControl::Realign() {
  if (IsLoading() || IsDestroying() || align_depth_ > 0) return;
  // Counted down on every path: a child's handler that throws while it is placed must not leave
  // the control thinking it is still aligning, or it would never align again.
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  };
  {
    Depth depth(align_depth_);
    const int w = ClientWidth(), h = ClientHeight();
    // A negative recorded width means there is no earlier layout to compare with; the sizes are
    // then only recorded.
    if (laid_out_width_ >= 0 && (w != laid_out_width_ || h != laid_out_height_)) {
      const int dw = w - laid_out_width_, dh = h - laid_out_height_;
      for (TControl* c : controls_) {
        if (c->Align() != alNone) continue;
        int l = c->Left(), t = c->Top(), cw = c->Width(), ch = c->Height();
        const TAnchors a = c->Anchors();
        // With the parent 100 wider, a child anchored left and right grows by 100, one anchored
        // only right moves by 100, one with neither moves by 50, and one anchored only left stays.
        if ((a & akLeft) && (a & akRight))
          cw += dw;
        else if (a & akRight)
          l += dw;
        else if (!(a & akLeft))
          l += dw / 2;
        if ((a & akTop) && (a & akBottom))
          ch += dh;
        else if (a & akBottom)
          t += dh;
        else if (!(a & akTop))
          t += dh / 2;
        c->SetBoundsDirect(l, t, std::max(cw, 0), std::max(ch, 0));
      }
    }
    laid_out_width_ = w;
    laid_out_height_ = h;
    TRect rect = AlignRect();
    AlignControls(rect);
  }
  if (TControlSite* site = Site()) site->LayoutChanged();
}

void TWinControl::RealignAll() {
  Realign();
  for (TControl* c : controls_)
    if (auto* wc = dynamic_cast<TWinControl*>(c)) wc->RealignAll();
}

void TWinControl::ChangeScale(int m, int d) {
  for (TControl* c : controls_) c->ChangeScale(m, d);
  TControl::ChangeScale(m, d);
  // Recorded as already laid out; the next Realign would otherwise take the scaling for a resize
  // and apply the anchors to children that were scaled just above.
  laid_out_width_ = ClientWidth();
  laid_out_height_ = ClientHeight();
}

void TWinControl::NativeWindowCreated(NativeWindow& window) {
  for (TControl* c : controls_) c->NativeWindowCreated(window);
}

void TWinControl::SyncNative() {
  for (TControl* c : controls_) c->SyncNative();
}

void TWinControl::SetFont(const TFont& font) {
  TControl::SetFont(font);
  for (TControl* c : controls_)
    if (c->ParentFont()) {
      c->SetFont(font);
      // Set again so that the child goes on following this font, whatever its SetFont did to the
      // flag.
      c->SetParentFont(true);
    }
}

std::vector<TControl*> TWinControl::StackingOrder() const {
  std::vector<TControl*> order;
  for (TControl* c : controls_)
    if (!c->IsWindowed()) order.push_back(c);
  for (TControl* c : controls_)
    if (c->IsWindowed()) order.push_back(c);
  return order;
}

TControl* TWinControl::ControlAtPos(int x, int y) const {
  const auto order = StackingOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    TControl* c = *it;
    // A disabled child is passed over like a hidden one, so the point goes to whatever lies
    // beneath it.
    if (!c->Visible() || !c->Enabled() || !c->BoundsRect().Contains(x, y)) continue;
    if (auto* wc = dynamic_cast<TWinControl*>(c)) {
      if (TControl* inner = wc->ControlAtPos(x - c->Left(), y - c->Top())) return inner;
    }
    return c;
  }
  return nullptr;
}

void TWinControl::PaintChildren(TCanvas& canvas, const TRect& dirty) {
  cairo_t* cr = canvas.Handle();
  for (TControl* c : StackingOrder()) {
    if (!c->Visible()) continue;
    const TRect r = c->BoundsRect();
    const TRect hit = r.Intersect(dirty);
    if (hit.IsEmpty()) continue;
    // Restores the context also when a control's painting throws.
    struct SavedState {
      cairo_t* cr;
      ~SavedState() { cairo_restore(cr); }
    } saved{cr};
    cairo_save(cr);
    cairo_translate(cr, r.Left, r.Top);
    cairo_rectangle(cr, 0, 0, r.Width(), r.Height());
    cairo_clip(cr);
    {
      // This block ends before the saved state does, so the child canvas is gone by the time the
      // context is restored.
      TCanvas child(cr);
      c->Paint(child);
      if (auto* wc = dynamic_cast<TWinControl*>(c))
        wc->PaintChildren(child, hit.Offset(-r.Left, -r.Top));
    }
  }
}
