/*
 * Keeps, per web view, a record of the reader's latest gesture, the page's latest navigation and
 * the last download link activated, which callers consult before letting a page act outside its
 * pane. Input signals and messages from a page script write the record; the Take, PageGestureFor
 * and OfferedDownloadName queries read it, matching addresses without their fragments.
 * WatchReaderGestures has to come first: without the record it attaches, notes are dropped and
 * queries answer false or empty.
 */
#include "reader/webkit/reader_gestures.h"

#include <string>
#include <string_view>

#include "platform/core/glib_ptr.h"
#include "platform/gtk/callback_guard.h"
#include "reader/gesture_gate.h"
#include "reader/webkit/page_scripts.h"
#include "reader/webkit/world_script.h"

namespace {

constexpr char kGesturesKey[] = "manual-viewer-gestures";
constexpr char kActivationHandler[] = "manualViewerActivation";

struct Gestures {
  GestureGate gate;
  // The page's latest navigation: where to, with WebKit's flag or not, and when.
  std::string navigation;
  bool navigation_gesture = false;
  gint64 navigation_at = 0;
  // Where the viewer is about to load for the reader.
  std::string reader_load;
  // The download link the reader activated last: where to, the name it offers, and when.
  std::string offering;
  std::string offered_name;
  gint64 offered_at = 0;
};

Gestures* GesturesOf(WebKitWebView* view) {
  return view != nullptr ? static_cast<Gestures*>(g_object_get_data(G_OBJECT(view), kGesturesKey))
                         : nullptr;
}

// With no '#', find gives npos and substr keeps the whole text; "a.html#top" gives "a.html". The
// result points into the caller's text, so it must be copied to outlast it.
std::string_view WithoutFragment(std::string_view uri) { return uri.substr(0, uri.find('#')); }

// Whether what happened at `at` (the monotonic clock) is within a gesture's lifetime.
bool Fresh(gint64 at) {
  const gint64 age = g_get_monotonic_time() - at;
  return age >= 0 && age <= GestureGate::kLifetime;
}

// Noted and passed on: the press goes to the page and the reader's keys as before.
gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer) {
  // GDK reports a double click's second press also as GDK_2BUTTON_PRESS; counting plain presses
  // alone notes each press once.
  if (event->type == GDK_BUTTON_PRESS) NoteReaderGesture(WEBKIT_WEB_VIEW(widget));
  return FALSE;
}

gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer) {
  if (event->is_modifier == 0) NoteReaderGesture(WEBKIT_WEB_VIEW(widget));
  return FALSE;
}

std::string StringProperty(JSCValue* object, const char* name) {
  const GObjectPtr<JSCValue> value(jsc_value_object_get_property(object, name));
  if (!jsc_value_is_string(value.get())) return {};
  const GCharPtr chars(jsc_value_to_string(value.get()));
  return chars.get();
}

void OnActivation(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  GuardedVoid([&] {
    auto* view = WEBKIT_WEB_VIEW(data);
    NoteReaderGesture(view);
    Gestures* gestures = GesturesOf(view);
    if (gestures == nullptr) return;
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    // An object for a link with a download attribute, else a plain number.
    const bool download_link = jsc_value_is_object(value);
    const std::string href = download_link ? StringProperty(value, "href") : "";
    // A plain number leaves both strings empty, so activating something else withdraws the name an
    // earlier download link offered.
    gestures->offering = WithoutFragment(href);
    gestures->offered_name = download_link ? StringProperty(value, "name") : "";
    gestures->offered_at = g_get_monotonic_time();
  });
}

}  // namespace

void WatchReaderGestures(WebKitWebView* view) {
  // A second call would replace the record and connect every handler twice.
  if (GesturesOf(view) != nullptr) return;
  g_object_set_data_full(G_OBJECT(view), kGesturesKey, new Gestures(),
                         [](gpointer gestures) { delete static_cast<Gestures*>(gestures); });
  g_signal_connect(view, "button-press-event", G_CALLBACK(OnButtonPress), nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(OnKeyPress), nullptr);
  AddWorldScript(view, PageScript(page_script::kReaderActivation).data());
  ListenToWorldScript(view, kActivationHandler, &OnActivation);
}

void NoteReaderGesture(WebKitWebView* view) {
  if (Gestures* gestures = GesturesOf(view)) gestures->gate.Note(g_get_monotonic_time());
}

bool TakeReaderGesture(WebKitWebView* view) {
  Gestures* gestures = GesturesOf(view);
  return gestures != nullptr && gestures->gate.Take(g_get_monotonic_time());
}

void NotePageNavigation(WebKitWebView* view, const char* uri, bool user_gesture) {
  Gestures* gestures = GesturesOf(view);
  if (gestures == nullptr || uri == nullptr) return;
  gestures->navigation = WithoutFragment(uri);
  // Compared before the clearing below: after NoteReaderLoad for "b.html#x", a navigation to
  // "b.html" without a flag still counts as a gesture.
  gestures->navigation_gesture = user_gesture || gestures->navigation == gestures->reader_load;
  // Cleared even when the addresses differ, so a noted load vouches for the next navigation at
  // most.
  gestures->reader_load.clear();
  gestures->navigation_at = g_get_monotonic_time();
}

void NoteReaderLoad(WebKitWebView* view, const char* uri) {
  if (Gestures* gestures = GesturesOf(view); gestures != nullptr && uri != nullptr)
    gestures->reader_load = WithoutFragment(uri);
}

bool PageGestureFor(WebKitWebView* view, const char* uri) {
  const Gestures* gestures = GesturesOf(view);
  if (gestures == nullptr || uri == nullptr || !gestures->navigation_gesture) return false;
  // Nothing is used up here, unlike TakeReaderGesture: asking again gives the same answer until
  // the time runs out or another navigation is noted.
  return Fresh(gestures->navigation_at) && gestures->navigation == WithoutFragment(uri);
}

std::string OfferedDownloadName(WebKitWebView* view, const char* uri) {
  const Gestures* gestures = GesturesOf(view);
  // An empty offering means no download link; without this test, an address that is only a
  // fragment would match it.
  if (gestures == nullptr || uri == nullptr || gestures->offering.empty()) return {};
  if (!Fresh(gestures->offered_at) || gestures->offering != WithoutFragment(uri)) return {};
  return gestures->offered_name;
}
