// Audio and video of the manual. WebKitGTK's media player hands a media element's URL to
// GStreamer, which has sources for file, data, blob and web addresses only, never for the
// manual's own scheme; so a script in a world of its own fetches each media file of the manual
// through the origin, as any page of it may, and gives the element the file's contents as a blob:
// URL of the same origin, which GStreamer plays and seeks. Nothing outside the Help folder becomes
// readable: the script fetches only URLs of the manual's origin.
#pragma once

#include <webkit2/webkit2.h>

// For the rest of the view's life.
void AttachManualMedia(WebKitWebView* view);
