// Lets the program live on when another X client destroys one of its windows.
//
// Any client may destroy any window (XDestroyWindow, `xdotool windowclose`). The program hears of
// it through a DestroyNotify event, but requests it sent before handling that event (a frame's
// drawing, a geometry query) still name the window and come back as BadWindow or BadDrawable
// errors, which GDK's error handler answers with _exit(1). Those errors are the destruction
// itself arriving out of order: they are dropped, and every other error still goes to GDK.
// The main window's own answer to the destruction (ending the program) is GtkNativeWindow's.
#pragma once

// Call once after gtk_init. Does nothing on display backends other than X11.
void SurviveWindowsDestroyedElsewhere();
