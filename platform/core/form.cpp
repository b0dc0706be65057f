#include "platform/core/form.h"

#include <algorithm>

#include "platform/core/exceptions.h"
#include "platform/core/graphics/canvas.h"

namespace {

// The work area of the monitor that holds the point, or else of the monitor nearest to it.
TRect WorkAreaAt(const std::vector<TRect>& monitors, const std::vector<TRect>& work_areas,
                 TPoint point) {
  std::size_t nearest = 0;
  long long nearest_distance = -1;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const TRect& m = monitors[i];
    const long long dx = std::max({0LL, 0LL + m.Left - point.X, 1LL + point.X - m.Right});
    const long long dy = std::max({0LL, 0LL + m.Top - point.Y, 1LL + point.Y - m.Bottom});
    const long long distance = dx * dx + dy * dy;
    if (nearest_distance < 0 || distance < nearest_distance) {
      nearest = i;
      nearest_distance = distance;
    }
  }
  return nearest < work_areas.size() ? work_areas[nearest] : monitors[nearest];
}

}  // namespace

TCustomForm::TCustomForm(TComponent* owner, TFormEnvironment environment)
    : TWinControl(owner), environment_(std::move(environment)) {
  SetControlStyle(ControlStyle() & ~csCaptureMouse);
  TControl::SetVisible(false);
  SetBoundsDirect(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() {
  MarkDestroying();
  if (OnDestroy) {
    try {
      OnDestroy(this);
    } catch (...) {
      if (environment_.handleError) environment_.handleError(this);
    }
  }
  // The native window (and the browser children that depend on it) goes after the controls, so
  // controls can still reach it while they are destroyed.
  while (ControlCount() > 0) delete Controls(ControlCount() - 1);
  native_.reset();
}

template <class F>
void TCustomForm::Guarded(F&& f) {
  try {
    f();
  } catch (...) {
    if (environment_.handleError) environment_.handleError(this);
  }
}

Backend& TCustomForm::GetBackend() const {
  if (!environment_.backend) throw EInvalidOperation("A form without a backend has no window");
  return *environment_.backend;
}

TCustomForm* GetParentForm(const TControl& control) {
  for (const TControl* c = &control; c; c = c->Parent())
    if (auto* form = dynamic_cast<const TCustomForm*>(c)) return const_cast<TCustomForm*>(form);
  return nullptr;
}

void TCustomForm::SetCaption(const std::string& caption) {
  TControl::SetCaption(caption);
  if (native_) native_->SetCaption(caption);
}

void TCustomForm::SetIcon(std::vector<TIconImage> icon) {
  icon_ = std::move(icon);
  if (native_) native_->SetIcon(icon_);
}

void TCustomForm::DoCreate() {
  if (!OnCreate) return;
  Guarded([&] { OnCreate(this); });
}

void TCustomForm::CreateNative() {
  native_ = GetBackend().CreateWindow(*this);
  native_->SetCaption(Caption());
  if (!icon_.empty()) native_->SetIcon(icon_);
  native_->SetClientSize(Width(), Height());
  TWinControl::NativeWindowCreated(*native_);
  SyncNative();
}

void TCustomForm::Show(TShowState state) {
  if (!native_) CreateNative();
  if (Visible()) {
    native_->Show(state);
    return;
  }
  TControl::SetVisible(true);
  SyncNative();
  // The show handler runs before the window is placed and before it appears on screen; an error
  // there is reported and the window still shows.
  if (OnShow) Guarded([&] { OnShow(this); });
  if (!shown_once_) {
    shown_once_ = true;
    PlaceOnFirstShowing();
  }
  native_->SetPosition(Left(), Top());
  native_->Show(state);
  if (!active_control_) native_->FocusSelf();
}

void TCustomForm::Hide() {
  if (!Visible()) return;
  TControl::SetVisible(false);
  if (native_) native_->Hide();
}

void TCustomForm::SetVisible(bool visible) {
  if (visible)
    Show();
  else
    Hide();
}

void TCustomForm::Close() {
  if (environment_.endProgramOnClose && environment_.endProgramOnClose(*this)) return;
  Hide();
}

void TCustomForm::PlaceOnFirstShowing() {
  const Backend& backend = GetBackend();
  const auto monitors = backend.Monitors();
  if (monitors.empty()) return;
  const TFrameExtents f = native_->FrameExtents();
  const int frame_w = f.Left + f.Right;
  const int frame_h = f.Top + f.Bottom;
  const bool centred = position_ == poDesktopCenter || position_ == poScreenCenter;
  TRect desktop = monitors.front();
  if (position_ == poDesktopCenter)
    for (const TRect& m : monitors) desktop = desktop.Union(m);

  // The window opens on the monitor at its centre, which is the desktop's centre when it is
  // centred there.
  const TPoint centre =
      centred ? TPoint{desktop.Left + desktop.Width() / 2, desktop.Top + desktop.Height() / 2}
              : TPoint{Left() + (Width() + frame_w) / 2, Top() + (Height() + frame_h) / 2};
  const TRect area = WorkAreaAt(monitors, backend.WorkAreas(), centre);
  // A window larger than the work area would open with its bottom edge and its frame's buttons
  // off the screen; it is shrunk to fit instead, and the layout follows as on any resize.
  const bool too_wide = Width() + frame_w > area.Width();
  const bool too_tall = Height() + frame_h > area.Height();
  if (too_wide || too_tall) {
    SetBoundsDirect(Left(), Top(), too_wide ? std::max(1, area.Width() - frame_w) : Width(),
                    too_tall ? std::max(1, area.Height() - frame_h) : Height());
    native_->SetClientSize(Width(), Height());
    Realign();
    SyncNative();
  }

  int left = Left();
  int top = Top();
  if (centred) {
    left = std::max(desktop.Width() / 2 + desktop.Left - (Width() + frame_w) / 2, desktop.Left);
    top = std::max(desktop.Height() / 2 + desktop.Top - (Height() + frame_h) / 2, desktop.Top);
  }
  // Fitted to the work area, the window covers exactly that on the axis it was shrunk along,
  // rather than reaching under a panel or onto the next monitor.
  if (too_wide) left = area.Left;
  if (too_tall) top = area.Top;
  SetBoundsDirect(left, top, Width(), Height());
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == active_control_) return;
  active_control_ = control;
  if (!control && native_) native_->FocusSelf();
}

void TCustomForm::RegisterHandler(const std::string& name, THandler handler) {
  handlers_[name] = std::move(handler);
}

const THandler* TCustomForm::FindHandler(const std::string& name) const {
  auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : &it->second;
}

void TCustomForm::InvalidateRect(const TRect& rect) {
  if (native_ && Visible() && !IsDestroying()) native_->Invalidate(rect);
}

void TCustomForm::UpdateNow() {
  if (!Visible()) return;
  if (WindowRequests* requests = RequestsOf(native_.get())) requests->Update();
}

void TCustomForm::LayoutChanged() {
  if (native_ && !IsLoading() && !IsDestroying()) SyncNative();
}

void TCustomForm::ControlGoing(TControl* control) {
  if (capture_ == control) capture_ = nullptr;
  if (pressed_ == control) pressed_ = nullptr;
  if (hover_ == control) hover_ = nullptr;
  if (active_control_ == control) active_control_ = nullptr;
}

void TCustomForm::Loaded() {
  TWinControl::Loaded();
  ApplyDesignScale();
  RealignAll();
}

void TCustomForm::ApplyDesignScale() {
  const int ppi = environment_.backend ? environment_.backend->ScreenPixelsPerInch() : design_ppi_;
  if (ppi == design_ppi_ || design_ppi_ <= 0) return;
  TFont font = Font();
  font.Height = MulDiv(font.Height, ppi, design_ppi_);
  SetFont(font);
  const int text_height = FontTextHeight(Font());
  if (text_height == design_text_height_ || design_text_height_ <= 0) return;
  for (TControl* c : ControlList()) c->ChangeScale(text_height, design_text_height_);
  SetBoundsDirect(Left(), Top(), MulDiv(Width(), text_height, design_text_height_),
                  MulDiv(Height(), text_height, design_text_height_));
}

void TCustomForm::Paint(TCanvas& canvas) {
  canvas.Brush.Color = Color();
  canvas.Brush.Style = bsSolid;
  canvas.FillRect(ClientRect());
}

void TCustomForm::HostPaint(cairo_t* cr, const TRect& dirty) {
  Guarded([&] {
    TCanvas canvas(cr);
    Paint(canvas);
    PaintChildren(canvas, dirty);
  });
}

void TCustomForm::KeyDown(std::uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TCustomForm::KeyUp(std::uint16_t& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TCustomForm::DialogKey(std::uint16_t key, TShiftState) {
  if (key != vk::Tab) return;
  // Tab moves the focus to the next control that can take it, by tab order.
  std::vector<TWinControl*> stops;
  std::vector<TWinControl*> pending{this};
  while (!pending.empty()) {
    TWinControl* wc = pending.back();
    pending.pop_back();
    for (TControl* c : wc->ControlList())
      if (auto* child = dynamic_cast<TWinControl*>(c)) {
        if (child->CanFocus()) stops.push_back(child);
        pending.push_back(child);
      }
  }
  if (stops.empty()) return;
  std::stable_sort(stops.begin(), stops.end(),
                   [](auto* a, auto* b) { return a->TabOrder() < b->TabOrder(); });
  auto it = std::find(stops.begin(), stops.end(), active_control_);
  SetActiveControl(it == stops.end() || ++it == stops.end() ? stops.front() : *it);
}

void TCustomForm::HostKeyDown(std::uint16_t key, TShiftState shift) {
  Guarded([&] {
    std::uint16_t k = key;
    // With key preview on, or with the focus on the window itself, the form sees the key first.
    if (key_preview_ || !active_control_) KeyDown(k, shift);
    if (k != 0) DialogKey(k, shift);
  });
}

void TCustomForm::HostKeyUp(std::uint16_t key, TShiftState shift) {
  Guarded([&] {
    std::uint16_t k = key;
    if (key_preview_ || !active_control_) KeyUp(k, shift);
  });
}

TControl* TCustomForm::MouseTarget(int x, int y) const {
  TControl* c = ControlAtPos(x, y);
  return c ? c : const_cast<TCustomForm*>(this);
}

TPoint TCustomForm::ToControl(const TControl* control, int x, int y) const {
  const TPoint o = control->FormOrigin();
  return {x - o.X, y - o.Y};
}

void TCustomForm::SetHover(TControl* control) {
  if (control == hover_) return;
  TControl* old = hover_;
  hover_ = control;
  if (old && old != this) old->MouseLeave();
  if (control && hover_ == control && control != this) control->MouseEnter();
  if (native_) {
    TCursor cursor = TCursor::crDefault;
    for (TControl* c = hover_; c && cursor == TCursor::crDefault; c = c->Parent())
      cursor = c->Cursor();
    native_->SetCursor(cursor);
  }
}

void TCustomForm::HostMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  Guarded([&] {
    TControl* target = capture_ ? capture_ : MouseTarget(x, y);
    if (!capture_) SetHover(target);
    // The second press of a double press is a press of its own kind only for a control that
    // takes double clicks; for any other it is a plain press.
    const bool twice = (shift & ssDouble) && (target->ControlStyle() & csDoubleClicks);
    if (!twice) shift &= ~ssDouble;
    if (button == TMouseButton::mbLeft) {
      // The native window grabs the pointer from a press to its release by itself; which
      // control the moves and the release go to is the form's own choice.
      if (target->ControlStyle() & csCaptureMouse) capture_ = target;
      // The double click stands for the click of its second press, whose release clicks no more.
      pressed_ = twice ? nullptr : target;
    }
    const TPoint p = ToControl(target, x, y);
    auto alive = target->AliveToken();
    if (twice && button == TMouseButton::mbLeft && (target->ControlStyle() & csClickEvents))
      target->DblClick();
    if (!alive.expired()) target->MouseDown(button, shift, p.X, p.Y);
  });
}

void TCustomForm::HostMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  Guarded([&] {
    TControl* target = capture_ ? capture_ : MouseTarget(x, y);
    const TPoint p = ToControl(target, x, y);
    auto alive = target->AliveToken();
    if (button == TMouseButton::mbLeft) {
      const bool click = pressed_ == target && (target->ControlStyle() & csClickEvents) &&
                         target->ClientRect().Contains(p.X, p.Y);
      capture_ = nullptr;
      pressed_ = nullptr;
      if (click) target->Click();
    }
    if (!alive.expired()) target->MouseUp(button, shift, p.X, p.Y);
    if (!capture_ && !IsDestroying()) SetHover(MouseTarget(x, y));
  });
}

void TCustomForm::HostMouseMove(TShiftState shift, int x, int y) {
  Guarded([&] {
    if (!capture_) SetHover(MouseTarget(x, y));
    TControl* target = capture_ ? capture_ : MouseTarget(x, y);
    const TPoint p = ToControl(target, x, y);
    target->MouseMove(shift, p.X, p.Y);
  });
}

void TCustomForm::HostMouseLeave() {
  Guarded([&] {
    if (!capture_) SetHover(nullptr);
  });
}

void TCustomForm::HostFocusChanged(bool active, bool) { active_ = active; }

void TCustomForm::QueryNewPalette(bool synchronous) {
  WindowRequests* requests = RequestsOf(native_.get());
  if (!requests) return;
  if (synchronous) {
    requests->QueryNewPalette();
    return;
  }
  // The form may be gone by the time the loop gets to the message.
  GetBackend().Post([this, alive = AliveToken()] {
    if (alive.expired()) return;
    if (WindowRequests* requests = RequestsOf(native_.get())) requests->QueryNewPalette();
  });
}

void TCustomForm::HostResized(int clientWidth, int clientHeight) {
  Guarded([&] {
    if (clientWidth == Width() && clientHeight == Height()) return;
    SetBoundsDirect(Left(), Top(), clientWidth, clientHeight);
    Realign();
    SyncNative();
  });
}

void TCustomForm::HostMoved(int left, int top) {
  Guarded([&] { SetBoundsDirect(left, top, Width(), Height()); });
}

void TCustomForm::HostCloseRequested() {
  Guarded([&] { Close(); });
}

void TCustomForm::HostCaptureLost() {
  capture_ = nullptr;
  pressed_ = nullptr;
}
