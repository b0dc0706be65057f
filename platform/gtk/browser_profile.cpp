#include "platform/gtk/browser_profile.h"

#include <string>
#include <string_view>

#include "platform/core/escape_controls.h"
#include "platform/gtk/browser_helpers.h"
#include "platform/gtk/keep_no_state.h"
#include "platform/gtk/program_name.h"
#include "platform/gtk/rendering_choices.h"
#include "platform/gtk/sandbox_needs.h"

namespace {

// The features of WebKit that reach a server beside the page's policy: a preconnect opens a
// connection and a DNS prefetch resolves a name (in the network process, with no request for
// the policy to rule), so a page could reach anyone with them.
void TurnOffPolicyFreeConnections(WebKitSettings* settings) {
  const GOwned<WebKitFeatureList, webkit_feature_list_unref> features(
      webkit_settings_get_all_features());
  for (gsize i = 0; i < webkit_feature_list_get_length(features.get()); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features.get(), i);
    const std::string_view id = webkit_feature_get_identifier(feature);
    if (id == "LinkPreconnect" || id == "LinkPreconnectEarlyHints" || id == "LinkDNSPrefetch")
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
  }
}

}  // namespace

BrowserProfile::~BrowserProfile() {
  if (context_ == nullptr) return;
  context_.reset();
  // None of the context's processes may outlive the program, whatever state its pages are in.
  EndBrowserHelpers();
  // Every web process of the context has been started by now; the notes about them go with it.
  RemoveSandboxInstanceNotes();
}

WebKitWebContext* BrowserProfile::Context() {
  if (context_ != nullptr) return context_.get();
  // Ephemeral: a manual viewer keeps no state between runs, so no cookies, caches, local
  // storage or history may be written to disk.
  const GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new_ephemeral());
  context_.reset(webkit_web_context_new_with_website_data_manager(data.get()));
  // A reader goes from page to page of one manual, whose pages share their style sheets and
  // pictures: the document-browser model keeps those in a memory cache. The document-viewer model
  // keeps almost none, and each page then takes about twice as long (bench/README.md, "Reading
  // session"). The pages left behind are not kept (the view's settings turn the page cache off).
  webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  // A page is content from outside the program: its web processes run in bubblewrap, which shows
  // them no more of the reader's files and sessions than WebKit needs. It must be switched on
  // before the first web process is spawned. Where the reader's folders keep bubblewrap from
  // starting, WebKit would abort the program; the manual (the vendor's own pages) is then shown
  // without the sandbox, and the reader is told so.
  if (std::optional<std::string> blocker = SandboxBlocker(SandboxFoldersOfThisProcess())) {
    g_printerr("%s: the browser runs without its sandbox: %s\n", ProgramName(),
               EscapeControls(*blocker).c_str());
  } else {
    webkit_web_context_set_sandbox_enabled(context_.get(), TRUE);
  }
  if (shell_) shell_->AttachToContext(context_.get());
  return context_.get();
}

GObjectPtr<GtkWidget> BrowserProfile::NewWebView() {
  const GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  // On a software GL renderer (machines without a GPU, Xvfb) no GL compositing: its path costs
  // start-up time and memory, and GTK's overlay scrollbars drawn through software GL keep a core
  // busy for seconds after every load. On a GPU, WebKit's own policy.
  if (!MachineRenderingPolicy().hardwareAcceleration)
    webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // A reader's viewer: no inspector in the context menu.
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  // Manual pages are local files; none of them may read other files or other origins.
  webkit_settings_set_allow_universal_access_from_file_urls(settings.get(), FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings.get(), FALSE);
  // The page's console output is the page author's business, not the program's output.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(), FALSE);
  // Going back loads the page again (from the memory cache) instead of keeping every page left
  // alive for it: memory stays flat over a long session, and a manual's page comes back as fast.
  webkit_settings_set_enable_page_cache(settings.get(), FALSE);
  TurnOffPolicyFreeConnections(settings.get());

  // The shell's policy of what a page may reach, for what a view shows that does not carry one
  // of its own.
  const std::string policy = shell_ ? shell_->ContentSecurityPolicy() : std::string();
  return GObjectPtr<GtkWidget>(GTK_WIDGET(g_object_ref_sink(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", Context(), "settings", settings.get(),
                   "default-content-security-policy", policy.c_str(), nullptr))));
}
