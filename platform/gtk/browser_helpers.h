// Ends the browser's helper processes together with the program.
//
// WebKit runs each page in a web process inside bubblewrap (which it starts without
// --die-with-parent), with a network process beside it, and the sandbox's D-Bus proxy
// (xdg-dbus-proxy) in a bubblewrap of its own. Left to themselves they end only once they notice
// on their connections that the program is gone, which takes from a few milliseconds to tens of
// seconds; a page stuck in an endless script loop keeps its process at 100 % CPU all that time.
// The program's end is theirs too: it kills every one of them before it exits.
//
// It does not wait for them: a process killed with SIGKILL never runs again, and the rest of its
// end is the kernel's. The proxy would remove its sockets from the runtime folder on a clean end;
// killed, it cannot, so the program removes them, and the folders it made can go at once.
#pragma once

// Kills WebKit's processes below this one (web, network and GPU processes, the bubblewrap
// sandboxes around them and the D-Bus proxy), reached only through such processes (so never a
// program a link was handed to, nor anything it started), all at once, and removes the proxy's
// sockets. Call when the last web context is gone, or when the program must end at once.
void EndBrowserHelpers();
