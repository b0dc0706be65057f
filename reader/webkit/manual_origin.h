// The manual's own origin: WebKit asks here for every URL of the manual-viewer scheme and gets
// the Help folder's files as a web server would give them (their types from the system's shared
// MIME database, a folder's index.html, redirects to a folder's slash, byte ranges, a clear page
// for what is missing), and, on a host of their own (manual-viewer://viewer/), the pages the
// viewer makes itself. Nothing outside the folder is reachable; manual_path.h has the rules.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/glib_ptr.h"
#include "reader/manual.h"
#include "reader/page_network.h"

// A request for a page the viewer makes itself: manual-viewer://viewer/<name>?<query>.
struct ViewerPageRequest {
  std::string_view name;   // decoded, "/" between segments
  std::string_view query;  // raw (still percent-encoded), without "?"
};

struct ViewerPage {
  std::string body;
  std::string content_type = "text/html; charset=utf-8";
  int status = 200;
};

// The answer to one request for a viewer's page, given at once or later, always on the
// user-interface thread: the page can take its time (a search), and the window never waits for
// it. A reply dropped without an answer ends the request as cancelled, so WebKit never waits
// forever either.
class ViewerPageReply {
 public:
  explicit ViewerPageReply(WebKitURISchemeRequest* request);
  ~ViewerPageReply();
  ViewerPageReply(ViewerPageReply&& other) noexcept = default;
  ViewerPageReply& operator=(ViewerPageReply&& other) noexcept;
  ViewerPageReply(const ViewerPageReply&) = delete;
  ViewerPageReply& operator=(const ViewerPageReply&) = delete;

  // The answers; only the first counts.
  void Finish(const ViewerPage& page);
  void NotFound();
  void Failed(const std::string& reason);

 private:
  GObjectPtr<WebKitURISchemeRequest> request_;  // our own reference while pending
};

// Runs on the user-interface thread, once per request: answers `reply` now, or moves it away to
// answer it later. A reply left pending here gives the "not found" page; an exception gives a
// page saying the viewer's page failed.
using ViewerPageSource = std::function<void(const ViewerPageRequest&, ViewerPageReply&)>;

class ManualOrigin {
 public:
  // Serves the manual's whole Help folder.
  explicit ManualOrigin(std::shared_ptr<const Manual> manual)
      : manual_(std::move(manual)), root_(manual_->Folder()) {}

  // The folder served, absolute, without a final "/".
  const std::string& Root() const { return root_; }
  const Manual& GetManual() const { return *manual_; }
  const std::shared_ptr<const Manual>& SharedManual() const { return manual_; }
  // The Content-Security-Policy of every response (page_network.h); closed until set.
  const std::string& PagePolicy() const { return page_policy_; }
  void SetPagePolicy(std::string policy) { page_policy_ = std::move(policy); }
  // Pages of the viewer by their exact name ("search"), replacing an earlier one of that name.
  void AddViewerPage(std::string name, ViewerPageSource source);
  static std::string ViewerPageUri(std::string_view name);
  // What the browser loads for a URI it is sent to: a file: URI inside the folder becomes the
  // origin's URL of that file; anything else is left as it is.
  std::string BrowserUri(const std::string& uri) const;

  // The file of the folder a URL of the origin shows, or empty for none.
  std::string FileFor(const std::string& uri) const;

  void Serve(WebKitURISchemeRequest* request) const;

 private:
  std::shared_ptr<const Manual> manual_;
  std::string root_;
  std::string page_policy_ = PageContentSecurityPolicy(PageNetwork::kNone);
  std::map<std::string, ViewerPageSource, std::less<>> pages_;
};

// Serves the manual's Help folder (whoever starts the program makes the manual) from the context,
// for the context's lifetime; call before the context's first web view exists.
void AttachManualOrigin(WebKitWebContext* context, std::shared_ptr<const Manual> manual);
// The context's origin, or null when it has none.
ManualOrigin* ManualOriginOf(WebKitWebContext* context);
