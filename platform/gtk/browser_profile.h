// The one web context every embedded browser of the program shares.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/gtk/reader/page_network.h"

// Made on first use, so that a program that never shows a browser starts no web processes and
// the sandbox is switched on before any web process can exist.
class BrowserProfile {
 public:
  // `network`: what the manual's pages may reach (page_network.h).
  explicit BrowserProfile(PageNetwork network = PageNetwork::kNone) : network_(network) {}
  BrowserProfile(const BrowserProfile&) = delete;
  BrowserProfile& operator=(const BrowserProfile&) = delete;
  ~BrowserProfile();

  WebKitWebContext* Context();
  // A new web view of this profile with the viewer's settings, as a full (non-floating)
  // reference the caller owns.
  GtkWidget* NewWebView();

 private:
  PageNetwork network_;
  WebKitWebContext* context_ = nullptr;
};
