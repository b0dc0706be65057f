// The reader's search of every page of the manual, on top of the find bar and the manual's own
// origin. Ctrl+Shift+F, or the bar's "Search all pages", searches for the bar's text; the pages
// are read on a thread of their own (the first search reads them all, showing its progress in the
// bar) and the results are a page on the viewer's own host of the origin
// (manual-viewer://viewer/search?q=...&from=...), so Back and Forward walk through them as through
// any page. Following a result opens the bar on
// that page with its first match found and every match highlighted.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

class FindBar;

class ManualSearch {
 public:
  // Serves the results page from the view's origin and offers the search in the bar; without an
  // origin (a view the viewer did not make) there is no search.
  ManualSearch(WebKitWebView* view, FindBar& bar);
  ~ManualSearch();
  ManualSearch(const ManualSearch&) = delete;
  ManualSearch& operator=(const ManualSearch&) = delete;

  // Ctrl+Shift+F: opens the bar, and searches every page for its text when it holds one.
  void FromKey();
  // Searches every page for `query`; the pane shows the results once they are ready.
  void Start(const std::string& query);
  // The pane is about to go to `uri`: from the results to one of the pages found, the bar opens
  // with that page's first match.
  void NoteNavigation(const char* uri);

  struct State;

 private:
  std::shared_ptr<State> state_;
};
