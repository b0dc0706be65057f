#include "platform/gtk/page_process_recovery.h"

#include "platform/gtk/callback_guard.h"

// Its own reference: the browser destroys the view before its members go.
PageProcessRecovery::PageProcessRecovery(WebKitWebView* view)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))) {
  g_signal_connect(view_.get(), "web-process-terminated",
                   G_CALLBACK(&PageProcessRecovery::OnTerminated), this);
  g_signal_connect(view_.get(), "load-changed", G_CALLBACK(&PageProcessRecovery::OnLoadChanged),
                   this);
}

PageProcessRecovery::~PageProcessRecovery() {
  // Destroying the view has dropped its handlers already when the browser goes first.
  g_signal_handlers_disconnect_by_data(view_.get(), this);
}

void PageProcessRecovery::OnTerminated(WebKitWebView* view,
                                       WebKitWebProcessTerminationReason reason, gpointer self) {
  GuardedVoid([&] {
    auto* recovery = static_cast<PageProcessRecovery*>(self);
    // The program itself ends the process only while it goes; nothing to bring back then.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    if (recovery->reloading_) return;
    recovery->reloading_ = true;
    // Reloading starts a new web process for the page that was shown, the reader's current one.
    webkit_web_view_reload(view);
  });
}

void PageProcessRecovery::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  // A page that has loaded again may be reloaded after a later, separate death.
  if (event == WEBKIT_LOAD_FINISHED) static_cast<PageProcessRecovery*>(self)->reloading_ = false;
}
