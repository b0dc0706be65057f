// The modal message box the core asks for: a caption, a text and one OK button.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/glib_ptr.h"

// The box's text with every carriage return (alone or before a line feed) shown as a line break.
std::string TextWithLineBreaks(const std::string& text);

// A toplevel dialog window with the caption as its title, the text, the icon of the request's
// kind (none for mtNone) and a single "OK" button. Return, Escape and the close box all dismiss
// it. It is centred on the screen and needs no parent, so it can come up before any other window
// exists. Ctrl+C copies caption and text to the clipboard.
// A `selectable` line (an address the reader may want elsewhere) goes below the text, where the
// reader can select it (Tab, or the mouse) and copy just that.
class MessageBoxWindow {
 public:
  explicit MessageBoxWindow(const TMessageBoxRequest& request, const std::string& selectable = {});
  MessageBoxWindow(const MessageBoxWindow&) = delete;
  MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;
  ~MessageBoxWindow();

  // Shows the box and runs a nested main loop until it is dismissed; returns at once if
  // Dismiss came first.
  void Run();
  // Shows the box and returns at once; `dismissed` runs when the reader dismisses it (the box may
  // be deleted then, from a later turn of the loop). For messages that must not hold the program
  // up, since a nested loop would keep it from ending.
  void Show(std::function<void()> dismissed);
  void Dismiss();

 private:
  void PlaceCentred();

  static void OnOkClicked(GtkButton* button, gpointer self);
  static gboolean OnDeleteEvent(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self);

  GObjectPtr<GtkWidget> window_;  // our own reference
  GtkWidget* selectable_ = nullptr;
  GMainLoopPtr loop_;
  bool dismissed_ = false;
  std::function<void()> on_dismissed_;
  std::string clipboard_text_;
};
