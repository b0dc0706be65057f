// Brings the manual back when the browser's page process dies under it.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/core/glib_ptr.h"

// Watches a web view for the death of its web process (a crash, the kernel's out-of-memory
// killer, a kill from outside) and reloads the page once, so the pane shows the manual again
// instead of staying blank. A page whose process dies again before that reload has finished is
// left alone: reloading it would only kill the next process too, for ever.
class PageProcessRecovery {
 public:
  explicit PageProcessRecovery(WebKitWebView* view);
  PageProcessRecovery(const PageProcessRecovery&) = delete;
  PageProcessRecovery& operator=(const PageProcessRecovery&) = delete;
  ~PageProcessRecovery();

 private:
  static void OnTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                           gpointer self);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

  GObjectPtr<WebKitWebView> view_;
  bool reloading_ = false;
};
