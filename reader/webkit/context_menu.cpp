/*
 * Rewrites WebKit's context menu just before it is shown. For each stock item OnContextMenu asks
 * Replacement whether to keep, swap or drop it, then removes the separators this leaves stranded.
 * A swapped-in item has its own action, and the heap-allocated Entry behind it belongs to that
 * action's signal connection. OnChosen reads the Entry when the reader picks the item, which may
 * be after the view has gone, and either follows the address or starts a save.
 */
#include "reader/webkit/context_menu.h"

#include <string>

#include "platform/core/glib_ptr.h"
#include "platform/core/translate.h"
#include "platform/gtk/callback_guard.h"
#include "reader/link_route.h"
#include "reader/manual_path.h"
#include "reader/webkit/desktop_launch.h"
#include "reader/webkit/downloads.h"
#include "reader/webkit/reader_gestures.h"

namespace {

enum class Choice { Open, Save };

// What an entry of the viewer's own does once chosen: the view (weakly: it may go first), the
// address the menu was opened on, and what to do with it.
struct Entry {
  WebKitWebView* view;
  std::string uri;
  Choice choice;
};

// The colon is tested at the scheme's own length, so with "data" the address "data:x" has it at
// index 4 and matches, while "database:x" has "b" there and does not. The size test comes first to
// keep that index within the string.
bool HasScheme(const std::string& uri, std::string_view scheme) {
  return uri.size() > scheme.size() && uri[scheme.size()] == ':' &&
         g_ascii_strncasecmp(uri.c_str(), std::string(scheme).c_str(), scheme.size()) == 0;
}

// What the pane can save: the manual's own files, and what a page made itself.
bool Savable(const std::string& uri) {
  return HasScheme(uri, kManualScheme) || HasScheme(uri, "blob") || HasScheme(uri, "data");
}

void OnChosen(GSimpleAction*, GVariant*, gpointer data) {
  GuardedVoid([&] {
    const auto* entry = static_cast<const Entry*>(data);
    WebKitWebView* view = entry->view;
    if (view == nullptr) return;
    // Noted before anything else, because the desktop launch and both ways of saving below each
    // use up a gesture and do nothing without one.
    NoteReaderGesture(view);
    if (entry->choice == Choice::Open) {
      switch (RouteLink({entry->uri, false, true})) {
        case LinkRoute::Proceed:
        case LinkRoute::OpenInPane:
          NoteReaderLoad(view, entry->uri.c_str());
          webkit_web_view_load_uri(view, entry->uri.c_str());
          break;
        case LinkRoute::Desktop:
          OpenWithDesktop(view, entry->uri.c_str());
          break;
        case LinkRoute::Nowhere:
          break;
      }
    } else if (HasScheme(entry->uri, kManualScheme)) {
      // SaveManualUri takes the gesture itself before it asks where to save; taking it here as
      // well would leave it none.
      SaveManualUri(view, entry->uri);
    } else if (TakeReaderGesture(view)) {
      // The gesture is spent here, and DownloadForGesture marks the download as approved so that
      // its destination handler does not ask for a second one.
      DownloadForGesture(view, entry->uri);
    }
  });
}

// `name` tells the entry's action from the menu's others: WebKit keeps one action of a name.
WebKitContextMenuItem* EntryItem(WebKitWebView* view, const char* name, const char* label,
                                 std::string uri, Choice choice) {
  const GObjectPtr<GSimpleAction> action(g_simple_action_new(name, nullptr));
  auto* entry = new Entry{view, std::move(uri), choice};
  // GObject keeps the address of this field and sets it to null when the view goes, so the Entry
  // has to stay where it was allocated.
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&entry->view));
  g_signal_connect_data(
      action.get(), "activate", G_CALLBACK(OnChosen), entry,
      [](gpointer data, GClosure*) {
        auto* gone = static_cast<Entry*>(data);
        // While the view lives, GObject still holds the field's address and would later write null
        // into freed memory.
        if (gone->view != nullptr)
          g_object_remove_weak_pointer(G_OBJECT(gone->view),
                                       reinterpret_cast<gpointer*>(&gone->view));
        delete gone;
      },
      GConnectFlags{});
  return webkit_context_menu_item_new_from_gaction(G_ACTION(action.get()), label, nullptr);
}

// The viewer's entry in place of WebKit's stock one, or none for an entry to leave out.
WebKitContextMenuItem* Replacement(WebKitWebView* view, WebKitContextMenuAction action,
                                   WebKitHitTestResult* hit, bool& leave_out) {
  // The hit test gives null where there is no link or image, and a std::string must not be built
  // from null.
  const auto text = [](const char* value) { return std::string(value != nullptr ? value : ""); };
  const std::string link = text(webkit_hit_test_result_get_link_uri(hit));
  const std::string image = text(webkit_hit_test_result_get_image_uri(hit));
  leave_out = false;
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      leave_out = true;
      return nullptr;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
      return EntryItem(view, "manual-viewer-open-link", Tr("_Open Link"), link, Choice::Open);
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
      // A link to a web page, say "https:", is not savable here, so its download entry disappears.
      leave_out = !Savable(link);
      return leave_out ? nullptr
                       : EntryItem(view, "manual-viewer-save-link", Tr("_Download Linked File"),
                                   link, Choice::Save);
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
      leave_out = !Savable(image);
      return leave_out ? nullptr
                       : EntryItem(view, "manual-viewer-save-image", Tr("Sa_ve Image As"), image,
                                   Choice::Save);
    // Null with leave_out still false tells the caller to keep the item as it is.
    default:
      return nullptr;
  }
}

gboolean OnContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                       WebKitHitTestResult* hit, gpointer) {
  GuardedVoid([&] {
    // From a copy of the list: the menu's own changes as entries are swapped.
    const GListPtr items(g_list_copy(webkit_context_menu_get_items(menu)));
    for (GList* at = items.get(); at != nullptr; at = at->next) {
      auto* item = static_cast<WebKitContextMenuItem*>(at->data);
      bool leave_out = false;
      WebKitContextMenuItem* replacement =
          Replacement(view, webkit_context_menu_item_get_stock_action(item), hit, leave_out);
      if (replacement == nullptr && !leave_out) continue;
      if (replacement != nullptr) {
        // Looked up in the live list, since earlier swaps and removals shift positions. An item at
        // 2 gets its replacement at 2 and moves to 3, and its removal then leaves the order
        // unchanged.
        const gint position = g_list_index(webkit_context_menu_get_items(menu), item);
        webkit_context_menu_insert(menu, replacement, position);
      }
      webkit_context_menu_remove(menu, item);
    }
    // Separators left at either end or side by side by what was left out.
    for (GList* at = webkit_context_menu_get_items(menu); at != nullptr;) {
      auto* item = static_cast<WebKitContextMenuItem*>(at->data);
      // Read before the removal below, which frees this node.
      GList* next = at->next;
      const bool separator = webkit_context_menu_item_is_separator(item) != 0;
      const bool lone = at->prev == nullptr || next == nullptr ||
                        webkit_context_menu_item_is_separator(
                            static_cast<WebKitContextMenuItem*>(next->data)) != 0;
      if (separator && lone) webkit_context_menu_remove(menu, item);
      at = next;
    }
  });
  return FALSE;  // Shown, as changed.
}

}  // namespace

void AttachContextMenu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), nullptr);
}
