// The GTK 3 + WebKitGTK backend of the component layer.
#pragma once

#include <memory>
#include <string>

#include "platform/core/backend.h"

// Who the program is to the desktop. The entry gives it, so it stands where the program starts.
struct GtkBackendOptions {
  // The program's name: the windows' WM_CLASS (so the desktop entry finds them whatever the
  // executable is called) and the prefix of the messages the backend writes.
  std::string programName;
  // The bundle's application id (MV_APP_ID): with a digest of the manual's folder, the name by
  // which later launches with a topic find this viewer on the session bus (single_instance.h).
  std::string applicationId;
};

// Takes the options GTK itself reads (--display, --gtk-module, ...) out of the arguments without
// opening the display, so the program's own options can be read before it is opened.
void TakeToolkitArguments(int* argc, char*** argv);

// Hands a topic to the viewer of the same manual already running for this reader's session, if
// there is one that answers in time; true when it took the topic and this launch may end. Needs
// no display; call before MakeGtkBackend.
bool HandTopicToRunningViewer(const GtkBackendOptions& options, const std::string& topic);

// Initialises GTK with the program's arguments (it takes the ones it knows, such as --display)
// and returns the backend. Call once, before anything else touches the screen.
//
// Every browser the backend makes carries the reader's behaviour in the manual pane, from
// platform/gtk/reader/: where links go and new windows open (reader_policy, link_route), the
// reader's keys and buttons (reader_commands), printing (page_printer), finding (find_bar), the
// manual's own origin (manual_origin) and its search (search/).
std::unique_ptr<Backend> MakeGtkBackend(int* argc, char*** argv, const GtkBackendOptions& options);
