/*
 * Adds the reader's scripts to a view's user content manager and connects their messages back to
 * C++, both in the one world kReaderWorld names.
 */
#include "reader/webkit/world_script.h"

#include <string>

#include "platform/core/glib_ptr.h"

void AddWorldScript(WebKitWebView* view, const char* source) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  const GOwned<WebKitUserScript, webkit_user_script_unref> script(webkit_user_script_new_for_world(
      source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      kReaderWorld, nullptr, nullptr));
  // The manager takes its own reference, so ours may go at the end of the function.
  webkit_user_content_manager_add_script(manager, script.get());
}

void ListenToWorldScript(WebKitWebView* view, const char* handler, WorldMessageHandler received) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler_in_world(manager, handler,
                                                                       kReaderWorld);
  // The handler's name is the signal's detail, so `received` gets that handler's messages only.
  const std::string signal = std::string("script-message-received::") + handler;
  g_signal_connect_object(manager, signal.c_str(), G_CALLBACK(received), view, GConnectFlags{});
}
