// The reader's browser behaviour in the manual pane, on top of WebKit's own: pages asked for in a
// new window open in the pane, other schemes go to the desktop, and while the page holds the
// keyboard focus the history, zoom and print shortcuts work. Every other key, Escape included,
// still goes to the page; the context menu stays WebKit's.
#pragma once

#include <webkit2/webkit2.h>

// Connects the behaviour to the view for the rest of its life.
void AttachReaderPolicy(WebKitWebView* view);
