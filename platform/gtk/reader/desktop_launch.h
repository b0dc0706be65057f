// Handing a link to the desktop's default program for it (web addresses, mail, files elsewhere on
// the disk); when there is no such program, or it cannot be started, the reader is told so.
#pragma once

#include <gtk/gtk.h>

// Starts the program without waiting for it; `over` is the widget whose window a message goes
// above, `timestamp` the event's time of the reader's click or key.
void OpenWithDesktop(GtkWidget* over, const char* uri, guint32 timestamp);
