// Placing a child of a window's surface (a GtkLayout).
#pragma once

#include <gtk/gtk.h>

// Places a child of the surface at once: the core moves the browser while it handles the
// surface's own size-allocate, when a queued resize would wait for a layout pass that never
// comes. Does nothing for a widget whose parent is no layout.
void PlaceOnLayout(GtkWidget* child, const GtkAllocation& allocation);
