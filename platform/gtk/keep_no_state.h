// What the program does so that the libraries under it keep no state on the reader's disk.
//
// Website data is handled by the browser profile (an ephemeral data manager). Two things below
// WebKit write files of their own:
// - Mesa's shader cache: GDK's GLX set-up and WebKit's EGL display bring up Mesa's renderer even
//   though nothing is drawn through GL, and that alone writes an index of over a megabyte into
//   XDG_CACHE_HOME/mesa_shader_cache, which stays there.
// - WebKit's sandbox launcher notes each sandboxed process it starts for the desktop portal, in
//   XDG_RUNTIME_DIR/.flatpak/webkit-<program's pid>-<n>/bwrapinfo.json, and never removes them.
#pragma once

// Turns off the disk caches of the graphics stack for this process and every process it starts.
// Call before gtk_init: the cache is opened when the renderer first comes up.
void TurnOffGraphicsDiskCache();

// Removes the sandbox's notes about this process's web processes. Call once they are no longer
// needed, after the last web context is gone.
void RemoveSandboxInstanceNotes();
