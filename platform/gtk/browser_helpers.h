// Ends the browser's helper processes together with the program.
//
// WebKit runs each page in a web process inside bubblewrap (which it starts without
// --die-with-parent), with a network process beside it. Left to themselves they end only once
// they notice on their connections that the program is gone, which takes from a few milliseconds
// to tens of seconds; a page stuck in an endless script loop keeps its process at 100 % CPU all
// that time. The program's end is theirs too: it kills them and waits until they are gone, so
// that none outlives the program's process.
//
// The sandbox's D-Bus proxy (xdg-dbus-proxy, in a bubblewrap of its own) is not killed: it ends
// by itself when its lifeline, a pipe whose other end the program holds, closes, and removes its
// sockets from the runtime folder on the way (killed, it would leave them there). The program
// closes its end and waits for it too, so that the folders it made can go before it exits.
#pragma once

#include <chrono>

// Kills WebKit's processes below this one (web, network and GPU processes, with the bubblewrap
// sandboxes around them), reached only through such processes (so never a program a link was
// handed to, nor anything it started), closes the D-Bus proxy's lifeline, and waits up to
// `patience` for all of them to end. Call when the
// last web context is gone, or when the program must end at once.
void EndBrowserHelpers(std::chrono::milliseconds patience);
