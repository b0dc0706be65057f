#pragma once

#include <string>

// The absolute path of the running executable, read from /proc/self/exe in full, however long
// it is and whatever bytes it holds; empty when the link cannot be read.
std::string ReadExecutablePath();

// The Help folder beside the running executable (its symbolic links resolved), without a final
// "/": the manual a viewer shows. A path that names no folder when the executable's own cannot be
// read, so that nothing is served then.
std::string HelpFolderBesideExecutable();
