#include "reader/webkit/manual_origin.h"

#include <gio/gunixinputstream.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include "platform/core/glib_ptr.h"
#include "platform/core/translate.h"
#include "platform/gtk/callback_guard.h"
#include "reader/byte_range.h"
#include "reader/manual_path.h"
#include "reader/page_language.h"
#include "reader/page_network.h"
#include "reader/regular_file.h"
#include "reader/webkit/bounded_stream.h"

namespace {

constexpr char kOriginKey[] = "manual-viewer-manual-origin";

// The origin a request is answered by, found through its view; null when the view is not known.
const ManualOrigin* OriginOf(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  return view != nullptr ? ManualOriginOf(webkit_web_view_get_context(view)) : nullptr;
}

// What the page may reach, on every response of the origin (pages, workers, the viewer's pages):
// a worker is ruled by the policy of its own script's response. A request whose view is not known
// gets the closed policy.
void AddPagePolicy(WebKitURISchemeRequest* request, SoupMessageHeaders* headers) {
  const ManualOrigin* origin = OriginOf(request);
  const std::string policy =
      origin != nullptr ? origin->PagePolicy() : PageContentSecurityPolicy(PageNetwork::kNone);
  soup_message_headers_replace(headers, "Content-Security-Policy", policy.c_str());
}

// A path within the manual as the reader can read it: bytes that are not UTF-8 shown as
// replacement characters, the HTML's special characters escaped.
std::string ShownPath(std::string_view path) {
  GCharPtr valid(g_utf8_make_valid(path.data(), static_cast<gssize>(path.size())));
  GCharPtr escaped(g_markup_escape_text(valid.get(), -1));
  return escaped.get();
}

// A page with a heading and a line of HTML, and what more it holds: the title is plain text,
// escaped here.
std::string MessagePage(const std::string& plain_title, const std::string& text,
                        const std::string& more = {}) {
  const std::string title = ShownPath(plain_title);
  return "<!DOCTYPE html>\n<html" + PageLanguageAttributes() +
         "><head><meta charset=\"utf-8\"><title>" + title +
         "</title><style>body { font-family: sans-serif; margin: 2em; "
         "} :root { color-scheme: light dark; }</style></head>\n<body><h1>" +
         title + "</h1>\n<p>" + text + "</p>" + more + "</body></html>\n";
}

// The way back from a page that is missing: the manual's start page, in the reader's language.
std::string StartPageLink(std::string_view start_page) {
  return "\n<p><a id=\"start-page\" href=\"" + ManualUriForPath(start_page) + "\">" +
         ShownPath(Tr("Go to the start page")) + "</a></p>";
}

std::string StartPageFor(WebKitURISchemeRequest* request) {
  const ManualOrigin* origin = OriginOf(request);
  return origin != nullptr ? origin->GetManual().StartPage() : std::string(kHelpPage);
}

// A topic that names nothing in the manual, or leads out of it: named as it was given.
ViewerPage TopicNotFoundPage(std::string_view query, std::string_view start_page) {
  GCharPtr topic(g_uri_unescape_string(std::string(query).c_str(), nullptr));
  ViewerPage page;
  page.body =
      MessagePage(Tr("Not found"),
                  FormatText(ShownPath(Tr("This manual has no page or place \u201c%s\u201d.")),
                             {ShownPath(topic ? topic.get() : "")}),
                  StartPageLink(start_page));
  page.status = SOUP_STATUS_NOT_FOUND;
  return page;
}

void FinishWithBytes(WebKitURISchemeRequest* request, int status, const std::string& content_type,
                     const std::string& body, SoupMessageHeaders* headers = nullptr) {
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_data(
      g_memdup2(body.data(), body.size()), static_cast<gssize>(body.size()), g_free));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  // WebKit shows the page only the headers given here, not the content type set above.
  if (headers == nullptr) headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
  AddPagePolicy(request, headers);
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void FinishNotFound(WebKitURISchemeRequest* request, std::string_view path) {
  FinishWithBytes(
      request, SOUP_STATUS_NOT_FOUND, "text/html; charset=utf-8",
      MessagePage(Tr("Not found"),
                  FormatText(ShownPath(Tr("This manual has no page or file \u201c%s\u201d.")),
                             {ShownPath(path)}),
                  StartPageLink(StartPageFor(request))));
}

void FinishUnreadable(WebKitURISchemeRequest* request, std::string_view path) {
  FinishWithBytes(
      request, SOUP_STATUS_FORBIDDEN, "text/html; charset=utf-8",
      MessagePage(Tr("Cannot be read"),
                  FormatText(ShownPath(Tr("The manual's file \u201c%s\u201d cannot be read.")),
                             {ShownPath(path)})));
}

// WebKit follows no redirect from a scheme of the program's own, so the answer carries its Location
// for whoever reads headers and is a page that goes there at once, in the pane or in a frame,
// without a step in the history; the fragment, which WebKit does not pass here, goes along.
void FinishRedirect(WebKitURISchemeRequest* request, const std::string& location) {
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Location", location.c_str());
  const std::string to = ShownPath(location);
  const std::string body =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Moved</title>"
      "<meta http-equiv=\"refresh\" content=\"0; url=" +
      to +
      "\"></head>\n<body>"
      "<p>This folder is at <a id=\"to\" href=\"" +
      to +
      "\">its address with a final slash</a>."
      "</p><script>location.replace(document.getElementById(\"to\").href + location.hash);"
      "</script></body></html>\n";
  FinishWithBytes(request, SOUP_STATUS_MOVED_PERMANENTLY, "text/html; charset=utf-8", body,
                  headers);
}

// The type the shared MIME database gives the file (by its name, and by its first bytes where the
// name leaves it open), with a charset for text that has no way to declare its own: the manual's
// tools write UTF-8. HTML says its own charset, or WebKit finds it, as for a file.
std::string ContentTypeOf(const std::string& file, int fd, goffset size) {
  // The bytes GIO would look at, read from the file already open (never opened again by name).
  std::array<guchar, 4096> head{};
  gsize got = 0;
  while (got < head.size()) {
    const ssize_t n = ::pread(fd, head.data() + got, head.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<gsize>(n);
  }
  gboolean uncertain = FALSE;
  GCharPtr guessed(
      g_content_type_guess(file.c_str(), got > 0 ? head.data() : nullptr, got, &uncertain));
  // As GIO does for an empty file it cannot tell by its name: text, which any editor opens.
  if (size == 0 && uncertain) guessed.reset(g_content_type_from_mime_type("text/plain"));
  GCharPtr mime(guessed ? g_content_type_get_mime_type(guessed.get()) : nullptr);
  std::string type = mime ? mime.get() : "application/octet-stream";
  const bool text = type.starts_with("text/") || type == "application/javascript" ||
                    type == "application/json" || type == "application/x-javascript";
  if (text && type != "text/html") type += "; charset=utf-8";
  return type;
}

void ServeFile(WebKitURISchemeRequest* request, const std::string& file,
               std::string_view manual_path) {
  // Opened without waiting and checked on the descriptor: the name may be a FIFO by now.
  RegularFile opened(file.c_str());
  if (!opened) {
    if (opened.fault() == RegularFile::Fault::Denied) {
      FinishUnreadable(request, manual_path);
    } else {
      FinishNotFound(request, manual_path);
    }
    return;
  }
  const auto size = static_cast<goffset>(opened.info().st_size);
  const std::string content_type = ContentTypeOf(file, opened.fd(), size);
  GObjectPtr<GInputStream> stream(g_unix_input_stream_new(opened.Release(), TRUE));

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Accept-Ranges", "bytes");
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
  int status = SOUP_STATUS_OK;
  goffset length = size;
  GObjectPtr<GInputStream> body(G_INPUT_STREAM(g_object_ref(stream.get())));
  const int fd = g_unix_input_stream_get_fd(G_UNIX_INPUT_STREAM(stream.get()));

  // A range is answered as a web server answers it (byte_range.h): one that can be met with that
  // part (audio and video seek with these), one that starts past the end with 416 and the size.
  SoupMessageHeaders* request_headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* range_header =
      request_headers != nullptr ? soup_message_headers_get_one(request_headers, "Range") : nullptr;
  const ByteRangeAnswer range = AnswerByteRange(range_header != nullptr ? range_header : "",
                                                static_cast<std::uint64_t>(size));
  if (range.kind == ByteRangeAnswer::Kind::Part &&
      ::lseek(fd, static_cast<off_t>(range.first), SEEK_SET) == static_cast<off_t>(range.first)) {
    length = static_cast<goffset>(range.last - range.first + 1);
    status = SOUP_STATUS_PARTIAL_CONTENT;
    soup_message_headers_set_content_range(headers, static_cast<goffset>(range.first),
                                           static_cast<goffset>(range.last), size);
    body.reset(NewBoundedInputStream(G_INPUT_STREAM(stream.get()), length));
  } else if (range.kind == ByteRangeAnswer::Kind::Unsatisfiable) {
    length = 0;
    status = SOUP_STATUS_REQUESTED_RANGE_NOT_SATISFIABLE;
    const GCharPtr whole(g_strdup_printf("bytes */%" G_GINT64_FORMAT, static_cast<gint64>(size)));
    soup_message_headers_replace(headers, "Content-Range", whole.get());
    body.reset(g_memory_input_stream_new());
  }

  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(body.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  AddPagePolicy(request, headers);
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

ViewerPageReply::ViewerPageReply(WebKitURISchemeRequest* request)
    : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}

ViewerPageReply::~ViewerPageReply() {
  if (request_ == nullptr) return;
  const GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "cancelled"));
  webkit_uri_scheme_request_finish_error(request_.get(), error.get());
}

ViewerPageReply& ViewerPageReply::operator=(ViewerPageReply&& other) noexcept {
  if (this != &other) {
    ViewerPageReply dropped(std::move(*this));
    request_ = std::move(other.request_);
  }
  return *this;
}

void ViewerPageReply::Finish(const ViewerPage& page) {
  if (request_ == nullptr) return;
  FinishWithBytes(request_.get(), page.status, page.content_type, page.body);
  request_.reset();
}

void ViewerPageReply::NotFound() {
  if (request_ == nullptr) return;
  const char* path = webkit_uri_scheme_request_get_path(request_.get());
  GCharPtr decoded(g_uri_unescape_string(path != nullptr ? path : "", nullptr));
  std::string_view name = decoded ? std::string_view(decoded.get()) : std::string_view();
  if (name.starts_with('/')) name.remove_prefix(1);
  FinishNotFound(request_.get(), name);
  request_.reset();
}

void ViewerPageReply::Failed(const std::string& reason) {
  if (request_ == nullptr) return;
  FinishWithBytes(request_.get(), SOUP_STATUS_INTERNAL_SERVER_ERROR, "text/html; charset=utf-8",
                  MessagePage(Tr("The viewer's page failed"), ShownPath(reason)));
  request_.reset();
}

void ManualOrigin::AddViewerPage(std::string name, ViewerPageSource source) {
  pages_[std::move(name)] = std::move(source);
}

std::string ManualOrigin::ViewerPageUri(std::string_view name) {
  return std::string(kViewerOrigin) + "/" + std::string(name);
}

std::string ManualOrigin::BrowserUri(const std::string& uri) const {
  std::string path;
  if (!PathWithin(root_, FileUriPath(uri), path)) return uri;
  return ManualUriForPath(path);
}

std::string ManualOrigin::FileFor(const std::string& uri) const {
  const ManualFile found = FindManualFile(root_, MapManualUri(uri));
  return found.kind == ManualFile::Kind::File ? found.file : std::string();
}

void ManualOrigin::Serve(WebKitURISchemeRequest* request) const {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const ManualTarget target = MapManualUri(uri != nullptr ? uri : "");
  switch (target.kind) {
    case ManualTarget::Kind::Refused: {
      const char* path = webkit_uri_scheme_request_get_path(request);
      GCharPtr decoded(g_uri_unescape_string(path != nullptr ? path : "", nullptr));
      FinishNotFound(request, decoded ? decoded.get() : "");
      return;
    }
    case ManualTarget::Kind::ViewerPage: {
      ViewerPageReply reply(request);
      const auto page = pages_.find(target.path);
      if (page != pages_.end()) {
        try {
          page->second({target.path, target.query}, reply);
        } catch (const std::exception& e) {
          reply.Failed(e.what());
        } catch (...) {
          reply.Failed("unknown error");
        }
      }
      reply.NotFound();
      return;
    }
    case ManualTarget::Kind::File:
      break;
  }
  const ManualFile found = FindManualFile(root_, target);
  switch (found.kind) {
    case ManualFile::Kind::File:
      ServeFile(request, found.file, target.path);
      return;
    case ManualFile::Kind::Redirect:
      FinishRedirect(request, target.with_slash);
      return;
    case ManualFile::Kind::Unreadable:
      FinishUnreadable(request, target.path);
      return;
    case ManualFile::Kind::NotFound:
      FinishNotFound(request, target.path);
      return;
  }
}

void AttachManualOrigin(WebKitWebContext* context, std::shared_ptr<const Manual> manual) {
  auto* origin = new ManualOrigin(std::move(manual));
  g_object_set_data(G_OBJECT(context), kOriginKey, origin);
  origin->AddViewerPage(
      "not-found", [origin](const ViewerPageRequest& request, ViewerPageReply& reply) {
        reply.Finish(TopicNotFoundPage(request.query, origin->GetManual().StartPage()));
      });
  const std::string scheme(kManualScheme);
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(),
      [](WebKitURISchemeRequest* request, gpointer self) {
        GuardedVoid([&] { static_cast<const ManualOrigin*>(self)->Serve(request); });
      },
      origin, [](gpointer self) { delete static_cast<ManualOrigin*>(self); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // A secure context, like a site served over HTTPS: its pages may fetch, start workers and use
  // what browsers keep for secure contexts, within the origin.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  // No page of another scheme may frame or embed the manual's pages.
  webkit_security_manager_register_uri_scheme_as_display_isolated(security, scheme.c_str());
}

ManualOrigin* ManualOriginOf(WebKitWebContext* context) {
  return static_cast<ManualOrigin*>(g_object_get_data(G_OBJECT(context), kOriginKey));
}
