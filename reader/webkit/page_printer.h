// Printing a page through the desktop's print dialog.
#pragma once

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include "platform/core/glib_ptr.h"

// Shows the print dialog without a loop of its own: webkit_print_operation_run_dialog would run
// one inside the key handler that asked for it, and the program's quit request (a signal, the
// session's end) would then wait until the reader closed the dialog. Here the dialog answers
// through its response, and what the reader chose is printed then and kept for the next time.
class PagePrinter {
 public:
  PagePrinter() = default;
  PagePrinter(const PagePrinter&) = delete;
  PagePrinter& operator=(const PagePrinter&) = delete;
  // An open dialog goes with its printer, so its answer never reaches a printer that is gone.
  ~PagePrinter();

  // Opens the dialog for the operation, transient for and modal to `parent` (which may be
  // null); while one is open, another request only raises it.
  void Show(WebKitPrintOperation* operation, GtkWindow* parent);

 private:
  static void OnResponse(GtkDialog* dialog, gint response, gpointer self);
  void Print(GtkPrintUnixDialog* dialog);

  GtkWidget* dialog_ = nullptr;  // GTK's; cleared when it is destroyed
  GObjectPtr<GtkPrintSettings> settings_;
  GObjectPtr<GtkPageSetup> page_setup_;
};
