// The one hook the backend offers a browser shell: the program's own behaviour around the web
// views it embeds (where links go, its keys, a find bar, the pages' origin). The backend knows
// nothing else of it: it hands each web context and view to the shell as it makes them (and tells
// it when a view goes), lets it place what it shows of a view and send the view where it is asked
// to go or to a topic of the shell's own, and offers it a window's keys, with the window's view,
// before the window's own handling.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

class BrowserShell {
 public:
  BrowserShell() = default;
  BrowserShell(const BrowserShell&) = delete;
  BrowserShell& operator=(const BrowserShell&) = delete;
  virtual ~BrowserShell() = default;

  // What a view's pages may reach by default (a Content-Security-Policy), or empty for no limit;
  // it is fixed when the view is made.
  virtual std::string ContentSecurityPolicy() = 0;
  // The browsers' web context, before its first web view exists.
  virtual void AttachToContext(WebKitWebContext* context) = 0;
  // A new web view, placed on its window's surface (a GtkLayout), before it loads anything.
  virtual void AttachToView(WebKitWebView* view) = 0;
  // Places the view, and whatever the shell shows beside it, in `area` of the surface.
  virtual void PlaceView(WebKitWebView* view, const GtkAllocation& area) = 0;
  // Sends the view to `location` (an absolute URI), as the shell understands it.
  virtual void Navigate(WebKitWebView* view, const std::string& location) = 0;
  // Sends the view to a topic: a place that the shell itself names and resolves.
  virtual void OpenTopic(WebKitWebView* view, const std::string& topic) = 0;
  // The view is about to go.
  virtual void DetachFromView(WebKitWebView* view) = 0;
  // A key that reaches a window while the window itself holds the focus; `view` is the window's
  // web view, which the shell serves. True when the shell took the key.
  virtual bool TakesWindowKey(WebKitWebView* view, const GdkEventKey& event) = 0;
};
