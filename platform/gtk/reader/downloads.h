// Saving from the manual pane: each file is saved where the reader says, in the desktop's save
// dialog (its file chooser portal where there is one), which proposes the file's name in the
// reader's Downloads folder. Cancelling saves nothing; a failure to write says so in a message.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

// Asks where to save a copy of a file of the manual (`file`, a path on disk), then copies it
// there without holding the program up.
void SaveFileAs(WebKitWebView* view, const std::string& file);

// Asks the same for the context's own downloads (a script's blob, a data: URI) for the rest of
// its life; once per context, however often it is called.
void WatchDownloads(WebKitWebContext* context);
