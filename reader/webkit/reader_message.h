// A short message to the reader about something the pane could not do (a link no program opens,
// a download that could not be saved), in the program's message box, without holding anything up.
#pragma once

#include <gtk/gtk.h>

#include <string>

// Shown above `over`'s window, captioned with its title; it frees itself once dismissed. An
// `address` (a link's) is shown below the text, where the reader can select and copy it.
void ShowReaderMessage(GtkWidget* over, const std::string& text, const std::string& address = {});
