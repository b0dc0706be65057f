// Where a navigation the page asks for goes: the manual pane shows the manual's own pages, the
// desktop's default handlers take every other scheme, so the pane never turns into a web browser.
#pragma once

#include <string_view>

enum class LinkRoute {
  Proceed,     // the pane goes there itself, as the browser would
  OpenInPane,  // a new window was asked for: the pane goes there instead
  Desktop,     // the desktop's default handler for the scheme opens it; the pane stays
  Nowhere,     // dropped: the pane stays and nothing else opens
};

struct LinkRequest {
  std::string_view uri;
  bool new_window = false;    // target="_blank", window.open, "Open Link in New Window"
  bool user_gesture = false;  // the reader clicked or pressed a key for it
};

LinkRoute RouteLink(const LinkRequest& request);
