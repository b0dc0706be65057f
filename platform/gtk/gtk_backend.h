// The GTK 3 + WebKitGTK backend of the component layer.
#pragma once

#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/gtk/browser_shell.h"

// Who the program is to the desktop. The entry gives it, so it stands where the program starts.
struct GtkBackendOptions {
  // The program's name: the prefix of the messages the program writes.
  std::string programName;
  // The application id: the windows' WM_CLASS and Wayland app id, so the desktop matches them to
  // the desktop entry of that name whatever the executable is called (empty: the program's name).
  // The program may build further names on it (the viewer's name on the session bus).
  std::string applicationId = {};
  // The product's name, as the reader knows it: the name screen readers announce the program by
  // (the accessible application's) and GLib's application name (empty: the program's name).
  std::string productName = {};
  // What the program adds to its browsers (the reader's shell in reader/webkit/ for the viewer);
  // none gives plain web views.
  std::shared_ptr<BrowserShell> browserShell;
};

// Takes the options GTK itself reads (--display, --gtk-module, ...) out of the arguments without
// opening the display, so the program's own options can be read before it is opened.
void TakeToolkitArguments(int* argc, char*** argv);

// What a start does before anything of it asks for the session bus (MakeGtkBackend does it too):
// the program's names, and no bus autolaunched where the session has none. Needs no display.
void PrepareForSessionBus(const GtkBackendOptions& options);

// Initialises GTK with the program's arguments (it takes the ones it knows, such as --display)
// and returns the backend. Call once, before anything else touches the screen.
//
// Every browser the backend makes is handed to the options' browser shell, which is the one way
// the program's own behaviour reaches the browsers.
std::unique_ptr<Backend> MakeGtkBackend(int* argc, char*** argv, const GtkBackendOptions& options);
