// The widths of the frame an X11 window manager puts around a top-level window.
#pragma once

#include <gdk/gdk.h>

#include "platform/core/backend.h"

// Read from the window's _NET_FRAME_EXTENTS. A window that is not mapped yet has no frame, so
// the window manager is asked for the widths it will use (_NET_REQUEST_FRAME_EXTENTS) and given a
// short while to answer. All zero without a window manager, off X11, or for a null window.
TFrameExtents QueryFrameExtents(GdkWindow* window);
