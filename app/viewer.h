// The program from start to end on a given backend: the real one on the desktop, the recording one
// in tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"
#include "reader/manual.h"
#include "window/startup.h"

// Brings the application up, creates and shows the main window, runs the loop, and cleans up.
// Returns the process exit code. `launch` is what the entry read from `args`' command line;
// `manual` the manual whose start page the window shows. A caption, when given, stands in for
// "User's Manual" as the window's caption and the application title.
int RunViewer(Backend& backend, std::vector<std::string> args, const Launch& launch,
              const Manual& manual, std::string_view caption = {});
