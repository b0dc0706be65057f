// A script of the reader's own, run in every frame of every page from the document's start, in a
// script world of its own so that the page's scripts can neither see nor replace it.
#pragma once

#include <webkit2/webkit2.h>

void AddWorldScript(WebKitWebView* view, const char* source, const char* world);
