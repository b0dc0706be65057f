// Links of the manual with a download attribute (<a download>, <a download="name">: Sphinx's
// download role makes them). WebKit turns such a link into a download of its own, which cannot
// load the manual's scheme; so a script in a world of its own watches the reader's clicks on them
// and hands the link, with the name it offers, to the save dialog (downloads.h). Blob and data:
// links stay WebKit's downloads.
#pragma once

#include <webkit2/webkit2.h>

// For the rest of the view's life.
void AttachDownloadLinks(WebKitWebView* view);
