/*
 * Stands in for a native browser that is created only when the window is. Until then Navigate and
 * OpenTopic leave their request in pending_; NativeWindowCreated creates the browser, places it
 * through SyncNative and then sends that request. Once the browser exists, requests go straight to
 * it and a refusal becomes an ENavigationError.
 */
#include "platform/core/web_browser.h"

#include <cctype>

#include "platform/core/escape_controls.h"
#include "platform/core/exceptions.h"
#include "platform/core/graphics/canvas.h"

namespace {

bool HasScheme(const std::string& s) {
  // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const unsigned char c = s[i];
    if (c == ':') return true;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

// The slash counts as well, so that the separators of a path stay unescaped.
bool Unreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string LocationToUri(const std::string& location) {
  if (HasScheme(location)) return location;
  if (location.empty() || location[0] != '/') return {};
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : location) {
    if (Unreserved(c)) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      // The high four bits come first: a space, 0x20, gives "2" and then "0".
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

TWebBrowser::TWebBrowser(TComponent* owner) : TWinControl(owner) {
  SetBoundsDirect(0, 0, 300, 150);
}

TWebBrowser::~TWebBrowser() { MarkDestroying(); }

void TWebBrowser::Navigate(const std::string& location) {
  const std::string uri = LocationToUri(location);
  // Checked before looking for a browser, so a bad location throws at once and is never stored.
  if (uri.empty())
    throw ENavigationError("Cannot navigate to \"" + EscapeControls(location) +
                           "\": it is neither an absolute path nor a URI");
  if (!native_) {
    // Only one request is kept; a later Navigate or OpenTopic replaces it.
    pending_ = Request{false, uri};
    return;
  }
  if (!native_->Navigate(uri))
    throw ENavigationError("The browser refused to navigate to \"" + EscapeControls(location) +
                           "\"");
}

void TWebBrowser::OpenTopic(const std::string& topic) {
  if (!native_) {
    pending_ = Request{true, topic};
    return;
  }
  if (!native_->OpenTopic(topic))
    throw ENavigationError("The browser cannot open the topic \"" + topic + "\"");
}

// A stored location is already a URI, converted by Navigate, so it is not converted again here.
void TWebBrowser::Send(const Request& request) {
  if (request.topic) {
    native_->OpenTopic(request.text);
  } else {
    native_->Navigate(request.text);
  }
}

void TWebBrowser::NativeWindowCreated(NativeWindow& window) {
  // An existing browser is kept when this is called again.
  if (!native_) native_ = window.CreateBrowser();
  SyncNative();
  if (pending_) {
    // Taken out of pending_ before sending, so a later call does not send it a second time.
    const Request request = std::move(*pending_);
    pending_.reset();
    Send(request);
  }
}

void TWebBrowser::SyncNative() {
  if (!native_) return;
  const TPoint o = FormOrigin();
  native_->SetBounds(Bounds(o.X, o.Y, Width(), Height()));
  // The form's own visibility is the native window's business; only the controls in between count.
  bool visible = true;
  // Stops at the outermost parent without counting its visibility. One hidden control below it,
  // this one included, hides the browser.
  for (const TControl* c = this; c && c->Parent(); c = c->Parent())
    visible = visible && c->Visible();
  native_->SetVisible(visible);
}

// The native browser covers this area; this only shows where it sits when there is none.
void TWebBrowser::Paint(TCanvas& canvas) {
  canvas.Brush.Color = clWhite;
  canvas.Brush.Style = bsSolid;
  canvas.FillRect(ClientRect());
}
