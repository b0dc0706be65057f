/*
 * Adds the page script that watches download links and turns each message it posts into a call of
 * SaveManualUri, which finds the file and opens the save dialog.
 */
#include "reader/webkit/download_links.h"

#include <string>

#include "platform/core/glib_ptr.h"
#include "platform/gtk/callback_guard.h"
#include "reader/webkit/downloads.h"
#include "reader/webkit/page_scripts.h"
#include "reader/webkit/world_script.h"

namespace {

constexpr char kHandler[] = "manualViewerDownloadLink";

// A missing property reads as undefined, which would convert to the text "undefined"; whatever is
// no string gives an empty one instead.
std::string StringProperty(JSCValue* object, const char* name) {
  const GObjectPtr<JSCValue> value(jsc_value_object_get_property(object, name));
  if (!jsc_value_is_string(value.get())) return {};
  const GCharPtr chars(jsc_value_to_string(value.get()));
  return chars.get();
}

void OnDownloadLink(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
  GuardedVoid([&] {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_object(value)) return;
    // With an empty name the dialog proposes the file's own.
    SaveManualUri(WEBKIT_WEB_VIEW(view), StringProperty(value, "href"),
                  StringProperty(value, "name"));
  });
}

}  // namespace

void AttachDownloadLinks(WebKitWebView* view) {
  AddWorldScript(view, PageScript(page_script::kDownloadLinks).data());
  ListenToWorldScript(view, kHandler, &OnDownloadLink);
}
