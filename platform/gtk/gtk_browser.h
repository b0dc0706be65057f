// The embedded browser: a WebKitWebView placed on its window's drawing surface.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/core/backend.h"
#include "platform/core/glib_ptr.h"
#include "platform/gtk/browser_shell.h"
#include "platform/gtk/page_process_recovery.h"

class BrowserProfile;

class GtkNativeBrowser final : public NativeBrowser {
 public:
  // Puts a new web view of the profile onto the surface (a GtkLayout), visible, at 0, 0, 0 × 0.
  GtkNativeBrowser(BrowserProfile& profile, GtkWidget* surface);
  GtkNativeBrowser(const GtkNativeBrowser&) = delete;
  GtkNativeBrowser& operator=(const GtkNativeBrowser&) = delete;
  ~GtkNativeBrowser() override;

  void SetBounds(const TRect& bounds) override;
  void SetVisible(bool visible) override;
  bool Navigate(const std::string& uri) override;
  bool OpenTopic(const std::string& topic) override;

  WebKitWebView* View() const { return WEBKIT_WEB_VIEW(view_.get()); }

 private:
  GObjectPtr<GtkWidget>
      view_;             // Our own reference: the view outlives its window if the core asks so.
  BrowserShell* shell_;  // the profile's, which outlives every browser; null for none
  PageProcessRecovery recovery_;
};
