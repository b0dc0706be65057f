#include "reader/webkit/reader_policy.h"

#include "platform/core/glib_ptr.h"
#include "platform/gtk/callback_guard.h"
#include "reader/link_route.h"
#include "reader/reader_commands.h"
#include "reader/webkit/context_menu.h"
#include "reader/webkit/desktop_launch.h"
#include "reader/webkit/downloads.h"
#include "reader/webkit/file_links.h"
#include "reader/webkit/find_bar.h"
#include "reader/webkit/load_progress.h"
#include "reader/webkit/manual_media.h"
#include "reader/webkit/manual_origin.h"
#include "reader/webkit/manual_search.h"
#include "reader/webkit/page_printer.h"
#include "reader/webkit/reader_gestures.h"
#include "reader/webkit/reader_message.h"

namespace {

constexpr char kPolicyKey[] = "manual-viewer-reader-policy";

// Lives as the view's data: made when attached, freed when the view is finalised, after its
// signal handlers are gone.
class ReaderPolicy {
 public:
  explicit ReaderPolicy(WebKitWebView* view)
      : view_(view), find_bar_(view), search_(view, find_bar_), progress_(view) {
    find_bar_.SetReaderKeys([this](const GdkEventKey& event) { return TakeFindBarKey(event); });
  }

  void Run(ReaderCommand command);
  // A key while the window itself holds the focus; true when taken.
  bool TakeWindowKey(GtkWidget* widget, const GdkEventKey& event);
  // A key in the find bar that the bar leaves; true when taken.
  bool TakeFindBarKey(const GdkEventKey& event);
  FindBar& Find() { return find_bar_; }
  LoadProgress& Progress() { return progress_; }
  void Print(WebKitPrintOperation* operation) { printer_.Show(operation, ParentWindow()); }
  // Smooth scrolling comes in fractions of a wheel notch; every whole notch is one zoom step.
  void WheelZoom(double notches);
  // A navigation or a new window the page asks for; false leaves it to WebKit.
  bool Route(WebKitNavigationAction* action, bool new_window);
  // A response the pane cannot show goes to the reader's disk; false leaves it to WebKit.
  bool Save(WebKitResponsePolicyDecision* decision);

 private:
  GtkWindow* ParentWindow() const;
  void OpenInDesktop(const char* uri) const;

  void Read(WindowKey key, const GdkEventKey& event);

  WebKitWebView* view_;  // Owns this object.
  PagePrinter printer_;
  FindBar find_bar_;
  ManualSearch search_;  // after the bar it uses
  LoadProgress progress_;
  double wheel_notches_ = 0;
};

GtkWindow* ReaderPolicy::ParentWindow() const {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  return gtk_widget_is_toplevel(toplevel) && GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel)
                                                                     : nullptr;
}

void ReaderPolicy::Run(ReaderCommand command) {
  switch (command) {
    case ReaderCommand::Back:
      webkit_web_view_go_back(view_);
      break;
    case ReaderCommand::Forward:
      webkit_web_view_go_forward(view_);
      break;
    case ReaderCommand::ZoomIn:
      webkit_web_view_set_zoom_level(view_, NextZoomIn(webkit_web_view_get_zoom_level(view_)));
      break;
    case ReaderCommand::ZoomOut:
      webkit_web_view_set_zoom_level(view_, NextZoomOut(webkit_web_view_get_zoom_level(view_)));
      break;
    case ReaderCommand::ZoomReset:
      webkit_web_view_set_zoom_level(view_, 1.0);
      break;
    case ReaderCommand::Print: {
      const GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(view_));
      Print(operation.get());
      break;
    }
    case ReaderCommand::Find:
      find_bar_.Open();
      break;
    case ReaderCommand::FindNext:
      find_bar_.Next();
      break;
    case ReaderCommand::FindPrevious:
      find_bar_.Previous();
      break;
    case ReaderCommand::SearchAllPages:
      search_.FromKey();
      break;
    case ReaderCommand::None:
      break;
  }
}

void ReaderPolicy::Read(WindowKey key, const GdkEventKey& event) {
  // WebKit's own scrolling commands: they scroll as the page's keys would, smoothly where the
  // page scrolls smoothly, without the focus going anywhere.
  const char* command = nullptr;
  switch (key) {
    case WindowKey::LineUp:
      command = "ScrollLineUp";
      break;
    case WindowKey::LineDown:
      command = "ScrollLineDown";
      break;
    case WindowKey::PageUp:
      command = "ScrollPageBackward";
      break;
    case WindowKey::PageDown:
      command = "ScrollPageForward";
      break;
    case WindowKey::Top:
      command = "ScrollToBeginningOfDocument";
      break;
    case WindowKey::Bottom:
      command = "ScrollToEndOfDocument";
      break;
    case WindowKey::FocusPageForward:
    case WindowKey::FocusPageBackward: {
      gtk_widget_grab_focus(GTK_WIDGET(view_));
      // Tab itself then goes on to the page, which moves to its first (or last) link as a
      // browser does; F6 only hands the focus over.
      if (event.keyval != GDK_KEY_F6) {
        const GOwned<GdkEvent, gdk_event_free> copy(
            gdk_event_copy(reinterpret_cast<const GdkEvent*>(&event)));
        gtk_widget_event(GTK_WIDGET(view_), copy.get());
      }
      return;
    }
    case WindowKey::None:
      return;
  }
  webkit_web_view_execute_editing_command(view_, command);
}

void ReaderPolicy::WheelZoom(double notches) {
  // A change of direction starts counting afresh.
  if ((notches < 0) != (wheel_notches_ < 0)) wheel_notches_ = 0;
  wheel_notches_ += notches;
  for (; wheel_notches_ <= -1; wheel_notches_ += 1) Run(ReaderCommand::ZoomIn);
  for (; wheel_notches_ >= 1; wheel_notches_ -= 1) Run(ReaderCommand::ZoomOut);
}

bool ReaderPolicy::Route(WebKitNavigationAction* action, bool new_window) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri == nullptr) return false;
  search_.NoteNavigation(uri);
  const bool user_gesture = webkit_navigation_action_is_user_gesture(action) != 0;
  NotePageNavigation(view_, uri, user_gesture);
  switch (RouteLink({uri, new_window, user_gesture})) {
    case LinkRoute::Proceed:
      return false;
    case LinkRoute::OpenInPane:
      if (user_gesture) NoteReaderLoad(view_, uri);
      webkit_web_view_load_uri(view_, uri);
      return true;
    case LinkRoute::Desktop:
      OpenInDesktop(uri);
      return true;
    case LinkRoute::Nowhere:
      return true;
  }
  return true;
}

void ReaderPolicy::OpenInDesktop(const char* uri) const { OpenWithDesktop(view_, uri); }

bool ReaderPolicy::Save(WebKitResponsePolicyDecision* decision) {
  if (webkit_response_policy_decision_is_mime_type_supported(decision)) return false;
  // A frame's file that the pane cannot show is dropped rather than asked about unbidden.
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) {
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    return true;
  }
  // WebKit cannot turn a load of the manual's origin into a download of its own, so the file is
  // copied from the folder; anything else (a script's blob, a data: URI) WebKit downloads.
  const char* uri =
      webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(decision));
  // Only for a navigation the page made within a gesture of the reader's (reader_gestures.h).
  if (!PageGestureFor(view_, uri)) {
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    return true;
  }
  const ManualOrigin* origin = ManualOriginOf(webkit_web_view_get_context(view_));
  const std::string file = origin != nullptr && uri != nullptr ? origin->FileFor(uri) : "";
  if (file.empty()) {
    webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
  } else {
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    SaveFileAs(view_, file);
  }
  return true;
}

ReaderPolicy* Self(gpointer data) { return static_cast<ReaderPolicy*>(data); }

// On a layout without Latin letters (Cyrillic, Greek) Ctrl+P arrives as Ctrl+З or Ctrl+Π; the
// shortcut is looked for on the same key in the keyboard's other groups, as GTK's accelerators do.
ReaderCommand CommandOnAnyLayout(GtkWidget* widget, const GdkEventKey& event) {
  const auto state = static_cast<GdkModifierType>(event.state);
  ReaderCommand command = CommandForKey(event.keyval, state);
  if (command != ReaderCommand::None || gdk_keyval_to_unicode(event.keyval) < 0x80) return command;
  GOwned<GdkKeymapKey, g_free> keys;
  GOwned<guint, g_free> keyvals;
  gint count = 0;
  if (!gdk_keymap_get_entries_for_keycode(
          gdk_keymap_get_for_display(gtk_widget_get_display(widget)), event.hardware_keycode,
          Out(keys), Out(keyvals), &count)) {
    return command;
  }
  for (gint i = 0; i < count && command == ReaderCommand::None; ++i) {
    if (keys.get()[i].level == 0 && keys.get()[i].group != event.group)
      command = CommandForKey(keyvals.get()[i], state);
  }
  return command;
}

bool ReaderPolicy::TakeWindowKey(GtkWidget* widget, const GdkEventKey& event) {
  const bool press = event.type == GDK_KEY_PRESS;
  const auto state = static_cast<GdkModifierType>(event.state);
  if (event.keyval == GDK_KEY_Escape && find_bar_.IsOpen()) {
    if (press) find_bar_.Close();
    return true;
  }
  const ReaderCommand command = CommandOnAnyLayout(widget, event);
  const WindowKey key = WindowKeyFor(event.keyval, state);
  if (command == ReaderCommand::None && key == WindowKey::None) return false;
  // The release of a key the reader took is the reader's too.
  if (!press) return true;
  if (command != ReaderCommand::None) {
    Run(command);
  } else {
    Read(key, event);
  }
  return true;
}

bool ReaderPolicy::TakeFindBarKey(const GdkEventKey& event) {
  const auto state = static_cast<GdkModifierType>(event.state);
  const ReaderCommand command = CommandOnAnyLayout(GTK_WIDGET(view_), event);
  if (command != ReaderCommand::None) {
    Run(command);
    return true;
  }
  // F6 hands the focus to the page, the bar staying open; Tab is the bar's own, between its
  // controls, and the reading keys are the entry's editing keys here.
  if (event.keyval == GDK_KEY_F6 && WindowKeyFor(event.keyval, state) != WindowKey::None) {
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    return true;
  }
  return false;
}

gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self) {
  return Guarded<gboolean>(FALSE, [&]() -> gboolean {
    ReaderPolicy* policy = Self(self);
    const ReaderCommand command = CommandOnAnyLayout(widget, *event);
    if (command == ReaderCommand::None) {
      policy->Find().NotePageKey(*event);
      return FALSE;  // The page's key.
    }
    policy->Run(command);
    return TRUE;
  });
}

gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer self) {
  return Guarded<gboolean>(FALSE, [&]() -> gboolean {
    const ReaderCommand command = CommandForButton(event->button);
    if (command == ReaderCommand::None) return FALSE;
    // WebKit 2.50 walks the history on these buttons by itself; handled here, they do so
    // whatever the WebKit release, and stopping the event keeps it to one step per press. Its
    // release and the double-press events that follow are swallowed too.
    if (event->type == GDK_BUTTON_PRESS) Self(self)->Run(command);
    return TRUE;
  });
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer self) {
  return Guarded<gboolean>(FALSE, [&]() -> gboolean {
    if (!WheelZooms(static_cast<GdkModifierType>(event->state))) return FALSE;
    switch (event->direction) {
      case GDK_SCROLL_UP:
        Self(self)->WheelZoom(-1);
        break;
      case GDK_SCROLL_DOWN:
        Self(self)->WheelZoom(1);
        break;
      case GDK_SCROLL_SMOOTH:
        Self(self)->WheelZoom(event->delta_y);
        break;
      case GDK_SCROLL_LEFT:
      case GDK_SCROLL_RIGHT:
        break;
    }
    return TRUE;  // With Ctrl held the wheel never scrolls the page.
  });
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer self) {
  return Guarded<gboolean>(FALSE, [&]() -> gboolean {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE &&
             Self(self)->Save(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (!Self(self)->Route(action, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)) {
      return FALSE;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  });
}

// Scripts (window.open) ask for a new view here, without a policy decision first.
GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  GuardedVoid([&] { Self(self)->Route(action, true); });
  return nullptr;  // No second window, ever.
}

// window.print() from the page: the same dialog as Ctrl+P.
gboolean OnPrint(WebKitWebView*, WebKitPrintOperation* operation, gpointer self) {
  GuardedVoid([&] { Self(self)->Print(operation); });
  return TRUE;
}

}  // namespace

bool ReaderTakesWindowKey(WebKitWebView* view, const GdkEventKey& event) {
  auto* policy = static_cast<ReaderPolicy*>(g_object_get_data(G_OBJECT(view), kPolicyKey));
  return policy != nullptr && policy->TakeWindowKey(GTK_WIDGET(view), event);
}

void PlaceReaderPane(WebKitWebView* view, const GtkAllocation& pane) {
  auto* policy = static_cast<ReaderPolicy*>(g_object_get_data(G_OBJECT(view), kPolicyKey));
  if (policy == nullptr) return;
  policy->Find().Place(pane);
  policy->Progress().Place(pane);
}

FindBar* ReaderFindBar(WebKitWebView* view) {
  auto* policy = static_cast<ReaderPolicy*>(g_object_get_data(G_OBJECT(view), kPolicyKey));
  return policy != nullptr ? &policy->Find() : nullptr;
}

void AttachReaderPolicy(WebKitWebView* view) {
  // First, so that every press is seen before a handler below takes it.
  WatchReaderGestures(view);
  WatchDownloads(webkit_web_view_get_context(view));
  AttachFileLinks(view);
  AttachContextMenu(view);
  AttachManualMedia(view);
  auto* policy = new ReaderPolicy(view);
  g_object_set_data_full(G_OBJECT(view), kPolicyKey, policy,
                         [](gpointer data) { delete Self(data); });
  g_signal_connect(view, "key-press-event", G_CALLBACK(OnKeyPress), policy);
  g_signal_connect(view, "button-press-event", G_CALLBACK(OnButton), policy);
  g_signal_connect(view, "button-release-event", G_CALLBACK(OnButton), policy);
  g_signal_connect(view, "scroll-event", G_CALLBACK(OnScroll), policy);
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), policy);
  g_signal_connect(view, "create", G_CALLBACK(OnCreate), policy);
  g_signal_connect(view, "print", G_CALLBACK(OnPrint), policy);
}
