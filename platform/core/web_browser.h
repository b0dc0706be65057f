// The embedded web browser control: a native browser placed at this control's rectangle. Only
// navigation to a location is asked of it; loading, links, scrolling and its own keys are the
// browser's.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/win_control.h"

class TWebBrowser : public TWinControl {
 public:
  explicit TWebBrowser(TComponent* owner);
  ~TWebBrowser() override;

  // Sends the browser to a location: an absolute file-system path or a URI with a scheme. Raises
  // ENavigationError when the location cannot be taken or the browser refuses the request.
  void Navigate(const std::string& location);
  // Sends the browser to a topic: a place that the browser's shell names and resolves. Raises
  // ENavigationError when the browser has no shell to take it.
  void OpenTopic(const std::string& topic);
  NativeBrowser* Native() const { return native_.get(); }

  void NativeWindowCreated(NativeWindow& window) override;
  void SyncNative() override;
  void Paint(TCanvas& canvas) override;

 private:
  // What is asked for before the native browser exists, sent when it comes.
  struct Request {
    bool topic = false;
    std::string text;  // the URI, or the topic
  };
  void Send(const Request& request);

  std::unique_ptr<NativeBrowser> native_;
  std::optional<Request> pending_;
};

// The URI a location stands for: a URI with a scheme passes unchanged; an absolute path becomes a
// file URI with every character that needs it escaped. Empty for a location that is neither.
std::string LocationToUri(const std::string& location);
