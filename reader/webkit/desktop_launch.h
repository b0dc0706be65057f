// Handing a link to the desktop's default program for it (web addresses, mail, files elsewhere on
// the disk); when there is no such program, or it cannot be started, the reader is told so, with
// the link's address to copy elsewhere. One launch per gesture of the reader (reader_gestures.h):
// a page that asks for more within one click gets nothing more.
#pragma once

#include <webkit2/webkit2.h>

// Starts the program without waiting for it, when the reader's latest gesture has not yet had
// a launch or a save dialog; the message goes above the view's window. False when refused.
bool OpenWithDesktop(WebKitWebView* view, const char* uri);
