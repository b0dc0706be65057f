// Saving from the manual pane: each file is saved where the reader says, in the desktop's save
// dialog (its file chooser portal where there is one), which proposes a plain name for it
// (save_name.h) in the desktop's Downloads folder, made when it is missing. Only the reader's own
// gesture opens the dialog (reader_gestures.h), and only one is open at a time: a page asking for
// more gets nothing. Replacing a file that is there is asked first, with "Cancel" the default.
// Cancelling saves nothing; a failure to write says so in a message.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

// Asks where to save a copy of `file`, a file of the manual on disk, proposing `offered` (a
// link's download attribute) made into a plain name, else the file's own; then copies it there
// without holding the program up. False when refused (no fresh gesture, a dialog already open).
bool SaveFileAs(WebKitWebView* view, const std::string& file, std::string_view offered = {});

// The same for the file a URL of the manual's origin shows; the reader is told when it shows no
// file.
bool SaveManualUri(WebKitWebView* view, const std::string& uri, std::string_view offered = {});

// Lets WebKit download `uri` (a script's blob, a data: URI) through the same dialog, for a
// gesture the caller has already taken.
void DownloadForGesture(WebKitWebView* view, const std::string& uri);

// Asks the same for the context's own downloads (a script's blob, a data: URI) for the rest of
// its life; once per context, however often it is called. The downloads WebKit starts of the
// manual's own URLs, which it cannot load itself, are saved from the folder instead.
void WatchDownloads(WebKitWebContext* context);
