#include "platform/gtk/gtk_browser.h"

#include <webkit2/webkit2.h>

#include <algorithm>

#include "platform/gtk/browser_profile.h"
#include "platform/gtk/layout_place.h"

GtkNativeBrowser::GtkNativeBrowser(BrowserProfile& profile, GtkWidget* surface)
    : view_(profile.NewWebView()),
      shell_(profile.Shell()),
      recovery_(WEBKIT_WEB_VIEW(view_.get())) {
  // The size request is the browser's size on the layout; it never becomes the window's minimum,
  // since a GtkLayout asks for no room of its own.
  gtk_widget_set_size_request(view_.get(), 0, 0);
  if (shell_ != nullptr) shell_->AttachToView(WEBKIT_WEB_VIEW(view_.get()));
  gtk_layout_put(GTK_LAYOUT(surface), view_.get(), 0, 0);
  gtk_widget_show(view_.get());
}

GtkNativeBrowser::~GtkNativeBrowser() {
  if (shell_ != nullptr) shell_->DetachFromView(WEBKIT_WEB_VIEW(view_.get()));
  // The page goes with its view at once, even one busy in an endless script that would never
  // notice the view's end (the page process recovery leaves a termination asked for alone).
  webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(view_.get()));
  gtk_widget_destroy(view_.get());
}

void GtkNativeBrowser::SetBounds(const TRect& bounds) {
  const GtkAllocation area{bounds.Left, bounds.Top, std::max(0, bounds.Width()),
                           std::max(0, bounds.Height())};
  if (shell_ != nullptr) {
    shell_->PlaceView(WEBKIT_WEB_VIEW(view_.get()), area);
  } else {
    PlaceOnLayout(view_.get(), area);
  }
}

void GtkNativeBrowser::SetVisible(bool visible) { gtk_widget_set_visible(view_.get(), visible); }

bool GtkNativeBrowser::Navigate(const std::string& uri) {
  // The browser takes only absolute URIs; a plain path or a relative reference is refused here
  // rather than being guessed at.
  if (g_uri_peek_scheme(uri.c_str()) == nullptr) return false;
  WebKitWebView* view = WEBKIT_WEB_VIEW(view_.get());
  if (shell_ != nullptr) {
    shell_->Navigate(view, uri);
  } else {
    webkit_web_view_load_uri(view, uri.c_str());
  }
  return true;
}

bool GtkNativeBrowser::OpenTopic(const std::string& topic) {
  // Topics are the shell's own; a plain browser has none.
  if (shell_ == nullptr) return false;
  shell_->OpenTopic(WEBKIT_WEB_VIEW(view_.get()), topic);
  return true;
}
