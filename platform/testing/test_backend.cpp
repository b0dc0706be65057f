/*
 * A display-free backend for tests: windows and browsers record what the program asks of them, and
 * a test plays the user. Input methods such as PressKey, Click and Resize call straight into the
 * WindowHost, while posted work waits in the backend's queue until RunLoop or Pump takes it
 * through HandleNext. The backend lists its windows by plain pointer and each window refers back
 * to it, so the backend must outlive them. Painting goes to a cairo image surface whose pixels a
 * test can read.
 */
#include "platform/testing/test_backend.h"

#include <algorithm>

#include "platform/core/application.h"

// The address is recorded even when the browser refuses it, so a test can see the attempt.
bool TestBrowser::Navigate(const std::string& uri) {
  navigations.push_back(uri);
  return !refuse;
}

bool TestBrowser::OpenTopic(const std::string& topic) {
  topics.push_back(topic);
  return !refuse;
}

TestWindow::~TestWindow() {
  auto& list = backend_.windows;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TestWindow::SetClientSize(int width, int height) {
  clientWidth = width;
  clientHeight = height;
}

void TestWindow::SetPosition(int left, int top) {
  this->left = left;
  this->top = top;
}

void TestWindow::Show(TShowState state) {
  visible = true;
  shownState = state;
  ++showCount;
}

void TestWindow::FocusSelf() {
  ++focusSelfCount;
  windowFocused = true;
  for (TestBrowser* b : browsers) b->focused = false;
  host_.HostFocusChanged(true, false);
}

std::unique_ptr<NativeBrowser> TestWindow::CreateBrowser() {
  auto browser = std::make_unique<TestBrowser>();
  // Copied once: changing browsersRefuse later leaves browsers already made as they are.
  browser->refuse = backend_.browsersRefuse;
  browsers.push_back(browser.get());
  return browser;
}

void TestWindow::PressKey(std::uint16_t key, TShiftState shift) {
  for (TestBrowser* b : browsers)
    if (b->focused) {
      // A focused browser swallows the key: the host hears neither the press nor the release.
      b->keys.push_back(key);
      return;
    }
  host_.HostKeyDown(key, shift);
  host_.HostKeyUp(key, shift);
}

void TestWindow::MouseDown(int x, int y, TMouseButton button, TShiftState shift) {
  host_.HostMouseDown(button, shift, x, y);
}

void TestWindow::DoubleMouseDown(int x, int y, TMouseButton button, TShiftState shift) {
  host_.HostMouseDown(button, shift | ssDouble, x, y);
}

void TestWindow::MouseUp(int x, int y, TMouseButton button, TShiftState shift) {
  host_.HostMouseUp(button, shift, x, y);
}

void TestWindow::MouseMove(int x, int y, TShiftState shift) { host_.HostMouseMove(shift, x, y); }

void TestWindow::MouseLeave() { host_.HostMouseLeave(); }

void TestWindow::Click(int x, int y) {
  // The first visible browser, in order of creation, that contains the point takes the focus; the
  // host then gets a focus change but no mouse events.
  for (TestBrowser* b : browsers)
    if (b->visible && b->bounds.Contains(x, y)) {
      for (TestBrowser* other : browsers) other->focused = false;
      b->focused = true;
      windowFocused = false;
      host_.HostFocusChanged(true, true);
      return;
    }
  MouseDown(x, y);
  MouseUp(x, y);
}

// Unlike SetClientSize, this tells the host about the new size.
void TestWindow::Resize(int w, int h) {
  clientWidth = w;
  clientHeight = h;
  host_.HostResized(w, h);
}

void TestWindow::CloseByFrame() { host_.HostCloseRequested(); }

cairo_surface_t* TestWindow::Paint() {
  surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(clientWidth, 1),
                                            std::max(clientHeight, 1)));
  {
    // The inner block ends the context before the surface is flushed and read.
    const CairoContextPtr cr(cairo_create(surface_.get()));
    host_.HostPaint(cr.get(), {0, 0, clientWidth, clientHeight});
  }
  cairo_surface_flush(surface_.get());
  return surface_.get();
}

std::uint32_t TestWindow::PixelAt(int x, int y) {
  // Paints only when there is no surface yet; after a change, call Paint again to see new pixels.
  if (!surface_) Paint();
  const unsigned char* data = cairo_image_surface_get_data(surface_.get());
  const int stride = cairo_image_surface_get_stride(surface_.get());
  // The stride counts bytes, so the row is found before the cast: with stride 400, y = 2 starts at
  // byte 800. The mask below drops the byte RGB24 leaves unused.
  const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
  return row[x] & 0xFFFFFF;
}

TestBackend::TestBackend() = default;
TestBackend::~TestBackend() = default;

std::unique_ptr<NativeWindow> TestBackend::CreateWindow(WindowHost& host) {
  auto window = std::make_unique<TestWindow>(*this, host);
  window->frame = windowFrame;
  windows.push_back(window.get());
  return window;
}

void TestBackend::Post(std::function<void()> message) {
  ++postedMessages;
  if (quitHandled) return;
  queue_.push_back(std::move(message));
}

void TestBackend::PostQuit() {
  ++quitRequests;
  if (quitHandled) return;
  // The quit takes its turn in the queue, so messages posted before it still run.
  queue_.push_back([] { throw QuitMarker{}; });
}

bool TestBackend::HandleNext() {
  // Taken off the queue before it runs, since the message may post more or run a loop itself. The
  // queue must not be empty here.
  auto message = std::move(queue_.front());
  queue_.pop_front();
  try {
    message();
  } catch (const QuitMarker&) {
    // As on the desktop, nothing waiting behind the quit runs, nor anything posted later.
    quitHandled = true;
    loopEnded = true;
    queue_.clear();
    return false;
  }
  return true;
}

void TestBackend::RunLoop() {
  loopEnded = false;
  while (!queue_.empty())
    if (!HandleNext()) return;
  // A loop with nothing left to do and no quit would wait forever on a real desktop. Here it
  // returns instead, with loopEnded false, so a test that forgot to end the loop can see it.
  loopEnded = false;
}

void TestBackend::Pump() {
  // Counted up front, so messages posted meanwhile wait: with two queued, a third posted by the
  // first stays for the next Pump.
  std::size_t n = queue_.size();
  while (n-- > 0 && !queue_.empty())
    if (!HandleNext()) return;
}

void TestBackend::MessageBox(const TMessageBoxRequest& request) {
  // Recorded first, so the callback already finds this request in the list.
  messageBoxes.push_back(request);
  if (onMessageBox) onMessageBox(request);
}

TShowState TestBackend::LaunchShowState() const { return ShowStateForCommand(showCommand); }
