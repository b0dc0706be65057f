// How a window comes to the front when the reader asked for it in another program (a product's F1
// key, a launcher): with the proof of that request the desktop's focus-stealing prevention asks
// for. On X11 that is the launch's startup-notification id, whose time tells the window manager
// when the reader asked; on Wayland an xdg-activation token, which the compositor handed the
// launching program for the reader's key or click, and which the window presents to be raised
// and focused. A request without either still shows the window's new content and asks for the
// reader's attention (urgency), never taking the focus past the desktop's policy.
#pragma once

#include <string>

typedef struct _GtkWindow GtkWindow;  // NOLINT(bugprone-reserved-identifier): GTK's own tag

// The proof of one request to come to the front; either or both may be empty.
struct ActivationRequest {
  std::string startup_id;  // X11's startup-notification id ("..._TIME<server time>")
  std::string token;       // Wayland's xdg-activation token
};

// The activation token in this process's environment: XDG_ACTIVATION_TOKEN, else
// DESKTOP_STARTUP_ID, where GTK 3's launch contexts put the Wayland token (GLib before 2.76 sets
// no XDG_ACTIVATION_TOKEN). Empty for none.
std::string ActivationTokenOfEnvironment();

// Before gtk_init: keeps this launch's token for the first window shown. After gtk_init: drops
// the variables from the environment, so that the browser's processes and the programs the viewer
// starts never present a token that was this launch's (GTK drops DESKTOP_STARTUP_ID on X11 itself).
void TakeLaunchActivation();
void ForgetLaunchActivationVariables();

// The window's first showing: on Wayland, once the compositor shows the window, it presents the
// launch's token, so that the compositor raises and focuses it as the launch the reader asked for.
// X11 needs nothing here: GTK gives the first window the startup id's time itself.
void ActivateOnFirstShowing(GtkWindow* window);

// Brings the shown `window` to the front for `request` (see above).
void ActivateForRequest(GtkWindow* window, const ActivationRequest& request);

// The X server time in a startup-notification id; 0 (GDK_CURRENT_TIME) without one.
unsigned int TimeOfStartupId(const std::string& id);
