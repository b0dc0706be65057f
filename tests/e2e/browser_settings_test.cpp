// The embedded browser's safe settings, read back from the live web view that the real backend
// makes for the main window. Needs a display; test_browser_settings.py runs it on its own Xvfb.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

#include "platform/core/application.h"
#include "platform/gtk/executable_path.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/rendering_choices.h"
#include "reader/manual.h"
#include "reader/webkit/reader_shell.h"
#include "window/Unit1.h"

namespace {

std::unique_ptr<Backend> backend;

void CollectWebViews(GtkWidget* widget, gpointer found) {
  if (WEBKIT_IS_WEB_VIEW(widget))
    static_cast<std::vector<WebKitWebView*>*>(found)->push_back(WEBKIT_WEB_VIEW(widget));
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), &CollectWebViews, found);
}

// Every web view on screen, found through GTK's own widget tree rather than through our code.
std::vector<WebKitWebView*> WebViewsOnScreen() {
  std::vector<WebKitWebView*> found;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next)
    CollectWebViews(GTK_WIDGET(item->data), &found);
  g_list_free(toplevels);
  return found;
}

// The main window as the program builds and shows it, with its browser sent to the manual.
class LiveBrowser : public ::testing::Test {
 protected:
  LiveBrowser() : app(*backend, {"manual-viewer"}, &classes) {
    app.SetTitle("User's Manual");
    app.CreateForm(Form1);
    Form1->Show();
    views = WebViewsOnScreen();
  }
  ~LiveBrowser() override { Form1 = nullptr; }  // The application deletes it as it goes.

  const TClassRegistry classes = WindowClasses();
  TApplication app;
  std::vector<WebKitWebView*> views;
};

TEST_F(LiveBrowser, SettingsKeepPagesAwayFromFilesTheInspectorAndTheTerminal) {
  ASSERT_EQ(views.size(), 1u);
  WebKitSettings* settings = webkit_web_view_get_settings(views[0]);
  const struct {
    const char* name;
    gboolean expected;
  } flags[] = {{"allow-universal-access-from-file-urls", FALSE},
               {"allow-file-access-from-file-urls", FALSE},
               {"enable-developer-extras", FALSE},
               {"enable-write-console-messages-to-stdout", FALSE}};
  for (const auto& flag : flags) {
    gboolean value = !flag.expected;
    g_object_get(settings, flag.name, &value, nullptr);
    EXPECT_EQ(value, flag.expected) << flag.name;
  }
  // On a software GL renderer (Mesa's llvmpipe, as on the machines without a GPU these tests run
  // on) no GL compositing and no DMA-BUF renderer; on a GPU WebKit's own choices.
  if (MachineRenderingPolicy().hardwareAcceleration) {
    const GObjectPtr<WebKitSettings> defaults(webkit_settings_new());
    EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(settings),
              webkit_settings_get_hardware_acceleration_policy(defaults.get()));
    EXPECT_EQ(g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), nullptr);
  } else {
    EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(settings),
              WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    EXPECT_STREQ(g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "1");
  }
}

TEST_F(LiveBrowser, PagesRunSandboxedAndKeepNoWebsiteData) {
  ASSERT_EQ(views.size(), 1u);
  EXPECT_TRUE(webkit_web_context_get_sandbox_enabled(webkit_web_view_get_context(views[0])));
  EXPECT_TRUE(webkit_web_view_is_ephemeral(views[0]));
  EXPECT_TRUE(
      webkit_website_data_manager_is_ephemeral(webkit_web_view_get_website_data_manager(views[0])));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  backend = MakeGtkBackend(
      &argc, &argv,
      {.programName = "manual-viewer",
       .applicationId = {},
       .browserShell = MakeReaderShell(PageNetwork::kNone,
                                       std::make_shared<const Manual>(Manual::BesideExecutable(
                                           ReadExecutablePath(), ReaderLanguages())))});
  const int result = RUN_ALL_TESTS();
  backend.reset();
  return result;
}
