// The narrow boundary between the component layer and the screen.
//
// Outgoing calls are virtual methods on Backend and on the two native objects it makes, the
// top-level window and the browser; incoming events go to WindowHost, which the core implements.
// Only those two things are native: panels, images, labels and the skin's windowless controls are
// drawn by the core onto the window's surface and get their input by the core's own hit testing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/types.h"

typedef struct _cairo cairo_t;  // NOLINT(bugprone-reserved-identifier): cairo's own tag

// What the core hears from a native window. Every call is made on the user-interface thread; the
// core catches every exception inside these calls, so none ever unwinds into the backend.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual void HostPaint(cairo_t* cr, const TRect& dirty) = 0;
  virtual void HostKeyDown(std::uint16_t key, TShiftState shift) = 0;
  virtual void HostKeyUp(std::uint16_t key, TShiftState shift) = 0;
  // A press; shift holds ssDouble when it is the second press of a double press, which the
  // backend delivers in place of the plain press, not after it.
  virtual void HostMouseDown(TMouseButton button, TShiftState shift, int x, int y) = 0;
  virtual void HostMouseUp(TMouseButton button, TShiftState shift, int x, int y) = 0;
  virtual void HostMouseMove(TShiftState shift, int x, int y) = 0;
  virtual void HostMouseLeave() = 0;
  // The window became the active one (or stopped being it); browserFocused tells whether the
  // embedded browser, rather than the window itself, holds the keyboard focus.
  virtual void HostFocusChanged(bool active, bool browserFocused) = 0;
  virtual void HostResized(int clientWidth, int clientHeight) = 0;
  virtual void HostMoved(int left, int top) = 0;
  // The user asked to close the window through its frame (close box, Alt+F4, taskbar).
  virtual void HostCloseRequested() = 0;
  virtual void HostCaptureLost() = 0;
};

// The embedded web browser: a native child of its window, placed at its control's rectangle.
class NativeBrowser {
 public:
  virtual ~NativeBrowser() = default;
  // Client coordinates of the owning window.
  virtual void SetBounds(const TRect& bounds) = 0;
  virtual void SetVisible(bool visible) = 0;
  // Starts loading an absolute URI; false when the browser refuses the request itself.
  virtual bool Navigate(const std::string& uri) = 0;
  // Starts showing a topic, a place the browser's shell names; false when it has none.
  virtual bool OpenTopic(const std::string& topic) = 0;
};

// Outer frame widths a window manager adds around the client area.
struct TFrameExtents {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// One image of the window's icon, 32-bit premultiplied-free ARGB, rows top-down.
struct TIconImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Argb;
};

class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetIcon(const std::vector<TIconImage>& images) = 0;
  virtual void SetClientSize(int width, int height) = 0;
  // Outer (frame) position in desktop coordinates.
  virtual void SetPosition(int left, int top) = 0;
  virtual TFrameExtents FrameExtents() const = 0;
  virtual void Show(TShowState state) = 0;
  virtual void Hide() = 0;
  virtual void Invalidate(const TRect& rect) = 0;
  virtual void SetCursor(TCursor cursor) = 0;
  // Puts the keyboard focus on the window itself, away from any native child.
  virtual void FocusSelf() = 0;
  virtual std::unique_ptr<NativeBrowser> CreateBrowser() = 0;
};

// Requests the controls make of their window that a desktop window has no use for: GTK paints
// only in its frame clock's draw, shows true colour (no palette to realise) and draws its frames
// outside the client area (no glass under a control), so its windows do not take them and the core
// skips them there. The test backend's windows take them and record each, so the tests see what
// the controls ask. Two more requests of the kind end before the boundary: TPicture::Progress,
// which no loader here raises (tests raise it by hand), and the launcher's show command, which no
// X11 or Wayland launcher passes (ShowStateForCommand in application.h).
class WindowRequests {
 public:
  // Carry out the pending repaint at once instead of at the loop's next turn.
  virtual void Update() = 0;
  // Realise the palette of what the window shows.
  virtual void QueryNewPalette() = 0;
  // Whether the given client rectangle lies on a glass (composited, translucent) frame area.
  virtual bool IsGlassFrame(const TRect& rect) const = 0;

 protected:
  ~WindowRequests() = default;
};

// The requests a native window takes, or nullptr when it takes none.
inline WindowRequests* RequestsOf(NativeWindow* window) {
  return dynamic_cast<WindowRequests*>(window);
}

enum class TMsgDlgType { mtNone, mtError, mtInformation, mtWarning };

struct TMessageBoxRequest {
  std::string Caption;
  std::string Text;
  TMsgDlgType Icon = TMsgDlgType::mtNone;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::unique_ptr<NativeWindow> CreateWindow(WindowHost& host) = 0;
  // Runs the message loop until a quit request is handled.
  virtual void RunLoop() = 0;
  // Queues work behind every message already waiting.
  virtual void Post(std::function<void()> message) = 0;
  // Queues the quit request behind every message already waiting.
  virtual void PostQuit() = 0;
  // Shows a modal box with one OK button and waits until it is dismissed.
  virtual void MessageBox(const TMessageBoxRequest& request) = 0;
  // Rectangles of every monitor, in desktop coordinates.
  virtual std::vector<TRect> Monitors() const = 0;
  // The part of each monitor that windows may cover (without panels and docks), in the order of
  // Monitors().
  virtual std::vector<TRect> WorkAreas() const = 0;
  virtual int ScreenPixelsPerInch() const = 0;
  // The show state the launcher asked for.
  virtual TShowState LaunchShowState() const = 0;
  // Absolute path of the running executable.
  virtual std::string ExecutablePath() const = 0;
};
