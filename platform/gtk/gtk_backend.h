// The GTK 3 + WebKitGTK backend of the component layer.
#pragma once

#include <memory>

#include "platform/core/backend.h"

// Initialises GTK with the program's arguments (it takes the ones it knows, such as --display)
// and returns the backend. Call once, before anything else touches the screen.
std::unique_ptr<Backend> MakeGtkBackend(int* argc, char*** argv);
