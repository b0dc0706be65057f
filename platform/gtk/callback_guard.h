// Shields GTK's and GLib's C frames from C++ exceptions.
//
// Every function the backend hands to GTK as a callback runs its body through Guarded: an
// exception that unwound through a C frame would be undefined behaviour, so it ends here instead.
// The core already catches inside its host calls; this is the last line behind it.
#pragma once

#include <glib.h>

#include <exception>
#include <utility>

#include "platform/core/escape_controls.h"
#include "platform/gtk/program_name.h"

template <typename Result, typename Body>
Result Guarded(Result fallback, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& e) {
    g_warning("%s: exception in a GTK callback: %s", ProgramName(),
              EscapeControls(e.what()).c_str());
  } catch (...) {
    g_warning("%s: unknown exception in a GTK callback", ProgramName());
  }
  return fallback;
}

template <typename Body>
void GuardedVoid(Body&& body) noexcept {
  Guarded(0, [&] {
    std::forward<Body>(body)();
    return 0;
  });
}
