// The name screen readers announce the program by: the accessible application's, the root of the
// program's objects on the desktop's accessibility bus.
#pragma once

#include <string>

// After gtk_init. GTK names the application by GLib's program name, which is the application id
// here (it names the windows for the desktop), so the root's name is replaced by `name`, the
// product's as the reader knows it. An empty name leaves GTK's.
void NameAccessibleApplication(const std::string& name);
