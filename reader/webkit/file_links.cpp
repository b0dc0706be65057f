/*
 * Injects a script into the view and listens for the strings it posts, passing those that are
 * file: addresses to the desktop to open.
 */
#include "reader/webkit/file_links.h"

#include "platform/core/glib_ptr.h"
#include "platform/gtk/callback_guard.h"
#include "reader/webkit/desktop_launch.h"
#include "reader/webkit/page_scripts.h"
#include "reader/webkit/world_script.h"

namespace {

constexpr char kHandler[] = "manualViewerFileLink";

void OnFileLink(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
  GuardedVoid([&] {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    // jsc_value_to_string would turn a number or object into text too, so anything but a string is
    // dropped first.
    if (!jsc_value_is_string(value)) return;
    const GCharPtr uri(jsc_value_to_string(value));
    if (g_ascii_strncasecmp(uri.get(), "file:", 5) == 0)
      OpenWithDesktop(WEBKIT_WEB_VIEW(view), uri.get());
  });
}

}  // namespace

void AttachFileLinks(WebKitWebView* view) {
  AddWorldScript(view, PageScript(page_script::kFileLinks).data());
  ListenToWorldScript(view, kHandler, &OnFileLink);
}
