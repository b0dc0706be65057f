// Lets the program live on when another X client destroys one of its windows.
//
// Any client may destroy any window (XDestroyWindow, `xdotool windowclose`). The program hears of
// it through a DestroyNotify event, but requests it sent before handling that event (a frame's
// drawing, a geometry query, cairo's pictures on the window) still name the window, its children
// or its pictures, and come back as BadWindow, BadDrawable or BadPicture errors, which GDK's error
// handler answers with _exit(1) (also while GDK has an error trap pushed, when its own handler
// replaces any other), as are the errors of requests that used what those failed to make (a
// pixmap, a graphics context). Once the connection has brought such a destruction, the program is
// ending through its close and errors are that destruction's fallout: Xlib's per-error-code hooks
// drop them before any handler sees them. Before it, every error still goes to GDK. The main
// window's own answer to the destruction (ending the program) is GtkNativeWindow's.
#pragma once

// Call once after gtk_init. Does nothing on display backends other than X11.
void SurviveWindowsDestroyedElsewhere();
