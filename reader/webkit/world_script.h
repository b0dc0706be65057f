// A script of the reader's own, run in every frame of every page from the document's start, in the
// reader's script world, where the page's scripts can neither see nor replace it.
#pragma once

#include <webkit2/webkit2.h>

// One world for all of the reader's scripts: WebKit makes a world's global object for every page
// and frame that runs a script in it, and each world more cost about half a millisecond a page
// (bench/README.md, "The viewer's own cost per page"). Each script keeps to its own closure.
inline constexpr char kReaderWorld[] = "manual-viewer-reader";

void AddWorldScript(WebKitWebView* view, const char* source);

// The reader's side of a script's messages (window.webkit.messageHandlers.HANDLER in the reader's
// world): `received` is connected to the view's content manager for as long as the view lives,
// with the view as its data.
using WorldMessageHandler = void (*)(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);
void ListenToWorldScript(WebKitWebView* view, const char* handler, WorldMessageHandler received);
