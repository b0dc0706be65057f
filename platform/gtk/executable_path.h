#pragma once

#include <string>

// The absolute path of the running executable, read from /proc/self/exe in full, however long
// it is and whatever bytes it holds; empty when the link cannot be read.
std::string ReadExecutablePath();
