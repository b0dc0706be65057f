#include "reader/webkit/reader_shell.h"

#include "reader/page_network.h"
#include "reader/webkit/manual_origin.h"
#include "reader/webkit/reader_policy.h"
#include "reader/webkit/single_instance.h"
#include "reader/webkit/topic_opener.h"

namespace {

class ReaderShell final : public BrowserShell {
 public:
  ReaderShell(PageNetwork network, std::shared_ptr<const Manual> manual)
      : network_(network), manual_(std::move(manual)) {}

  // The origin's responses carry the same policy; this one rules what a view shows that does not
  // come from the origin.
  std::string ContentSecurityPolicy() override { return PageContentSecurityPolicy(network_); }

  void AttachToContext(WebKitWebContext* context) override {
    // The manual is served from an origin of its own, so that its pages may read their own
    // files and nothing else; its scheme must be known before the first web view.
    AttachManualOrigin(context, manual_);
    ManualOriginOf(context)->SetPagePolicy(PageContentSecurityPolicy(network_));
  }

  void AttachToView(WebKitWebView* view) override { AttachReaderPolicy(view); }

  void PlaceView(WebKitWebView* view, const GtkAllocation& area) override {
    // The find bar, while open, takes its height from the bottom of the pane.
    PlaceReaderPane(view, area);
  }

  void Navigate(WebKitWebView* view, const std::string& location) override {
    // A file of the manual is shown through the manual's own origin.
    const ManualOrigin* origin = ManualOriginOf(webkit_web_view_get_context(view));
    webkit_web_view_load_uri(
        view, origin != nullptr ? origin->BrowserUri(location).c_str() : location.c_str());
    // Showing the manual, the pane takes the topics later launches hand over.
    OfferTopicPane(view);
  }

  void OpenTopic(WebKitWebView* view, const std::string& topic) override {
    ::OpenTopic(view, topic);
    OfferTopicPane(view);
  }

  void DetachFromView(WebKitWebView* view) override { WithdrawTopicPane(view); }

  bool TakesWindowKey(WebKitWebView* view, const GdkEventKey& event) override {
    return ReaderTakesWindowKey(view, event);
  }

 private:
  PageNetwork network_;
  std::shared_ptr<const Manual> manual_;
};

}  // namespace

std::shared_ptr<BrowserShell> MakeReaderShell(PageNetwork network,
                                              std::shared_ptr<const Manual> manual) {
  return std::make_shared<ReaderShell>(network, std::move(manual));
}
