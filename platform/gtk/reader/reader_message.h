// A short message to the reader about something the pane could not do (a link no program opens,
// a download that could not be saved), in the program's message box, without holding anything up.
#pragma once

#include <gtk/gtk.h>

#include <string>

// Shown above `over`'s window, captioned with its title; it frees itself once dismissed.
void ShowReaderMessage(GtkWidget* over, const std::string& text);
