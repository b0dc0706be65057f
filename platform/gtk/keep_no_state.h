// What the program does so that the libraries under it keep no state on the reader's disk.
//
// Website data is handled by the browser profile (an ephemeral data manager). Two things below
// WebKit write files of their own:
// - Mesa's shader cache: GDK's GLX set-up and WebKit's EGL display bring up Mesa's renderer even
//   though nothing is drawn through GL, and that alone writes an index of over a megabyte into
//   XDG_CACHE_HOME/mesa_shader_cache, which stays there.
// - WebKit's sandbox launcher notes each sandboxed process it starts for the desktop portal, in
//   XDG_RUNTIME_DIR/.flatpak/webkit-<program's pid>-<n>/bwrapinfo.json, and never removes them.
// And some leave folders behind, empty once the program is done with them: the sandbox's
// .flatpak/ and webkitgtk/ (its D-Bus proxy's sockets) and dconf's change flag dconf/user in the
// runtime folder (which GLib puts in the cache folder, ~/.cache, when XDG_RUNTIME_DIR is unset),
// and GTK's file dialogs' ~/.config/gtk-3.0 and ~/.local/share, with an empty list of recent files
// there (GTK writes one even with recent files turned off).
#pragma once

// Turns off the disk caches of the graphics stack for this process and every process it starts.
// Call before gtk_init: the cache is opened when the renderer first comes up.
void TurnOffGraphicsDiskCache();

// Removes the sandbox's notes about this process's web processes. Call once they are no longer
// needed, after the last web context is gone.
void RemoveSandboxInstanceNotes();

// Removes what earlier runs that did not live to their end (killed by SIGKILL, say) left behind:
// each run records its process id and what it found missing at its start, and a run whose
// process has gone gets done for it what it would have done at its end: its sandbox notes go,
// and once no other run is alive, what it made of the folders every run uses. Nothing is removed
// for a run still alive, one whose process id another process has taken since, or one of
// another process id namespace; nothing that is not a run's own. Call before
// NoteStateFoldersBefore.
void RemoveWhatEndedRunsLeft();

// Notes which of the folders the libraries may leave behind exist now, and records them with this
// run's identity for a later run (above). Call before gtk_init, before any library has touched
// them.
void NoteStateFoldersBefore();

// Keeps GTK's file dialogs from remembering: no list of recently used files
// (recently-used.xbel), no settings of theirs written to dconf. Call after gtk_init.
void KeepDialogsFromRemembering();

// Removes this run's record and those of the noted folders (and dconf's flag file) that did not
// exist before, where they are empty: anything left in them is someone else's. Call at the end,
// once the web processes and the dialogs are gone.
void RemoveStateFoldersMadeHere();
