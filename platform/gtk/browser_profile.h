// The one web context every embedded browser of the program shares.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/core/glib_ptr.h"
#include "platform/gtk/browser_shell.h"

// Made on first use, so that a program that never shows a browser starts no web processes and
// the sandbox is switched on before any web process can exist.
class BrowserProfile {
 public:
  // `shell`, when given, is handed the context and every view this profile makes.
  explicit BrowserProfile(std::shared_ptr<BrowserShell> shell) : shell_(std::move(shell)) {}
  BrowserProfile(const BrowserProfile&) = delete;
  BrowserProfile& operator=(const BrowserProfile&) = delete;
  ~BrowserProfile();

  WebKitWebContext* Context();
  // A new web view of this profile with the viewer's settings, as a full (non-floating)
  // reference.
  GObjectPtr<GtkWidget> NewWebView();
  // The browser shell, or null for plain browsers.
  BrowserShell* Shell() const { return shell_.get(); }

 private:
  std::shared_ptr<BrowserShell> shell_;
  GObjectPtr<WebKitWebContext> context_;
};
