#include "reader/webkit/reader_message.h"

#include "platform/gtk/message_box.h"

void ShowReaderMessage(GtkWidget* over, const std::string& text, const std::string& address) {
  GtkWidget* toplevel = over != nullptr ? gtk_widget_get_toplevel(over) : nullptr;
  const char* title = toplevel != nullptr && GTK_IS_WINDOW(toplevel)
                          ? gtk_window_get_title(GTK_WINDOW(toplevel))
                          : nullptr;
  auto* box =
      new MessageBoxWindow({title != nullptr ? title : "", text, TMsgDlgType::mtWarning}, address);
  // Deleted from the loop's next turn: the box's own signal handler is still running when it is
  // dismissed.
  box->Show([box] {
    g_idle_add(
        [](gpointer data) -> gboolean {
          delete static_cast<MessageBoxWindow*>(data);
          return G_SOURCE_REMOVE;
        },
        box);
  });
}
