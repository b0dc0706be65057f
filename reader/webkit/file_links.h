// Links from the manual to files elsewhere on the disk. WebKit lets no page of the manual's origin
// show a file: URL, and drops a link to one inside the page's own process, before the pane's link
// policy ever hears of it; so a script in a world of its own, which the page's scripts cannot
// reach, watches the reader's own clicks on such links and hands them to the desktop's default
// program, as web links go. Frames and pictures of file: URLs stay empty, as WebKit keeps them.
#pragma once

#include <webkit2/webkit2.h>

// For the rest of the view's life.
void AttachFileLinks(WebKitWebView* view);
