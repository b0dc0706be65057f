/*
 * Hands clicked file: links over to the desktop. A script put into the page posts the link's
 * address, OnFileLink receives it in the program and passes it on, and AttachFileLinks joins the
 * two for one view.
 */
#include "platform/gtk/reader/file_links.h"

#include <string>

#include "platform/gtk/callback_guard.h"
#include "platform/gtk/reader/desktop_launch.h"
#include "platform/gtk/reader/world_script.h"

namespace {

// The handler is registered in this world alone, so the page's own scripts do not see it.
constexpr char kWorld[] = "manual-viewer-file-links";
// The script spells this name out too, so both must change together.
constexpr char kHandler[] = "manualViewerFileLink";

// Only clicks the reader made (isTrusted), with the first or the middle button, on a link of the
// file scheme; the link's own navigation, which WebKit would drop, is cancelled.
constexpr char kScript[] = R"js((function () {
  function follow(event) {
    if (!event.isTrusted || (event.type === "click" ? event.button !== 0 : event.button !== 1))
      return;
    var link = event.target instanceof Element ? event.target.closest("a[href], area[href]") : null;
    if (!link || link.protocol !== "file:") return;
    event.preventDefault();
    window.webkit.messageHandlers.manualViewerFileLink.postMessage(link.href);
  }
  document.addEventListener("click", follow, true);
  document.addEventListener("auxclick", follow, true);
})();)js";

void OnFileLink(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
  GuardedVoid([&] {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    char* uri = jsc_value_to_string(value);
    if (g_ascii_strncasecmp(uri, "file:", 5) == 0) OpenWithDesktop(WEBKIT_WEB_VIEW(view), uri);
    g_free(uri);
  });
}

}  // namespace

void AttachFileLinks(WebKitWebView* view) {
  AddWorldScript(view, kScript, kWorld);
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler_in_world(manager, kHandler, kWorld);
  const std::string signal = std::string("script-message-received::") + kHandler;
  // The signal's detail, the handler's name, lets only this handler's messages through. The
  // connection ends with the view, so OnFileLink is not called with a dead one.
  g_signal_connect_object(manager, signal.c_str(), G_CALLBACK(OnFileLink), view, GConnectFlags{});
}
