// What a page of the manual may reach on the network: the Content-Security-Policy every response
// of the manual's origin carries, and the web view's default one. A help viewer shows the manual
// installed beside it, so by default a page reaches nothing outside it: no web server, no
// loopback service, by any scheme or API (subresources, fetch, XHR, beacons, WebSocket,
// EventSource, workers), and so nothing it reads (the find bar's text among it) can leave.
#pragma once

#include <string>

enum class PageNetwork {
  // Only the manual's own origin, and blob: and data: URLs made from it.
  kNone,
  // Also https and wss anywhere, and http and ws on localhost and 127.0.0.1 (which the web's
  // mixed-content rules count as secure). Never plain http or ws elsewhere, for anything.
  kSecureAndLoopback,
};

std::string PageContentSecurityPolicy(PageNetwork network);
