// The name that begins the program's own messages: the command's, which the reader typed or sees
// in a process list. GLib's program name is the application id instead, since GTK names the
// windows by it for the desktop.
#pragma once

#include <glib.h>

#include <string>
#include <utility>

inline std::string& ProgramNameSlot() {
  static std::string name;
  return name;
}

// Set once, where the backend starts, before any message is written.
inline void SetProgramName(std::string name) { ProgramNameSlot() = std::move(name); }

inline const char* ProgramName() {
  const std::string& name = ProgramNameSlot();
  if (!name.empty()) return name.c_str();
  const char* prgname = g_get_prgname();
  return prgname != nullptr ? prgname : "";
}
