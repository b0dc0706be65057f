// The pane's context menu: WebKit's own, without what the viewer never does (new windows, the
// element inspector), and with its opening and saving entries going the pane's ways: "Open Link"
// as a followed link goes (link_route.h), the download and save entries through the save dialog
// (downloads.h). Choosing an entry is a gesture of the reader (reader_gestures.h).
#pragma once

#include <webkit2/webkit2.h>

// For the rest of the view's life.
void AttachContextMenu(WebKitWebView* view);
