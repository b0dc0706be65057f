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
  // the desktop entry of that name whatever the executable is called. Empty: the program's name.
  std::string applicationId = {};
  // What the program adds to its browsers (platform/gtk/reader's shell for the viewer); none
  // gives plain web views.
  std::shared_ptr<BrowserShell> browserShell;
};

// Initialises GTK with the program's arguments (it takes the ones it knows, such as --display)
// and returns the backend. Call once, before anything else touches the screen.
//
// Every browser the backend makes is handed to the options' browser shell, which is the one way
// the program's own behaviour reaches the browsers.
std::unique_ptr<Backend> MakeGtkBackend(int* argc, char*** argv, const GtkBackendOptions& options);
