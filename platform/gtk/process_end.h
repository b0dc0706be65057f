// The end of the program's process once its loop has quit.
//
// Nothing the program holds outlives its process: its windows and the browser are the X server's
// or the compositor's to forget once the connection closes, its memory is the kernel's, and it
// keeps no state to write (website data is ephemeral, dialogs remember nothing). Destroying the
// windows, the browser and the form one by one before the exit only takes time (about 2 ms of
// the 3 ms to 6 ms the quit took over a plain WebKitGTK program's; bench/README.md, "The quit"),
// so the quit does only what does outlive it, as the end at a display's loss does: it takes the
// windows off the screen, ends the browser's helper processes, removes what they and the
// libraries left in the runtime and home folders, and exits.
#pragma once

// Takes the windows off the screen, flushes the standard streams, ends the browser's helpers,
// removes the sandbox's notes and the folders made here, and exits with `code` without running
// destructors or exit handlers.
[[noreturn]] void EndProcessWithoutTeardown(int code);

// Whether the quit ends the process that way. Not in builds with AddressSanitizer: its leak
// check runs at the exit, and only a full tear-down lets it tell a leak from what is still held.
constexpr bool kEndWithoutTeardown =
#if defined(__SANITIZE_ADDRESS__)
    false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    false;
#else
    true;
#endif
#else
    true;
#endif
