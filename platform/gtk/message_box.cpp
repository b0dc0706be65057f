#include "platform/gtk/message_box.h"

#include <gdk/gdkkeysyms.h>

#include <utility>

#include "platform/gtk/callback_guard.h"
#include "platform/gtk/frame_extents.h"

namespace {

const char* IconName(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtError:
      return "dialog-error";
    case TMsgDlgType::mtInformation:
      return "dialog-information";
    case TMsgDlgType::mtWarning:
      return "dialog-warning";
    case TMsgDlgType::mtNone:
      break;
  }
  return nullptr;
}

// The same layout the system box puts on the clipboard, with this platform's line ends.
std::string ClipboardText(const std::string& caption, const std::string& text) {
  const std::string rule = "---------------------------\n";
  return rule + caption + "\n" + rule + text + "\n" + rule + "OK   \n" + rule;
}

// The program's active window, if one is up: the box stays above it while it waits.
GtkWindow* ActiveWindow() {
  GtkWindow* active = nullptr;
  const GListPtr toplevels(gtk_window_list_toplevels());
  for (GList* item = toplevels.get(); item != nullptr; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (gtk_widget_get_mapped(GTK_WIDGET(window)) && gtk_window_is_active(window)) active = window;
  }
  return active;
}

}  // namespace

std::string TextWithLineBreaks(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      result += text[i];
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      result += '\n';
    }
  }
  return result;
}

MessageBoxWindow::MessageBoxWindow(const TMessageBoxRequest& request,
                                   const std::string& selectable) {
  const std::string text = TextWithLineBreaks(request.Text);
  clipboard_text_ =
      ClipboardText(request.Caption, selectable.empty() ? text : text + "\n\n" + selectable);

  window_.reset(GTK_WIDGET(g_object_ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL))));
  GtkWindow* window = GTK_WINDOW(window_.get());
  gtk_window_set_title(window, request.Caption.c_str());
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  // A plain GtkWindow shows itself to screen readers as a frame; this one is a dialog.
  atk_object_set_role(gtk_widget_get_accessible(window_.get()), ATK_ROLE_DIALOG);
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (GtkWindow* owner = ActiveWindow()) gtk_window_set_transient_for(window, owner);

  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 18);
  gtk_container_set_border_width(GTK_CONTAINER(content), 16);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
  if (const char* icon = IconName(request.Icon)) {
    GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  }
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 72);
  if (selectable.empty()) {
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
  } else {
    GtkWidget* lines = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_box_pack_start(GTK_BOX(lines), label, FALSE, FALSE, 0);
    selectable_ = gtk_label_new(selectable.c_str());
    gtk_label_set_xalign(GTK_LABEL(selectable_), 0.0f);
    gtk_label_set_line_wrap(GTK_LABEL(selectable_), TRUE);
    // An address has no blanks to break at.
    gtk_label_set_line_wrap_mode(GTK_LABEL(selectable_), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(selectable_), 72);
    gtk_label_set_selectable(GTK_LABEL(selectable_), TRUE);
    gtk_box_pack_start(GTK_BOX(lines), selectable_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), lines, TRUE, TRUE, 0);
  }
  gtk_box_pack_start(GTK_BOX(content), row, TRUE, TRUE, 0);

  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  GtkWidget* ok = gtk_button_new_with_label("OK");
  gtk_container_add(GTK_CONTAINER(buttons), ok);
  gtk_box_pack_start(GTK_BOX(content), buttons, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window_.get()), content);

  // The button is the default and holds the focus, so Return presses it.
  gtk_widget_set_can_default(ok, TRUE);
  gtk_window_set_default(window, ok);
  gtk_window_set_focus(window, ok);

  g_signal_connect(ok, "clicked", G_CALLBACK(&MessageBoxWindow::OnOkClicked), this);
  g_signal_connect(window_.get(), "delete-event", G_CALLBACK(&MessageBoxWindow::OnDeleteEvent),
                   this);
  g_signal_connect(window_.get(), "key-press-event", G_CALLBACK(&MessageBoxWindow::OnKeyPress),
                   this);
}

MessageBoxWindow::~MessageBoxWindow() {
  g_signal_handlers_disconnect_by_data(window_.get(), this);
  gtk_widget_destroy(window_.get());
}

void MessageBoxWindow::Run() {
  if (dismissed_) return;
  PlaceCentred();
  gtk_widget_show_all(window_.get());
  gtk_window_present(GTK_WINDOW(window_.get()));
  loop_.reset(g_main_loop_new(nullptr, FALSE));
  g_main_loop_run(loop_.get());
  gtk_widget_hide(window_.get());
}

void MessageBoxWindow::Show(std::function<void()> dismissed) {
  on_dismissed_ = std::move(dismissed);
  PlaceCentred();
  gtk_widget_show_all(window_.get());
  gtk_window_present(GTK_WINDOW(window_.get()));
}

void MessageBoxWindow::PlaceCentred() {
  // GTK's own centring leaves the window manager's frame out, which puts a titled box visibly
  // below the middle; the frame widths are asked for before the box is mapped.
  gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(window_.get())));
  gtk_widget_realize(window_.get());
  GtkRequisition size;
  gtk_widget_get_preferred_size(window_.get(), nullptr, &size);
  const TFrameExtents frame = WindowFrameExtents(window_.get());
  GdkDisplay* display = gtk_widget_get_display(window_.get());
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return;  // GTK's centring stays in force.
  GdkRectangle screen;
  gdk_monitor_get_geometry(monitor, &screen);
  const int outer_width = size.width + frame.Left + frame.Right;
  const int outer_height = size.height + frame.Top + frame.Bottom;
  gtk_window_set_position(GTK_WINDOW(window_.get()), GTK_WIN_POS_NONE);
  gtk_window_move(GTK_WINDOW(window_.get()), screen.x + (screen.width - outer_width) / 2,
                  screen.y + (screen.height - outer_height) / 2);
}

void MessageBoxWindow::Dismiss() {
  dismissed_ = true;
  if (loop_ != nullptr) g_main_loop_quit(loop_.get());
  if (on_dismissed_) {
    gtk_widget_hide(window_.get());
    std::exchange(on_dismissed_, nullptr)();
  }
}

void MessageBoxWindow::OnOkClicked(GtkButton*, gpointer self) {
  GuardedVoid([&] { static_cast<MessageBoxWindow*>(self)->Dismiss(); });
}

gboolean MessageBoxWindow::OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  GuardedVoid([&] { static_cast<MessageBoxWindow*>(self)->Dismiss(); });
  return TRUE;  // The box is destroyed by its owner once Run has returned.
}

gboolean MessageBoxWindow::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  return Guarded<gboolean>(FALSE, [&]() -> gboolean {
    auto* box = static_cast<MessageBoxWindow*>(self);
    // Return presses the OK button, taken here by its key value rather than left to GTK's key
    // bindings: on Wayland those never acted on a Return typed on a keyboard that brought its own
    // keymap (a virtual or a newly plugged one), while the key value was right.
    if (event->keyval == GDK_KEY_Escape || event->keyval == GDK_KEY_Return ||
        event->keyval == GDK_KEY_KP_Enter || event->keyval == GDK_KEY_ISO_Enter) {
      box->Dismiss();
      return TRUE;
    }
    const bool ctrl = (event->state & gtk_accelerator_get_default_mod_mask()) == GDK_CONTROL_MASK;
    const bool copy = ctrl && (event->keyval == GDK_KEY_c || event->keyval == GDK_KEY_C ||
                               event->keyval == GDK_KEY_Insert);
    // With part of the selectable line selected, Ctrl+C copies that, as a label does.
    if (copy && box->selectable_ != nullptr && gtk_widget_has_focus(box->selectable_) &&
        gtk_label_get_selection_bounds(GTK_LABEL(box->selectable_), nullptr, nullptr)) {
      return FALSE;
    }
    if (copy) {
      gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
                             box->clipboard_text_.c_str(), -1);
      return TRUE;
    }
    return FALSE;
  });
}
