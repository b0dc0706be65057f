#include "reader/webkit/single_instance.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/core/glib_ptr.h"
#include "platform/gtk/callback_guard.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/window_activation.h"
#include "reader/topic.h"
#include "reader/webkit/topic_opener.h"

namespace {

constexpr char kInterface[] = "org.freedesktop.Application";
// GLib's own keys of the platform data for the two ways a launch is allowed to the front.
constexpr char kStartupIdKey[] = "desktop-startup-id";
constexpr char kTokenKey[] = "activation-token";

std::string ObjectPathOf(const std::string& id) {
  // As GApplication makes it from its id.
  std::string path = "/" + id;
  for (char& c : path) {
    if (c == '.') c = '/';
    if (c == '-') c = '_';
  }
  return path;
}

// --- the launch's side ------------------------------------------------------------------------

struct HandOver {
  std::string id, uri;
  int timeout_ms = 0;
  GObjectPtr<GCancellable> cancel;
  bool done = false, taken = false;
};

GVariant* PlatformData() {
  GVariantBuilder data;
  g_variant_builder_init(&data, G_VARIANT_TYPE_VARDICT);
  if (const char* id = g_getenv("DESKTOP_STARTUP_ID"); id != nullptr && *id != '\0')
    g_variant_builder_add(&data, "{sv}", kStartupIdKey, g_variant_new_string(id));
  // Which of the two a startup id is depends on the display the running viewer has, which this
  // launch never opens; that viewer takes the one its display uses.
  if (const std::string token = ActivationTokenOfEnvironment(); !token.empty())
    g_variant_builder_add(&data, "{sv}", kTokenKey, g_variant_new_string(token.c_str()));
  return g_variant_builder_end(&data);
}

void OnReply(GObject* bus, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<HandOver*>(data);
  GErrorPtr error;
  const GVariantPtr reply(
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, Out(error)));
  call->taken = reply != nullptr;
  call->done = true;
}

void OnBus(GObject*, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<HandOver*>(data);
  const GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, nullptr));
  if (bus == nullptr) {
    call->done = true;
    return;
  }
  const char* uris[] = {call->uri.c_str(), nullptr};
  // No auto-start: a viewer that is not running is not started by the bus; this launch opens
  // the window itself.
  g_dbus_connection_call(bus.get(), call->id.c_str(), ObjectPathOf(call->id).c_str(), kInterface,
                         "Open", g_variant_new("(^as@a{sv})", uris, PlatformData()),
                         G_VARIANT_TYPE_UNIT, G_DBUS_CALL_FLAGS_NO_AUTO_START, call->timeout_ms,
                         call->cancel.get(), OnReply, call);
}

// --- the running viewer's side ----------------------------------------------------------------

struct Service {
  std::string id;
  WebKitWebView* pane = nullptr;
  GObjectPtr<GApplication> app;
  ActivationRequest request;  // of the request being handled
};

Service& TheService() {
  static Service service;
  return service;
}

GApplicationClass* parent_class = nullptr;

void BeforeEmit(GApplication* app, GVariant* platform_data) {
  parent_class->before_emit(app, platform_data);
  Service& service = TheService();
  service.request = {};
  const char* text = nullptr;
  if (g_variant_lookup(platform_data, kStartupIdKey, "&s", &text))
    service.request.startup_id = text;
  if (g_variant_lookup(platform_data, kTokenKey, "&s", &text)) service.request.token = text;
}

void ClassInit(gpointer klass, gpointer) {
  auto* app_class = G_APPLICATION_CLASS(klass);
  parent_class = G_APPLICATION_CLASS(g_type_class_peek_parent(klass));
  app_class->before_emit = BeforeEmit;
}

// A GApplication that keeps the platform data of each request: GApplication hands it only to
// its class, never to the signal's handlers.
GType ServiceType() {
  static const GType type = g_type_register_static_simple(
      G_TYPE_APPLICATION, "ManualViewerTopicService", sizeof(GApplicationClass), ClassInit,
      sizeof(GApplication), nullptr, static_cast<GTypeFlags>(0));
  return type;
}

void BringPaneToFront() {
  Service& service = TheService();
  if (service.pane == nullptr) return;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(service.pane));
  if (GTK_IS_WINDOW(top)) ActivateForRequest(GTK_WINDOW(top), service.request);
}

void OnOpen(GApplication*, GFile** files, gint count, gchar*, gpointer) {
  GuardedVoid([&] {
    Service& service = TheService();
    if (service.pane == nullptr || count <= 0) return;
    // Several at once: the last is the one left on view.
    const GCharPtr uri(g_file_get_uri(files[count - 1]));
    const std::string text = uri != nullptr ? uri.get() : "";
    // A URL of the origin is itself a topic; a launch's hand-over carries the one it was given.
    OpenTopic(service.pane, TopicOfHandOver(text).value_or(text));
    BringPaneToFront();
  });
}

void OnActivate(GApplication*, gpointer) {
  GuardedVoid([] { BringPaneToFront(); });
}

}  // namespace

bool HandOverToRunningViewer(const std::string& id, const std::string& uri, int timeout_ms) {
  if (id.empty()) return false;
  const GMainContextPtr context(g_main_context_new());
  g_main_context_push_thread_default(context.get());
  HandOver call{id, uri, timeout_ms, GObjectPtr<GCancellable>(g_cancellable_new())};
  g_bus_get(G_BUS_TYPE_SESSION, call.cancel.get(), OnBus, &call);
  // The whole hand-over, connecting included, has the one deadline; what is still under way
  // then is cancelled and its callback awaited, so nothing outlives this frame.
  const GSourcePtr timer(g_timeout_source_new(static_cast<guint>(timeout_ms)));
  g_source_set_callback(
      timer.get(),
      [](gpointer cancel) {
        g_cancellable_cancel(G_CANCELLABLE(cancel));
        return G_SOURCE_REMOVE;
      },
      call.cancel.get(), nullptr);
  g_source_attach(timer.get(), context.get());
  while (!call.done) g_main_context_iteration(context.get(), TRUE);
  g_source_destroy(timer.get());
  g_main_context_pop_thread_default(context.get());
  return call.taken;
}

void PrepareTopicService(std::string id) { TheService().id = std::move(id); }

void OfferTopicPane(WebKitWebView* view) {
  Service& service = TheService();
  if (service.pane != nullptr || service.app != nullptr || service.id.empty()) return;
  service.pane = view;
  // As a service, the registration fails when another viewer of the manual owns the name, and
  // asks nothing of that viewer, which may be the one that did not answer.
  service.app.reset(G_APPLICATION(g_object_new(
      ServiceType(), "application-id", service.id.c_str(), "flags",
      static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN | G_APPLICATION_IS_SERVICE),
      nullptr)));
  g_signal_connect(service.app.get(), "open", G_CALLBACK(OnOpen), nullptr);
  g_signal_connect(service.app.get(), "activate", G_CALLBACK(OnActivate), nullptr);
  if (!g_application_register(service.app.get(), nullptr, nullptr)) {
    service.app.reset();
    service.pane = nullptr;
  }
}

void WithdrawTopicPane(WebKitWebView* view) {
  Service& service = TheService();
  if (view == nullptr || service.pane != view) return;
  service.pane = nullptr;
  // Gives the name up: the next launch with a topic opens a window of its own.
  service.app.reset();
}

bool HandTopicToRunningViewer(const GtkBackendOptions& options, const Manual& manual,
                              const std::string& topic) {
  // How long a launch waits for the running viewer to take its topic before it opens a window of
  // its own: a viewer that answers does so in milliseconds.
  constexpr int kHandOverTimeoutMs = 2000;
  PrepareForSessionBus(options);
  return HandOverToRunningViewer(manual.BusName(options.applicationId), TopicHandOverUri(topic),
                                 kHandOverTimeoutMs);
}
