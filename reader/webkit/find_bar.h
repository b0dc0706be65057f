// The find bar along the bottom of the manual pane: an entry that finds as the reader types, the
// place of the selected match among all ("3 of 12"), previous and next, and a close button.
// WebKit's find controller does the finding, highlighting and counting.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/glib_ptr.h"

class FindBar {
 public:
  explicit FindBar(WebKitWebView* view);
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;
  ~FindBar();

  // Opens the bar with the focus in its entry, its text selected; the focus it came from is
  // where Close puts it back. Opening an open bar only moves the focus into it. The last text's
  // matches are counted at once, and it is searched for again when the reader presses Enter (or
  // types).
  void Open();
  // Opens the bar holding `text` and searches for it at once; the page shown next (a result
  // followed) is searched from its start, so the bar shows its first match.
  void OpenWith(const std::string& text);
  // Closes the bar, clears the highlights and gives the focus back.
  void Close();
  bool IsOpen() const { return open_; }
  std::string Text() const;

  // The next or previous match, wrapping at the ends. With the bar closed they repeat the last
  // search without opening it.
  void Next();
  void Previous();

  // Shows a "Search all pages" button that hands the entry's text to `handler` (as does
  // Ctrl+Shift+F in the entry); an empty handler hides it again.
  void SetSearchAllPages(std::function<void(const std::string&)> handler);
  // The reader's shortcuts for keys the bar has no use of its own for (history, zoom, print, F6,
  // Ctrl+F): `handler` returns true when it took the key.
  void SetReaderKeys(std::function<bool(const GdkEventKey&)> handler);
  // The results page of a search of every page: its query and how many pages it lists.
  struct ResultsShown {
    std::string query;
    std::size_t count = 0;
  };
  // Tells which page is a results page. While one is shown the bar speaks of its results ("4
  // pages") and Next and Previous move through them.
  void SetResultsOf(std::function<std::optional<ResultsShown>(const char* uri)> results_of);
  // Shows `note` where the count of matches stands, until the next search's count replaces it.
  void ShowNote(const std::string& note);

  // A key the page was given. WebKit hands a key the page leaves back to GTK, which sends it on
  // to the focus widget; when a key of the page opened the bar meanwhile (Ctrl, then F), that is
  // the bar. WebKit then skips the page's next key, waiting for this one to come by; so the bar
  // hands it back to the page.
  void NotePageKey(const GdkEventKey& event);

  // The manual pane's area on the window's surface: the bar takes its height from the bottom
  // while it is open, the page the rest.
  void Place(const GtkAllocation& pane);

 private:
  static gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static void OnChanged(GtkSearchEntry* entry, gpointer self);
  static void OnFound(WebKitFindController* controller, guint count, gpointer self);
  static void OnNotFound(WebKitFindController* controller, gpointer self);
  static void OnCounted(WebKitFindController* controller, guint count, gpointer self);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  // What a question for the selected match's place was asked for.
  struct IndexAsked {
    FindBar* bar;
    std::string text;
    unsigned document;  // document_ when asked
  };
  static void OnIndexKnown(GObject* view, GAsyncResult* result, gpointer data);

  void Build();
  void Layout();
  void Search();
  void Step(bool forward);
  void AskIndex();
  // Marks every match of `text` in the page so that it reads on the match colour; none for "".
  void MarkAll(const std::string& text);
  void StepResult(bool forward);
  // Puts `text` into the entry without searching for it as typing would.
  void SetEntryText(const std::string& text);
  // The page shown has committed: a results page or not.
  void NoteResults();
  // Counts the matches of a text not searched for since the bar reopened, selecting none.
  void CountStale();
  void ShowStatus();

  WebKitWebView* view_;  // Owns the policy that owns this bar.
  WebKitFindController* controller_;
  GObjectPtr<GCancellable> cancellable_;  // Cancels the page's answers to a bar that has gone.
  // In the page while the bar is open.
  GOwned<WebKitUserStyleSheet, webkit_user_style_sheet_unref> current_match_style_;
  GOwned<WebKitUserStyleSheet, webkit_user_style_sheet_unref> matches_style_;
  GObjectPtr<GtkWidget> bar_;  // Built on the first opening; our own reference.
  GtkWidget* entry_ = nullptr;
  GtkWidget* status_ = nullptr;
  GtkWidget* previous_ = nullptr;
  GtkWidget* next_ = nullptr;
  GtkWidget* all_pages_ = nullptr;
  std::function<void(const std::string&)> search_all_pages_;
  std::function<bool(const GdkEventKey&)> reader_keys_;
  std::function<std::optional<ResultsShown>(const char*)> results_of_;
  std::optional<ResultsShown> results_;  // While the results page is shown.
  GtkAllocation pane_{0, 0, 0, 0};
  bool open_ = false;
  bool focus_was_page_ = false;
  struct {
    GdkEventType type;
    guint32 time;
    guint keyval;
    guint16 keycode;
  } page_key_{GDK_NOTHING, 0, 0, 0};
  std::string counting_;        // The text CountStale counted last.
  std::string searched_;        // The text of the last search, for F3 with the bar closed.
  bool stale_ = false;          // Reopened: the entry's text has not been searched for since.
  bool start_at_view_ = false;  // The next search starts at the top of what is shown.
  bool from_start_ = false;     // Searches start at the page's start until the next one loads.
  // Counts the documents the view has shown: a script's answer is of the one it was asked in.
  unsigned document_ = 0;
  bool awaiting_count_ = false;  // The next answer is a new search's, with the count.
  unsigned count_ = 0, index_ = 0;
};
