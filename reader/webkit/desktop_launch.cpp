#include "reader/webkit/desktop_launch.h"

#include <string>

#include "platform/core/escape_controls.h"
#include "platform/core/glib_ptr.h"
#include "platform/core/translate.h"
#include "platform/gtk/callback_guard.h"
#include "reader/webkit/reader_gestures.h"
#include "reader/webkit/reader_message.h"

namespace {

// A launch under way: the widget (weakly: it may go first) and the link.
struct Launch {
  GtkWidget* over;
  std::string uri;
};

// The link's address as the message shows it: whole, unless it is so long (a mail link with a
// whole letter in it) that a box would not hold it.
std::string ShownAddress(const std::string& uri) {
  constexpr std::size_t kLongest = 2048;
  if (g_str_has_prefix(uri.c_str(), "file:")) return {};  // the message names the file
  if (uri.size() <= kLongest) return uri;
  const char* end = g_utf8_find_prev_char(uri.c_str(), uri.c_str() + kLongest + 1);
  return uri.substr(0, static_cast<std::size_t>(end - uri.c_str())) + "\u2026";
}

// What failed, by what the reader knows of the link: its file, or its scheme.
std::string Failure(const std::string& uri, const char* why) {
  const GCharPtr scheme_text(g_uri_parse_scheme(uri.c_str()));
  const GCharPtr path(g_filename_from_uri(uri.c_str(), nullptr, nullptr));
  const GObjectPtr<GAppInfo> program(
      scheme_text ? g_app_info_get_default_for_uri_scheme(scheme_text.get()) : nullptr);
  const GCharPtr shown_path_text(path ? g_filename_display_name(path.get()) : nullptr);
  const char* scheme = scheme_text.get();
  const char* shown_path = shown_path_text.get();
  std::string text;
  if (!program && !path) {
    // Translators: %s is the scheme of a link's address, such as "mailto".
    text = scheme != nullptr
               ? FormatText(Tr("No program on this desktop opens \u201c%s\u201d links."),
                            {EscapeControls(scheme)})
               : Tr("No program on this desktop opens this link.");
  } else if (shown_path != nullptr) {
    // Translators: the first %s is a file's name, the second why its program did not start.
    text = FormatText(Tr("The program for \u201c%s\u201d could not be started: %s"),
                      {EscapeControls(shown_path), EscapeControls(why)});
  } else if (scheme != nullptr) {
    // Translators: the first %s is a link's scheme ("mailto"), the second why its program did
    // not start.
    text = FormatText(Tr("The program for \u201c%s\u201d links could not be started: %s"),
                      {EscapeControls(scheme), EscapeControls(why)});
  } else {
    text =
        FormatText(Tr("The program for this link could not be started: %s"), {EscapeControls(why)});
  }
  return text;
}

void OnLaunched(GObject*, GAsyncResult* result, gpointer data) {
  auto* launch = static_cast<Launch*>(data);
  GuardedVoid([&] {
    GErrorPtr error;
    if (!g_app_info_launch_default_for_uri_finish(result, Out(error))) {
      ShowReaderMessage(launch->over, Failure(launch->uri, error->message),
                        ShownAddress(launch->uri));
    }
  });
  if (launch->over != nullptr)
    g_object_remove_weak_pointer(G_OBJECT(launch->over),
                                 reinterpret_cast<gpointer*>(&launch->over));
  delete launch;
}

}  // namespace

bool OpenWithDesktop(WebKitWebView* view, const char* uri) {
  if (!TakeReaderGesture(view)) return false;
  // GIO's own launch, asynchronous, so that its answer comes back here (GTK's gtk_show_uri
  // reports a failure only to the log); inside a sandbox GIO goes through the desktop's portal.
  GtkWidget* over = GTK_WIDGET(view);
  const GObjectPtr<GdkAppLaunchContext> context(
      gdk_display_get_app_launch_context(gtk_widget_get_display(over)));
  gdk_app_launch_context_set_timestamp(context.get(), gtk_get_current_event_time());
  auto* launch = new Launch{over, uri};
  g_object_add_weak_pointer(G_OBJECT(over), reinterpret_cast<gpointer*>(&launch->over));
  g_app_info_launch_default_for_uri_async(uri, G_APP_LAUNCH_CONTEXT(context.get()), nullptr,
                                          OnLaunched, launch);
  return true;
}
