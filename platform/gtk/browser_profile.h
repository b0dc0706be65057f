// The one web context every embedded browser of the program shares.
#pragma once

#include <webkit2/webkit2.h>

// Made on first use, so that a program that never shows a browser starts no web processes and
// the sandbox is switched on before any web process can exist.
class BrowserProfile {
 public:
  BrowserProfile() = default;
  BrowserProfile(const BrowserProfile&) = delete;
  BrowserProfile& operator=(const BrowserProfile&) = delete;
  ~BrowserProfile();

  WebKitWebContext* Context();
  // A new web view of this profile with the viewer's settings, as a full (non-floating)
  // reference the caller owns.
  GtkWidget* NewWebView();

 private:
  WebKitWebContext* context_ = nullptr;
};
