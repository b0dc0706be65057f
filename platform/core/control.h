// Controls: components with bounds inside a parent, alignment, anchors, visibility, mouse input and
// painting. Whether a control is windowed is the core's own idea (it can hold children and take
// the keyboard focus); only the top-level window and the browser are native.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/graphics/color.h"
#include "platform/core/graphics/font.h"
#include "platform/core/types.h"

class TCanvas;
class TControl;
class TWinControl;
class NativeWindow;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

enum TAnchorKind : std::uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = std::uint8_t;

enum TControlStyleFlag : std::uint32_t {
  csAcceptsControls = 1 << 0,
  csCaptureMouse = 1 << 1,
  csClickEvents = 1 << 2,
  csOpaque = 1 << 3,
  // Set by the picture controls when they are made; nothing here reads either, since no designer
  // replicates controls and nothing pans by touch.
  csReplicatable = 1 << 4,
  csPannable = 1 << 5,
  // A double press raises OnDblClick; without it the second press is a plain one.
  csDoubleClicks = 1 << 7,
};
using TControlStyle = std::uint32_t;

using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TKeyEvent = std::function<void(TObject* sender, std::uint16_t& key, TShiftState shift)>;

// a * b / c in 64-bit arithmetic, rounded to the nearest integer, halves away from zero; -1 when
// c is 0.
int MulDiv(int a, int b, int c);

// The farthest a control's position, size or inset reaches; anything farther is cut to it, so the
// layout's sums and differences of a few of them stay far inside int whatever a description says.
inline constexpr int kLargestControlDistance = 1 << 24;
inline int ClampDistance(int value) {
  return value > kLargestControlDistance    ? kLargestControlDistance
         : value < -kLargestControlDistance ? -kLargestControlDistance
                                            : value;
}

// What a control asks of the form it sits on: the window's bookkeeping. The form is the one site;
// a control finds it by walking up its parents.
class TControlSite {
 public:
  // Marks a rectangle of the window's client area for repainting.
  virtual void InvalidateRect(const TRect& rect) = 0;
  // Has the window carry out its pending repaint at once.
  virtual void UpdateNow() = 0;
  // A control's place, size or visibility changed, so native children can follow.
  virtual void LayoutChanged() = 0;
  // The control is being destroyed: the site forgets it wherever it keeps it.
  virtual void ControlGoing(TControl* control) = 0;
  // The site's native window, or nullptr while it has none.
  virtual NativeWindow* Native() const = 0;

 protected:
  ~TControlSite() = default;
};

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  // Every change of position or size passes here; with AutoSize on, the control's size proposal
  // is asked first, so it can keep the size it wants in the directions its alignment allows.
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  virtual TRect ClientRect() const { return {0, 0, width_, height_}; }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  // This control's client origin in the client coordinates of its form.
  TPoint FormOrigin() const;

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors anchors);
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  // Visible, and so are all its parents up to the form.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool AutoSize() const { return auto_size_; }
  virtual void SetAutoSize(bool value);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor) { cursor_ = cursor; }
  TColor Color() const { return color_; }
  virtual void SetColor(TColor color);
  const TFont& Font() const { return font_; }
  virtual void SetFont(const TFont& font);
  bool ParentFont() const { return parent_font_; }
  void SetParentFont(bool value);
  const std::string& Caption() const { return caption_; }
  virtual void SetCaption(const std::string& caption);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint) { hint_ = hint; }

  TControlStyle ControlStyle() const { return style_; }
  void SetControlStyle(TControlStyle style) { style_ = style; }
  void IncludeStyle(TControlStyle flags) { style_ |= flags; }
  void ExcludeStyle(TControlStyle flags) { style_ &= ~flags; }

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  virtual bool IsWindowed() const { return false; }
  // The nearest enclosing site (the control itself when it is one), or nullptr.
  TControlSite* Site() const;
  // The topmost parent (the control itself when it has none).
  TControl* OutermostParent();
  NativeWindow* FormNativeWindow() const;

  // Marks the control's area for repainting by the window it sits on.
  void Invalidate();
  // Has the window carry out its pending repaint at once.
  void Update();
  // Draws the control's own content; the canvas origin is the control's top-left corner and it is
  // clipped to the control.
  virtual void Paint(TCanvas& canvas);
  // Whether the control is being painted onto a glass frame area of its window.
  bool PaintingOnGlass() const;

  // The input the form routes to this control, in its own client coordinates. Each raises the
  // matching event; overrides first call the base. The second press of a left double press, on a
  // control with csDoubleClicks, raises DblClick and then MouseDown with ssDouble, and its
  // release raises no Click.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void Click();
  virtual void DblClick();
  // The pointer entered or left the control's area.
  virtual void MouseEnter();
  virtual void MouseLeave();

  // Scales position, size and an own font by m / d (the design-scale rule).
  virtual void ChangeScale(int m, int d);

  // Called when the form's native window appears, so native children can be made.
  virtual void NativeWindowCreated(NativeWindow& window);
  // Called after any layout change, so native children can follow their control.
  virtual void SyncNative() {}

 protected:
  // The size the control wants when AutoSize is on; true to accept the (possibly changed)
  // proposal. The default accepts it as it is.
  virtual bool CanAutoSize(int& newWidth, int& newHeight);
  // Asks the parent to realign its children after an alignment-relevant change.
  void RequestAlign();
  virtual void FontChanged() {}
  // Applies bounds without asking the size proposal or realigning (the parent's alignment uses it).
  void SetBoundsDirect(int left, int top, int width, int height);
  friend class TWinControl;

 private:
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = alNone;
  TAnchors anchors_ = akLeft | akTop;
  bool visible_ = true;
  bool enabled_ = true;
  bool auto_size_ = false;
  TCursor cursor_ = TCursor::crDefault;
  TColor color_ = clBtnFace;
  TFont font_;
  bool parent_font_ = true;
  std::string caption_;
  std::string hint_;
  TControlStyle style_ = csCaptureMouse | csClickEvents | csDoubleClicks;
};

// A control without a window of its own: it paints on its parent's surface and gets its mouse
// input through the parent's hit testing.
class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* owner) : TControl(owner) {}
};
