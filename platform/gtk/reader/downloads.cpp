#include "platform/gtk/reader/downloads.h"

#include <functional>
#include <utility>

#include "platform/core/translate.h"
#include "platform/gtk/callback_guard.h"
#include "platform/gtk/reader/reader_message.h"

namespace {

constexpr char kWatchedKey[] = "manual-viewer-downloads-watched";

// The chosen file's path, or empty when the reader cancelled.
using Chosen = std::function<void(const std::string& path)>;

// The folder the dialog opens in: the reader's Downloads folder, or home without one.
const char* ProposedFolder() {
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return downloads != nullptr && g_file_test(downloads, G_FILE_TEST_IS_DIR) ? downloads
                                                                            : g_get_home_dir();
}

GtkWindow* WindowOf(WebKitWebView* view) {
  GtkWidget* toplevel = view != nullptr ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
  return toplevel != nullptr && GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
}

void OnResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  GuardedVoid([&] {
    char* file = response == GTK_RESPONSE_ACCEPT
                     ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))
                     : nullptr;
    (*static_cast<Chosen*>(data))(file != nullptr ? file : "");
    g_free(file);
  });
  g_object_unref(dialog);  // With it goes the handler and its data.
}

// The save dialog, modal to the pane's window and without a loop of its own; the dialog has
// already asked whether to replace a file that is there when `chosen` hears of it.
void AskWhereToSave(WebKitWebView* view, const std::string& name, Chosen chosen) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      Tr("Save File"), WindowOf(view), GTK_FILE_CHOOSER_ACTION_SAVE, Tr("_Save"), Tr("_Cancel"));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, ProposedFolder());
  // Translators: the file name proposed for a download whose link names none.
  gtk_file_chooser_set_current_name(chooser, name.empty() ? Tr("download") : name.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(OnResponse), new Chosen(std::move(chosen)),
      [](gpointer data, GClosure*) { delete static_cast<Chosen*>(data); }, GConnectFlags{});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void TellNotSaved(WebKitWebView* view, const std::string& where, const char* why) {
  ShowReaderMessage(
      view != nullptr ? GTK_WIDGET(view) : nullptr,
      where.empty()
          ? FormatText(Tr("The file could not be saved: %s"), {why})
          : FormatText(Tr("The file could not be saved as \u201c%s\u201d: %s"), {where, why}));
}

// A copy under way: the view (weakly: it may go first) to tell of a failure, and where to.
struct Copy {
  WebKitWebView* view;
  std::string destination;
};

void OnCopied(GObject* source, GAsyncResult* result, gpointer data) {
  auto* copy = static_cast<Copy*>(data);
  GuardedVoid([&] {
    GError* error = nullptr;
    if (!g_file_copy_finish(G_FILE(source), result, &error)) {
      char* shown = g_filename_display_name(copy->destination.c_str());
      TellNotSaved(copy->view, shown, error->message);
      g_free(shown);
      g_error_free(error);
    }
  });
  if (copy->view != nullptr)
    g_object_remove_weak_pointer(G_OBJECT(copy->view), reinterpret_cast<gpointer*>(&copy->view));
  delete copy;
}

gboolean OnDecideDestination(WebKitDownload* download, gchar* suggested, gpointer) {
  GuardedVoid([&] {
    g_object_ref(download);
    AskWhereToSave(webkit_download_get_web_view(download), suggested != nullptr ? suggested : "",
                   [download](const std::string& path) {
                     if (path.empty()) {
                       webkit_download_cancel(download);
                     } else {
                       webkit_download_set_allow_overwrite(download, TRUE);
                       webkit_download_set_destination(download, path.c_str());
                     }
                     g_object_unref(download);
                   });
  });
  return TRUE;  // The destination comes later, from the dialog; until then the download waits.
}

void OnFailed(WebKitDownload* download, GError* error, gpointer) {
  GuardedVoid([&] {
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
      return;
    const char* destination = webkit_download_get_destination(download);
    TellNotSaved(webkit_download_get_web_view(download), destination != nullptr ? destination : "",
                 error->message);
  });
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(OnFailed), nullptr);
}

}  // namespace

void SaveFileAs(WebKitWebView* view, const std::string& file) {
  char* name = g_filename_display_basename(file.c_str());
  const std::string shown = name;
  g_free(name);
  AskWhereToSave(view, shown, [view, file](const std::string& path) {
    if (path.empty()) return;
    auto* copy = new Copy{view, path};
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&copy->view));
    GFile* source = g_file_new_for_path(file.c_str());
    GFile* destination = g_file_new_for_path(path.c_str());
    // Streamed by GIO, however large; the dialog has confirmed replacing what is there.
    g_file_copy_async(source, destination, G_FILE_COPY_OVERWRITE, G_PRIORITY_DEFAULT, nullptr,
                      nullptr, nullptr, OnCopied, copy);
    g_object_unref(destination);
    g_object_unref(source);
  });
}

void WatchDownloads(WebKitWebContext* context) {
  if (g_object_get_data(G_OBJECT(context), kWatchedKey) != nullptr) return;
  g_object_set_data(G_OBJECT(context), kWatchedKey, GINT_TO_POINTER(1));
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}
