#include "reader/webkit/page_printer.h"

#include "platform/gtk/callback_guard.h"

namespace {

constexpr char kOperationKey[] = "manual-viewer-print-operation";

// What WebKit lays out itself when it prints; the dialog shows the settings for them.
constexpr auto kPageCapabilities = static_cast<GtkPrintCapabilities>(
    GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
    GTK_PRINT_CAPABILITY_REVERSE | GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_NUMBER_UP |
    GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT);

// The reference the print job holds (taken in Print): a hand-over to the job, which no owner in
// a scope can hold, since the job outlives the dialog and ends when WebKit says so.
void ReleaseWhenFinished(WebKitPrintOperation* operation, gpointer) { g_object_unref(operation); }

// A reference of its own to what the dialog keeps (the dialog's may go with it).
template <typename T>
GObjectPtr<T> Kept(T* object) {
  return GObjectPtr<T>(object != nullptr ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

}  // namespace

PagePrinter::~PagePrinter() {
  if (dialog_ != nullptr) gtk_widget_destroy(dialog_);
}

void PagePrinter::Show(WebKitPrintOperation* operation, GtkWindow* parent) {
  if (dialog_ != nullptr) {
    gtk_window_present(GTK_WINDOW(dialog_));
    return;
  }
  GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, parent);
  GtkPrintUnixDialog* print_dialog = GTK_PRINT_UNIX_DIALOG(dialog);
  gtk_print_unix_dialog_set_manual_capabilities(print_dialog, kPageCapabilities);
  gtk_print_unix_dialog_set_embed_page_setup(print_dialog, TRUE);
  if (settings_) gtk_print_unix_dialog_set_settings(print_dialog, settings_.get());
  if (page_setup_) gtk_print_unix_dialog_set_page_setup(print_dialog, page_setup_.get());
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);

  g_object_set_data_full(G_OBJECT(dialog), kOperationKey, g_object_ref(operation), g_object_unref);
  g_signal_connect(dialog, "response", G_CALLBACK(&PagePrinter::OnResponse), this);
  dialog_ = dialog;
  g_signal_connect(dialog, "destroy", G_CALLBACK(gtk_widget_destroyed), &dialog_);
  gtk_window_present(GTK_WINDOW(dialog));
}

void PagePrinter::OnResponse(GtkDialog* dialog, gint response, gpointer self) {
  GuardedVoid([&] {
    if (response == GTK_RESPONSE_OK)
      static_cast<PagePrinter*>(self)->Print(GTK_PRINT_UNIX_DIALOG(dialog));
  });
  // Cancel, Escape and the close box end up here too.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void PagePrinter::Print(GtkPrintUnixDialog* dialog) {
  settings_.reset(gtk_print_unix_dialog_get_settings(dialog));  // a new reference
  page_setup_ = Kept(gtk_print_unix_dialog_get_page_setup(dialog));

  auto* operation =
      static_cast<WebKitPrintOperation*>(g_object_get_data(G_OBJECT(dialog), kOperationKey));
  webkit_print_operation_set_print_settings(operation, settings_.get());
  if (page_setup_) webkit_print_operation_set_page_setup(operation, page_setup_.get());
  // The job runs on after the dialog has gone; the operation lives until it is done.
  g_object_ref(operation);
  g_signal_connect(operation, "finished", G_CALLBACK(ReleaseWhenFinished), nullptr);
  webkit_print_operation_print(operation);
}
