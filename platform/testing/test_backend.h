// A backend for tests: it needs no display, records every outgoing call as data, and lets a test
// inject the events a real window would deliver. Its windows paint into cairo image surfaces, so a
// test can look at pixels.
#pragma once

#include <cairo.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/graphics/cairo_ptr.h"

class TestBackend;

class TestBrowser : public NativeBrowser {
 public:
  void SetBounds(const TRect& bounds) override { this->bounds = bounds; }
  void SetVisible(bool visible) override { this->visible = visible; }
  bool Navigate(const std::string& uri) override;
  bool OpenTopic(const std::string& topic) override;

  TRect bounds;
  bool visible = false;
  bool focused = false;
  bool refuse = false;                   // answer the next navigations with a refusal
  std::vector<std::string> navigations;  // every URI asked for, refused ones included
  std::vector<std::string> topics;       // every topic asked for, refused ones included
  std::vector<std::uint16_t> keys;       // keys delivered to the page while it had the focus
};

class TestWindow : public NativeWindow, public WindowRequests {
 public:
  TestWindow(TestBackend& backend, WindowHost& host) : backend_(backend), host_(host) {}
  ~TestWindow() override;

  void SetCaption(const std::string& caption) override { this->caption = caption; }
  void SetIcon(const std::vector<TIconImage>& images) override { icon = images; }
  void SetClientSize(int width, int height) override;
  void SetPosition(int left, int top) override;
  TFrameExtents FrameExtents() const override { return frame; }
  void Show(TShowState state) override;
  void Hide() override { visible = false; }
  void Invalidate(const TRect& rect) override { invalidated.push_back(rect); }
  void SetCursor(TCursor cursor) override { this->cursor = cursor; }
  void FocusSelf() override;
  std::unique_ptr<NativeBrowser> CreateBrowser() override;
  // WindowRequests, which only this backend's windows take.
  void Update() override { ++updates; }
  void QueryNewPalette() override { ++paletteQueries; }
  bool IsGlassFrame(const TRect&) const override { return glass; }

  // Injected input, as the real window would deliver it. A key goes to the page instead of the
  // window while the page holds the keyboard focus.
  void PressKey(std::uint16_t key, TShiftState shift = 0);
  void MouseDown(int x, int y, TMouseButton button = TMouseButton::mbLeft, TShiftState shift = 0);
  // The second press of a double press, as the real window reports it in place of the plain one.
  void DoubleMouseDown(int x, int y, TMouseButton button = TMouseButton::mbLeft,
                       TShiftState shift = 0);
  void MouseUp(int x, int y, TMouseButton button = TMouseButton::mbLeft, TShiftState shift = 0);
  void MouseMove(int x, int y, TShiftState shift = 0);
  void MouseLeave();
  // A click: into the page when the point is over a visible browser (which then takes the focus),
  // otherwise a press and release on the window.
  void Click(int x, int y);
  void Resize(int clientWidth, int clientHeight);
  void CloseByFrame();
  // Paints the whole client area as the window would, and returns the picture.
  cairo_surface_t* Paint();
  // The painted colour at a client pixel, 0x00RRGGBB.
  std::uint32_t PixelAt(int x, int y);

  WindowHost& host() { return host_; }

  std::string caption;
  std::vector<TIconImage> icon;
  int clientWidth = 0, clientHeight = 0;
  int left = 0, top = 0;
  TFrameExtents frame;
  bool visible = false;
  TShowState shownState = TShowState::Normal;
  int showCount = 0;
  int focusSelfCount = 0;
  bool windowFocused = false;
  std::vector<TRect> invalidated;
  int updates = 0;
  TCursor cursor = TCursor::crDefault;
  bool glass = false;
  int paletteQueries = 0;  // palette queries handled, posted ones once the loop ran them
  std::vector<TestBrowser*> browsers;  // owned by the core's browser controls

 private:
  friend class TestBrowser;
  TestBackend& backend_;
  WindowHost& host_;
  CairoSurfacePtr surface_;
};

class TestBackend : public Backend {
 public:
  TestBackend();
  ~TestBackend() override;

  std::unique_ptr<NativeWindow> CreateWindow(WindowHost& host) override;
  void RunLoop() override;
  void Post(std::function<void()> message) override;
  void PostQuit() override;
  void MessageBox(const TMessageBoxRequest& request) override;
  std::vector<TRect> Monitors() const override { return monitors; }
  std::vector<TRect> WorkAreas() const override { return workAreas.empty() ? monitors : workAreas; }
  int ScreenPixelsPerInch() const override { return pixelsPerInch; }
  TShowState LaunchShowState() const override;
  std::string ExecutablePath() const override { return executablePath; }

  // Handles the messages waiting now (not those they post), without needing a quit request; it
  // stops at a quit request, which drops everything behind it, as RunLoop does.
  void Pump();
  // Queues injected input so it is handled by the loop in order with posted messages.
  void Queue(std::function<void()> event) { Post(std::move(event)); }

  std::vector<TRect> monitors{{0, 0, 1920, 1080}};
  std::vector<TRect> workAreas;  // one per monitor; none: each monitor's whole rectangle
  int pixelsPerInch = 96;
  int showCommand = 1;
  std::string executablePath = "/opt/manual/manual-viewer";
  std::vector<TMessageBoxRequest> messageBoxes;
  // Runs while a message box is "open", so a test can look at the state the box holds up.
  std::function<void(const TMessageBoxRequest&)> onMessageBox;
  TFrameExtents windowFrame;    // the frame windows made from now on report
  bool browsersRefuse = false;  // browsers made from now on refuse every navigation
  int quitRequests = 0;
  int postedMessages = 0;
  bool loopEnded = false;
  // Once a quit request is handled nothing more is queued or run, as on the desktop.
  bool quitHandled = false;
  std::vector<TestWindow*> windows;  // every window made, still alive

  TestWindow* LastWindow() const { return windows.empty() ? nullptr : windows.back(); }

 private:
  friend class TestWindow;
  // Handles the first waiting message; false when it was the quit request.
  bool HandleNext();
  std::deque<std::function<void()>> queue_;
  struct QuitMarker {};
};
