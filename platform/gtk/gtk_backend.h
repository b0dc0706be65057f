// The GTK 3 + WebKitGTK backend of the component layer.
#pragma once

#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/gtk/reader/page_network.h"

// Who the program is to the desktop. The entry gives it, so it stands where the program starts.
struct GtkBackendOptions {
  // The program's name: the windows' WM_CLASS (so the desktop entry finds them whatever the
  // executable is called) and the prefix of the messages the backend writes.
  std::string programName;
  // What the manual's pages may reach on the network (page_network.h): nothing, unless the
  // program is built to let them load secure and loopback resources.
  PageNetwork pageNetwork = PageNetwork::kNone;
};

// Initialises GTK with the program's arguments (it takes the ones it knows, such as --display)
// and returns the backend. Call once, before anything else touches the screen.
//
// Every browser the backend makes carries the reader's behaviour in the manual pane, from
// platform/gtk/reader/: where links go and new windows open (reader_policy, link_route), the
// reader's keys and buttons (reader_commands), printing (page_printer), finding (find_bar), the
// manual's own origin (manual_origin) and its search (search/).
std::unique_ptr<Backend> MakeGtkBackend(int* argc, char*** argv, const GtkBackendOptions& options);
