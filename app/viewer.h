// The program from start to end on a given backend: the real one on the desktop, the recording one
// in tests.
#pragma once

#include <string>
#include <vector>

#include "platform/core/backend.h"

// Brings the application up, creates and shows the main window, runs the loop, and cleans up.
// Returns the process exit code.
int RunViewer(Backend& backend, std::vector<std::string> args);
