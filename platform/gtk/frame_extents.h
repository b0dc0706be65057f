// The widths of the frame around a top-level window: the title bar GTK draws itself where it
// decorates the window (GNOME's Wayland session, say), or the frame of an X11 window manager.
#pragma once

#include <gtk/gtk.h>

#include "platform/core/backend.h"

// The frame around a realized top-level window. A Wayland compositor that draws the frame
// itself tells its programs nothing of it: all zero there.
TFrameExtents WindowFrameExtents(GtkWidget* window);

// The title bar GTK puts above the client area of a window it decorates itself. All zero for a
// window it does not decorate.
TFrameExtents ClientSideFrameExtents(GtkWidget* window);

// Read from the window's _NET_FRAME_EXTENTS. A window that is not mapped yet has no frame, so
// the window manager is asked for the widths it will use (_NET_REQUEST_FRAME_EXTENTS) and given a
// short while to answer. All zero without a window manager, off X11, or for a null window.
TFrameExtents QueryFrameExtents(GdkWindow* window);
