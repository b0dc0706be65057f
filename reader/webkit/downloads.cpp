#include "reader/webkit/downloads.h"

#include <unistd.h>

#include <functional>
#include <memory>
#include <utility>

#include "platform/core/escape_controls.h"
#include "platform/core/glib_ptr.h"
#include "platform/core/translate.h"
#include "platform/gtk/callback_guard.h"
#include "reader/manual_path.h"
#include "reader/save_name.h"
#include "reader/webkit/manual_origin.h"
#include "reader/webkit/reader_gestures.h"
#include "reader/webkit/reader_message.h"

namespace {

constexpr char kWatchedKey[] = "manual-viewer-downloads-watched";
// On a view: its save dialog is open (with the question to replace, if that is up).
constexpr char kAskingKey[] = "manual-viewer-save-dialog-open";
// On a download: the gesture it needed was taken when it was asked for.
constexpr char kApprovedKey[] = "manual-viewer-download-approved";

// The chosen file's path, or empty when the reader cancelled.
using Chosen = std::function<void(const std::string& path)>;

// The desktop's download folder (the home folder's "Downloads" where the desktop names none),
// made when it is missing, as browsers do; the home folder only when it cannot be made.
std::string DownloadsFolder() {
  const char* named = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  const std::string folder =
      named != nullptr ? named
                       : GCharPtr(g_build_filename(g_get_home_dir(), "Downloads", nullptr)).get();
  if (!g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) g_mkdir_with_parents(folder.c_str(), 0755);
  return g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR) ? folder : g_get_home_dir();
}

// The longest file name, in bytes, the folder's file system takes.
std::size_t LongestName(const std::string& folder) {
  const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : 255;
}

std::string ProposedName(std::string_view offered, std::string_view fallback, std::size_t longest) {
  std::string name = PlainFileName(offered, longest);
  if (name.empty()) name = PlainFileName(fallback, longest);
  return name.empty() ? Tr("download") : name;
}

GtkWindow* WindowOf(WebKitWebView* view) {
  GtkWidget* toplevel = view != nullptr ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
  return toplevel != nullptr && GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
}

bool Asking(WebKitWebView* view) {
  return g_object_get_data(G_OBJECT(view), kAskingKey) != nullptr;
}

// Whether a page may have a save dialog now: one at a time, each for a gesture of the reader.
bool MayAsk(WebKitWebView* view, bool approved) {
  if (view == nullptr || Asking(view)) return false;
  return approved || TakeReaderGesture(view);
}

// One question of where to save, from the save dialog to the reader's answer: the view (weakly:
// it may go first), the dialog, and what to do with the answer.
class SaveQuestion {
 public:
  SaveQuestion(WebKitWebView* view, const std::string& name, Chosen chosen)
      : view_(view), chosen_(std::move(chosen)) {
    g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
    g_object_set_data(G_OBJECT(view_), kAskingKey, GINT_TO_POINTER(1));
    // The dialog's own question to replace has "Replace" as its default, so that Return, Return
    // replaces a file of the reader's: the viewer asks that itself.
    dialog_.reset(gtk_file_chooser_native_new(
        Tr("Save File"), WindowOf(view), GTK_FILE_CHOOSER_ACTION_SAVE, Tr("_Save"), Tr("_Cancel")));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog_.get());
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
    const std::string folder = DownloadsFolder();
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    gtk_file_chooser_set_current_name(chooser, name.c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog_.get()), TRUE);
    g_signal_connect(dialog_.get(), "response", G_CALLBACK(OnResponse), this);
  }
  SaveQuestion(const SaveQuestion&) = delete;
  SaveQuestion& operator=(const SaveQuestion&) = delete;
  ~SaveQuestion() {
    g_signal_handlers_disconnect_by_data(dialog_.get(), this);
    if (view_ != nullptr) {
      g_object_set_data(G_OBJECT(view_), kAskingKey, nullptr);
      g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
    }
  }

  void Show() {
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog_.get()));
    FitToWindow();
  }

 private:
  // Ends the question with the reader's answer (empty: nothing is saved) and frees it.
  void Finish(const std::string& path) {
    // Nothing is saved for a pane that has gone in the meantime.
    const std::string answer = view_ != nullptr ? path : "";
    GuardedVoid([&] { chosen_(answer); });
    delete this;
  }

  // GTK's own save dialog (when no portal shows one) sizes itself by its contents, which in
  // German or Persian, whose column headings are long, made it wider than the viewer's window:
  // it is held to the window's width, or as near as its contents allow.
  void FitToWindow() const {
    GtkWindow* parent = view_ != nullptr ? WindowOf(view_) : nullptr;
    if (parent == nullptr) return;
    int parent_width = 0, parent_height = 0;
    gtk_window_get_size(parent, &parent_width, &parent_height);
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
      GtkWindow* window = GTK_WINDOW(item->data);
      if (!GTK_IS_FILE_CHOOSER_DIALOG(window) || gtk_window_get_transient_for(window) != parent)
        continue;
      int width = 0, height = 0;
      gtk_window_get_size(window, &width, &height);
      if (width <= parent_width) continue;
      gtk_window_resize(window, parent_width, height);
      // Placed for its first width, centred on the window: so it stays, where the desktop lets a
      // program place its windows.
      int x = 0, y = 0;
      gtk_window_get_position(window, &x, &y);
      gtk_window_move(window, x + (width - parent_width) / 2, y);
    }
    g_list_free(windows);
  }

  static void OnResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* self = static_cast<SaveQuestion*>(data);
    const GCharPtr file(response == GTK_RESPONSE_ACCEPT
                            ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))
                            : nullptr);
    if (!file) {
      self->Finish("");
    } else if (g_file_test(file.get(), G_FILE_TEST_EXISTS)) {
      self->AskToReplace(file.get());
    } else {
      self->Finish(file.get());
    }
  }

  void AskToReplace(const std::string& path) {
    const GCharPtr name(g_filename_display_basename(path.c_str()));
    const GCharPtr folder_path(g_path_get_dirname(path.c_str()));
    const GCharPtr folder(g_filename_display_basename(folder_path.get()));
    const std::string question =
        FormatText(Tr("A file named \u201c%s\u201d already exists. Do you want to replace it?"),
                   {EscapeControls(name.get())});
    const std::string detail = FormatText(
        Tr("The file already exists in \u201c%s\u201d. Replacing it will overwrite its contents."),
        {EscapeControls(folder.get())});
    GtkWidget* box = gtk_message_dialog_new(WindowOf(view_), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                            GTK_BUTTONS_NONE, "%s", question.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", detail.c_str());
    gtk_window_set_title(GTK_WINDOW(box), Tr("Replace File"));
    GtkWidget* cancel = gtk_dialog_add_button(GTK_DIALOG(box), Tr("_Cancel"), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(box), Tr("_Replace"), GTK_RESPONSE_ACCEPT);
    // Cancel is the default and holds the focus: Return keeps the reader's file.
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
    gtk_window_set_focus(GTK_WINDOW(box), cancel);
    replacing_ = path;
    g_signal_connect(box, "response", G_CALLBACK(OnReplaceResponse), this);
    gtk_widget_show_all(box);
  }

  static void OnReplaceResponse(GtkDialog* box, gint response, gpointer data) {
    auto* self = static_cast<SaveQuestion*>(data);
    gtk_widget_destroy(GTK_WIDGET(box));
    if (response == GTK_RESPONSE_ACCEPT) {
      self->Finish(self->replacing_);
      return;
    }
    // Not replaced: back to the save dialog, at the name the reader chose, for another one.
    if (self->view_ == nullptr) {
      self->Finish("");
      return;
    }
    gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(self->dialog_.get()), self->replacing_.c_str());
    self->Show();
  }

  WebKitWebView* view_;
  GObjectPtr<GtkFileChooserNative> dialog_;
  Chosen chosen_;
  std::string replacing_;
};

void TellNotSaved(WebKitWebView* view, const std::string& where, const char* why) {
  ShowReaderMessage(view != nullptr ? GTK_WIDGET(view) : nullptr,
                    where.empty()
                        ? FormatText(Tr("The file could not be saved: %s"), {EscapeControls(why)})
                        : FormatText(Tr("The file could not be saved as \u201c%s\u201d: %s"),
                                     {EscapeControls(where), EscapeControls(why)}));
}

// A copy under way: the view (weakly: it may go first) to tell of a failure, and where to.
struct Copy {
  WebKitWebView* view;
  std::string destination;
};

void OnCopied(GObject* source, GAsyncResult* result, gpointer data) {
  auto* copy = static_cast<Copy*>(data);
  GuardedVoid([&] {
    GErrorPtr error;
    if (!g_file_copy_finish(G_FILE(source), result, Out(error))) {
      const GCharPtr shown(g_filename_display_name(copy->destination.c_str()));
      TellNotSaved(copy->view, shown.get(), error->message);
    }
  });
  if (copy->view != nullptr)
    g_object_remove_weak_pointer(G_OBJECT(copy->view), reinterpret_cast<gpointer*>(&copy->view));
  delete copy;
}

gboolean OnDecideDestination(WebKitDownload* download, gchar* suggested, gpointer) {
  GuardedVoid([&] {
    WebKitWebView* view = webkit_download_get_web_view(download);
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    // Asked for by the reader outside the page (the context menu), or by the page within a
    // gesture WebKit saw; and either way for a fresh gesture of the reader's.
    const bool approved = g_object_get_data(G_OBJECT(download), kApprovedKey) != nullptr;
    if ((!approved && !PageGestureFor(view, uri)) || !MayAsk(view, approved)) {
      webkit_download_cancel(download);
      return;
    }
    const std::string folder = DownloadsFolder();
    const GCharPtr uri_name(
        g_path_get_basename(uri != nullptr && g_str_has_prefix(uri, "data:") ? "" : uri));
    // Kept until the question has its answer.
    const std::shared_ptr<WebKitDownload> kept(WEBKIT_DOWNLOAD(g_object_ref(download)),
                                               GReleaseBy<g_object_unref>());
    auto* question = new SaveQuestion(
        view,
        ProposedName(suggested != nullptr ? suggested : "", uri_name.get(), LongestName(folder)),
        [kept](const std::string& path) {
          if (path.empty()) {
            webkit_download_cancel(kept.get());
          } else {
            webkit_download_set_allow_overwrite(kept.get(), TRUE);
            webkit_download_set_destination(kept.get(), path.c_str());
          }
        });
    question->Show();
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

bool IsManualUri(const char* uri) {
  const std::string prefix = std::string(kManualScheme) + ":";
  return uri != nullptr && g_ascii_strncasecmp(uri, prefix.c_str(), prefix.size()) == 0;
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  GuardedVoid([&] {
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    if (IsManualUri(uri)) {
      // WebKit's network process cannot load the manual's own scheme and would fail with "The
      // URL can't be shown" (a link with a download attribute, the reader's or one a script
      // clicked): the file is copied from the folder instead. Only for a link followed within a
      // gesture WebKit saw.
      const std::string manual_uri = uri;
      WebKitWebView* view = webkit_download_get_web_view(download);
      webkit_download_cancel(download);
      if (PageGestureFor(view, manual_uri.c_str()))
        SaveManualUri(view, manual_uri, OfferedDownloadName(view, manual_uri.c_str()));
      return;
    }
    g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(OnFailed), nullptr);
  });
}

}  // namespace

bool SaveFileAs(WebKitWebView* view, const std::string& file, std::string_view offered) {
  if (!MayAsk(view, false)) return false;
  const GCharPtr own_name(g_filename_display_basename(file.c_str()));
  const std::string folder = DownloadsFolder();
  auto* question = new SaveQuestion(
      view, ProposedName(offered, own_name.get(), LongestName(folder)),
      [view, file](const std::string& path) {
        if (path.empty()) return;
        auto* copy = new Copy{view, path};
        g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&copy->view));
        const GObjectPtr<GFile> source(g_file_new_for_path(file.c_str()));
        const GObjectPtr<GFile> destination(g_file_new_for_path(path.c_str()));
        // Streamed by GIO, however large; the reader has confirmed replacing what is there.
        g_file_copy_async(source.get(), destination.get(), G_FILE_COPY_OVERWRITE,
                          G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr, OnCopied, copy);
      });
  question->Show();
  return true;
}

bool SaveManualUri(WebKitWebView* view, const std::string& uri, std::string_view offered) {
  if (view == nullptr) return false;
  const ManualOrigin* origin = ManualOriginOf(webkit_web_view_get_context(view));
  const std::string file = origin != nullptr ? origin->FileFor(uri) : "";
  if (!file.empty()) return SaveFileAs(view, file, offered);
  if (!MayAsk(view, false)) return false;
  TellNotSaved(view, "", Tr("the manual has no such file."));
  return false;
}

void DownloadForGesture(WebKitWebView* view, const std::string& uri) {
  const GObjectPtr<WebKitDownload> download(webkit_web_view_download_uri(view, uri.c_str()));
  if (!download) return;
  g_object_set_data(G_OBJECT(download.get()), kApprovedKey, GINT_TO_POINTER(1));
}

void WatchDownloads(WebKitWebContext* context) {
  if (g_object_get_data(G_OBJECT(context), kWatchedKey) != nullptr) return;
  g_object_set_data(G_OBJECT(context), kWatchedKey, GINT_TO_POINTER(1));
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}
