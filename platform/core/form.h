// Forms: the top-level windows. A form owns its native window, routes the window's input to its
// controls (hit testing, mouse capture, enter and leave, key preview) and applies the design-scale
// rule after its description is read.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/event_handler.h"
#include "platform/core/win_control.h"

enum TPosition { poDesigned, poDefault, poDesktopCenter, poScreenCenter };

class TClassRegistry;
class TCustomForm;

// What a form needs from whatever creates it: the backend its window lives on, where the errors
// of its handlers go, the classes its description may name, and how closing it may end the
// program. A form without a backend reads and lays out its description but cannot be shown; one
// without an error handler drops the errors its handlers raise; one without a way to end the
// program only hides when it is closed.
struct TFormEnvironment {
  Backend* backend = nullptr;
  // Called inside a catch block; must not throw.
  std::function<void(TObject* sender)> handleError;
  const TClassRegistry* classes = nullptr;
  // Asked when the form is closed: ends the program when closing this form does (the main
  // form's), and says whether it did.
  std::function<bool(const TCustomForm& form)> endProgramOnClose;
};

class TCustomForm : public TWinControl, public TControlSite, private WindowHost {
 public:
  explicit TCustomForm(TComponent* owner, TFormEnvironment environment = {});
  ~TCustomForm() override;

  void SetCaption(const std::string& caption) override;
  void SetClientWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetClientHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
  bool KeyPreview() const { return key_preview_; }
  void SetKeyPreview(bool value) { key_preview_ = value; }
  TPosition Position() const { return position_; }
  void SetPosition(TPosition value) { position_ = value; }
  // The resolution and text height the stored sizes were made for.
  int DesignPixelsPerInch() const { return design_ppi_; }
  void SetDesignPixelsPerInch(int value) { design_ppi_ = value; }
  int DesignTextHeight() const { return design_text_height_; }
  void SetDesignTextHeight(int value) { design_text_height_ = value; }
  const std::vector<TIconImage>& Icon() const { return icon_; }
  void SetIcon(std::vector<TIconImage> icon);

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnDestroy;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;

  // Runs the creation handler; an error there goes to the default error box.
  void DoCreate();
  // Makes the window visible: creates the native window on first use, runs the show handler, then
  // places and shows the window. Later showings keep the window's place.
  void Show(TShowState state = TShowState::Normal);
  void Hide();
  void SetVisible(bool visible) override;
  // Asks the application to end, as closing through the frame does for the main form.
  void Close();

  NativeWindow* Native() const override { return native_.get(); }
  // The control that has the keyboard focus, or nullptr when the window itself has it.
  TWinControl* ActiveControl() const { return active_control_; }
  void SetActiveControl(TWinControl* control);
  // Whether the window is the active one of the desktop, as the window last reported.
  bool Active() const { return active_; }
  // The control that gets the pointer's moves and release after a left press on it, or nullptr.
  TControl* MouseCapture() const { return capture_; }
  // Asks the window to realise its palette because a control's picture brought a new one: at
  // once while the caller is painting, otherwise behind the messages already waiting.
  void QueryNewPalette(bool synchronous);

  // Handlers the description may name, by name.
  void RegisterHandler(const std::string& name, THandler handler);
  const THandler* FindHandler(const std::string& name) const;

  // TControlSite: the window's bookkeeping for the controls.
  void InvalidateRect(const TRect& rect) override;
  void UpdateNow() override;
  void LayoutChanged() override;
  void ControlGoing(TControl* control) override;

  // Hands the exception being handled to the form's error handler; call only inside a catch
  // block. False when the form has no handler, so the caller must deal with it.
  bool ReportCurrentError(TObject* sender) {
    if (!environment_.handleError) return false;
    environment_.handleError(sender);
    return true;
  }

  // The input of the window; each call goes through the error guard.
  virtual void KeyDown(std::uint16_t& key, TShiftState shift);
  virtual void KeyUp(std::uint16_t& key, TShiftState shift);

 protected:
  void Loaded() override;
  void Paint(TCanvas& canvas) override;
  // The classes the form's description may name; null when it was given none.
  const TClassRegistry* Classes() const { return environment_.classes; }

 private:
  // WindowHost
  void HostPaint(cairo_t* cr, const TRect& dirty) override;
  void HostKeyDown(std::uint16_t key, TShiftState shift) override;
  void HostKeyUp(std::uint16_t key, TShiftState shift) override;
  void HostMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void HostMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void HostMouseMove(TShiftState shift, int x, int y) override;
  void HostMouseLeave() override;
  void HostFocusChanged(bool active, bool browserFocused) override;
  void HostResized(int clientWidth, int clientHeight) override;
  void HostMoved(int left, int top) override;
  void HostCloseRequested() override;
  void HostCaptureLost() override;

  template <class F>
  void Guarded(F&& f);
  void ApplyDesignScale();
  // Places the window when it is first shown, shrunk to its monitor's work area if larger.
  void PlaceOnFirstShowing();
  void CreateNative();
  TControl* MouseTarget(int x, int y) const;
  void SetHover(TControl* control);
  TPoint ToControl(const TControl* control, int x, int y) const;
  void DialogKey(std::uint16_t key, TShiftState shift);
  Backend& GetBackend() const;

  TFormEnvironment environment_;

  std::unique_ptr<NativeWindow> native_;
  bool key_preview_ = false;
  TPosition position_ = poDesigned;
  int design_ppi_ = 96;
  int design_text_height_ = 13;
  std::vector<TIconImage> icon_;
  bool shown_once_ = false;
  bool showing_ = false;
  bool active_ = false;
  TWinControl* active_control_ = nullptr;
  TControl* capture_ = nullptr;
  TControl* pressed_ = nullptr;
  TControl* hover_ = nullptr;
  std::map<std::string, THandler> handlers_;
};

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
};

// The nearest form enclosing the control (the control itself when it is one), or nullptr.
TCustomForm* GetParentForm(const TControl& control);
