// Ends the browser's helper processes together with the program.
//
// WebKit runs each page in a web process inside bubblewrap (which it starts without
// --die-with-parent), with a network process and the sandbox's D-Bus proxy beside them. Left to
// themselves they end only once they notice on their connections that the program is gone, which
// takes from a few milliseconds to tens of seconds; a page stuck in an endless script loop keeps
// its process at 100 % CPU all that time. The program's end is theirs too: it kills them and
// waits until they are gone, so that none outlives the program's process.
#pragma once

#include <chrono>

// Kills the processes below this one that are WebKit's (web, network and GPU processes, the
// sandbox's bwrap and xdg-dbus-proxy), reached only through such processes (so never a program
// a link was handed to, nor anything it started), and waits up to `patience` for them to end.
// Call when the last web context is gone.
void EndBrowserHelpers(std::chrono::milliseconds patience);
