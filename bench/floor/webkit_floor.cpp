// The smallest sensible GTK 3 + WebKitGTK program that shows a page: one 944 x 692 window holding a
// web view that loads the URI given on the command line, ended by Escape. Nothing can show the
// manual faster or in less memory on this stack without changing the browser, so the benchmark
// measures the viewer against it.
//
// For the reading-session benchmark it answers the reader's keys that WebKit leaves to its
// embedder the plainest way: Alt+Left goes back, Ctrl+plus (or =) zooms in by a tenth, Ctrl+0
// resets the zoom. Scrolling keys such as Page Down are WebKit's own.
//
// With no options every browser setting keeps WebKit's default. The options switch on one lever
// each, so the benchmark can measure what each setting of the viewer's browser is worth:
//   --hw=never|always|on-demand   hardware-acceleration policy
//   --cache=viewer|web-browser|browser   cache model (viewer = document viewer)
//   --ephemeral                   website data kept in memory only
//   --sandbox                     web processes in bubblewrap
//   --no-overlay-scrollbars       classic scrollbars instead of GTK's fading overlay ones
//   --origin                      the page's folder served as the viewer serves its Help folder
//   --no-page-cache               pages left behind are not kept alive for going back
//   --no-dmabuf                   no DMA-BUF renderer (WEBKIT_DISABLE_DMABUF_RENDERER)
//   --viewer-settings             every setting the viewer's browser has, all of the above
//                                 (never, document browser, ephemeral, sandbox, classic
//                                 scrollbars, origin, no page cache, no DMA-BUF renderer): what
//                                 the viewer would cost if it added nothing of its own
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/glib_ptr.h"
#include "reader/webkit/manual_origin.h"

namespace {

struct Levers {
  const char* uri = nullptr;
  const char* hw = nullptr;
  const char* cache = nullptr;
  bool ephemeral = false;
  bool sandbox = false;
  bool overlay_scrollbars = true;
  bool origin = false;
  bool page_cache = true;
  bool dmabuf = true;
};

void TakeViewerSettings(Levers& levers) {
  levers.hw = "never";
  levers.cache = "browser";
  levers.ephemeral = levers.sandbox = levers.origin = true;
  levers.overlay_scrollbars = levers.page_cache = levers.dmabuf = false;
}

bool ParseLevers(int argc, char** argv, Levers& levers) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strncmp(arg, "--hw=", 5) == 0) {
      levers.hw = arg + 5;
    } else if (std::strncmp(arg, "--cache=", 8) == 0) {
      levers.cache = arg + 8;
    } else if (std::strcmp(arg, "--ephemeral") == 0) {
      levers.ephemeral = true;
    } else if (std::strcmp(arg, "--sandbox") == 0) {
      levers.sandbox = true;
    } else if (std::strcmp(arg, "--no-overlay-scrollbars") == 0) {
      levers.overlay_scrollbars = false;
    } else if (std::strcmp(arg, "--origin") == 0) {
      levers.origin = true;
    } else if (std::strcmp(arg, "--no-page-cache") == 0) {
      levers.page_cache = false;
    } else if (std::strcmp(arg, "--no-dmabuf") == 0) {
      levers.dmabuf = false;
    } else if (std::strcmp(arg, "--viewer-settings") == 0) {
      TakeViewerSettings(levers);
    } else if (arg[0] != '-' && levers.uri == nullptr) {
      levers.uri = arg;
    } else {
      return false;
    }
  }
  return levers.uri != nullptr;
}

// The default context unless a lever needs a context of its own; a full reference either way.
WebKitWebContext* NewContext(const Levers& levers) {
  if (!levers.ephemeral && levers.cache == nullptr && !levers.sandbox)
    return WEBKIT_WEB_CONTEXT(g_object_ref(webkit_web_context_get_default()));
  WebKitWebContext* context =
      levers.ephemeral ? webkit_web_context_new_ephemeral() : webkit_web_context_new();
  if (levers.cache != nullptr) {
    WebKitCacheModel model = WEBKIT_CACHE_MODEL_WEB_BROWSER;
    if (std::strcmp(levers.cache, "viewer") == 0) model = WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER;
    if (std::strcmp(levers.cache, "browser") == 0) model = WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER;
    webkit_web_context_set_cache_model(context, model);
  }
  if (levers.sandbox) webkit_web_context_set_sandbox_enabled(context, TRUE);
  return context;
}

WebKitSettings* NewSettings(const Levers& levers) {
  WebKitSettings* settings = webkit_settings_new();
  if (levers.hw != nullptr) {
    WebKitHardwareAccelerationPolicy policy = WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
    if (std::strcmp(levers.hw, "never") == 0) policy = WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
    if (std::strcmp(levers.hw, "on-demand") == 0)
      policy = WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
    webkit_settings_set_hardware_acceleration_policy(settings, policy);
  }
  if (!levers.page_cache) webkit_settings_set_enable_page_cache(settings, FALSE);
  return settings;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  // Connected to the window, which sees every key before the web view does.
  auto* view = WEBKIT_WEB_VIEW(data);
  const guint held = event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK);
  switch (event->keyval) {
    case GDK_KEY_Escape:
      gtk_main_quit();
      return TRUE;
    case GDK_KEY_Left:
      if (held != GDK_MOD1_MASK) return FALSE;
      webkit_web_view_go_back(view);
      return TRUE;
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      if (held != GDK_CONTROL_MASK) return FALSE;
      webkit_web_view_set_zoom_level(view, webkit_web_view_get_zoom_level(view) + 0.1);
      return TRUE;
    case GDK_KEY_0:
      if (held != GDK_CONTROL_MASK) return FALSE;
      webkit_web_view_set_zoom_level(view, 1.0);
      return TRUE;
    default:
      return FALSE;
  }
}

// With --origin, a file: URI's folder is served as the viewer serves its Help folder, and the page
// is loaded from there: the origin's cost, measured against the same page as a file.
std::string PageUri(WebKitWebContext* context, const Levers& levers) {
  if (!levers.origin) return levers.uri;
  const GCharPtr path(g_filename_from_uri(levers.uri, nullptr, nullptr));
  if (path == nullptr) return levers.uri;
  AttachManualOrigin(context,
                     std::make_shared<const Manual>(GCharPtr(g_path_get_dirname(path.get())).get(),
                                                    std::vector<std::string>()));
  // The page reports to the benchmark's listener on loopback, as in the viewer it measures.
  ManualOriginOf(context)->SetPagePolicy(
      PageContentSecurityPolicy(PageNetwork::kSecureAndLoopback));
  return ManualOriginOf(context)->BrowserUri(levers.uri);
}

}  // namespace

int main(int argc, char** argv) {
  Levers levers;
  const bool parsed = ParseLevers(argc, argv, levers);
  // Read by WebKit when the first view is made; set before anything of GTK's starts.
  if (!levers.dmabuf) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", TRUE);
  gtk_init(&argc, &argv);
  if (!parsed) {
    std::fprintf(stderr,
                 "usage: webkit-floor URI [--hw=never|always|on-demand] "
                 "[--cache=viewer|web-browser|browser] [--ephemeral] [--sandbox] "
                 "[--no-overlay-scrollbars] [--origin] [--no-page-cache] [--no-dmabuf] "
                 "[--viewer-settings]\n");
    return 2;
  }

  // WebKit follows GTK's setting for the page's scrollbars.
  if (!levers.overlay_scrollbars)
    g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "User's Manual");
  gtk_window_set_default_size(GTK_WINDOW(window), 944, 692);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  // The process ends after the loop; the window and the context go with it, as in any program
  // that quits.
  const GObjectPtr<WebKitWebContext> context(NewContext(levers));
  const GObjectPtr<WebKitSettings> settings(NewSettings(levers));
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                            "settings", settings.get(), nullptr));
  g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), view);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), PageUri(context.get(), levers).c_str());
  gtk_widget_show_all(window);

  gtk_main();
  return 0;
}
