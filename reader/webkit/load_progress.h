// A thin bar along the top of the manual pane that shows how far a page that is slow to show has
// loaded (WebKit's estimated load progress). It appears only once a load has taken half a second,
// so quick pages never flash it, and goes when the page has loaded; a screen reader finds it as a
// progress bar.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/core/glib_ptr.h"

class LoadProgress {
 public:
  explicit LoadProgress(WebKitWebView* view);
  LoadProgress(const LoadProgress&) = delete;
  LoadProgress& operator=(const LoadProgress&) = delete;
  ~LoadProgress();

  // The manual pane's area on the window's surface: the bar lies over the page's top edge.
  void Place(const GtkAllocation& pane);

 private:
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void OnProgress(GObject* view, GParamSpec* pspec, gpointer self);
  static gboolean OnDelay(gpointer self);

  void Build();
  void Show();
  void Hide();
  void Layout();

  WebKitWebView* view_;        // Owns the policy that owns this object.
  GObjectPtr<GtkWidget> box_;  // a window of its own, above the page's; our own reference
  GtkWidget* bar_ = nullptr;
  GtkAllocation pane_{0, 0, 0, 0};
  guint delay_ = 0;  // the half second's timer of a load under way
  bool shown_ = false;
};
