// The reader's browser behaviour in the manual pane, on top of WebKit's own: pages asked for in a
// new window open in the pane, other schemes go to the desktop, and while the page holds the
// keyboard focus the history, zoom and print shortcuts work. Every other key, Escape included,
// still goes to the page; the context menu stays WebKit's. The find bar lives here too.
#pragma once

#include <webkit2/webkit2.h>

class FindBar;

// Connects the behaviour to the view for the rest of its life.
void AttachReaderPolicy(WebKitWebView* view);

// A key that reaches the window while the window itself holds the focus, offered to the reader
// before the window's own key handling: the reading keys scroll the page, Tab and F6 move the
// focus into it, Escape closes an open find bar, and the reader's shortcuts work as in the page.
// `view` is the window's view; true when the reader took the key.
bool ReaderTakesWindowKey(WebKitWebView* view, const GdkEventKey& event);

// Places the manual pane: the page, with the find bar below it while that is open.
void PlaceReaderPane(WebKitWebView* view, const GtkAllocation& pane);

// The view's find bar, or null for a view without the reader's behaviour.
FindBar* ReaderFindBar(WebKitWebView* view);
