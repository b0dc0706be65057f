#include "platform/gtk/reader/manual_search.h"

#include <glib.h>

#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <optional>
#include <utility>

#include "platform/core/translate.h"
#include "platform/gtk/callback_guard.h"
#include "platform/gtk/reader/find_bar.h"
#include "platform/gtk/reader/manual_origin.h"
#include "platform/gtk/reader/manual_path.h"
#include "platform/gtk/reader/search/results_page.h"
#include "platform/gtk/reader/search/search_worker.h"

namespace {

constexpr char kResultsPage[] = "search";
// Results pages kept for Back and Forward; older ones are searched again when asked for.
constexpr std::size_t kKeptResults = 8;

// The query in a results page's URL query ("q=..."), decoded; empty when there is none.
std::string QueryOf(std::string_view url_query) {
  std::size_t at = 0;
  while (at <= url_query.size()) {
    const std::size_t end = std::min(url_query.find('&', at), url_query.size());
    const std::string_view field = url_query.substr(at, end - at);
    if (field.starts_with("q=")) {
      std::string value(field.substr(2));
      for (char& c : value)
        if (c == '+') c = ' ';
      gchar* decoded = g_uri_unescape_string(value.c_str(), nullptr);
      std::string query = decoded != nullptr ? decoded : "";
      g_free(decoded);
      return query;
    }
    at = end + 1;
  }
  return {};
}

std::string ResultsUri(const std::string& query) {
  return ManualOrigin::ViewerPageUri(kResultsPage) + "?q=" + search::PercentEncode(query, false);
}

// Runs `work` on the main loop's thread at its next turn.
void OnMainThread(std::function<void()> work) {
  auto* heap = new std::function<void()>(std::move(work));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        GuardedVoid([&] { (*static_cast<std::function<void()>*>(data))(); });
        return G_SOURCE_REMOVE;
      },
      heap, +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace

// What the search keeps: shared with the origin's page source and the worker's callbacks, which
// hold it weakly, so neither reaches it once the view has gone.
struct ManualSearch::State {
  struct Shown {
    std::string query;
    std::size_t count = 0;  // of pages found
    std::string html;
    // By a result's path within the manual: what the bar looks for on that page.
    std::map<std::string, std::string> find_text;
  };

  WebKitWebView* view;
  FindBar& bar;
  std::string root;
  std::unique_ptr<search::SearchWorker> worker;  // made at the first search
  std::deque<Shown> shown;                       // the latest first
  std::string latest;                            // the query the pane is to show next

  State(WebKitWebView* v, FindBar& b, std::string folder)
      : view(v), bar(b), root(std::move(folder)) {}

  search::SearchWorker& Worker() {
    if (!worker) worker = std::make_unique<search::SearchWorker>(root);
    return *worker;
  }

  const Shown& Keep(const search::SearchResults& results) {
    Shown page;
    page.query = results.query;
    page.count = results.hits.size();
    page.html = search::RenderResultsPage(results, [&](const search::SearchHit& hit) {
      page.find_text.emplace(hit.path, hit.excerpt.first_match);
      return ManualUriForPath(hit.path);
    });
    std::erase_if(shown, [&](const Shown& s) { return s.query == results.query; });
    shown.push_front(std::move(page));
    if (shown.size() > kKeptResults) shown.pop_back();
    return shown.front();
  }

  const Shown* Find(const std::string& query) const {
    for (const Shown& s : shown)
      if (s.query == query) return &s;
    return nullptr;
  }

  // The results the page at `uri` lists, when it is a results page.
  const Shown* ShownAt(const char* uri) const {
    const ManualTarget shown = MapManualUri(uri);
    if (shown.kind != ManualTarget::Kind::ViewerPage || shown.path != kResultsPage) return nullptr;
    return Find(QueryOf(shown.query));
  }

  // The results page for the origin. Those of a search just made are kept; an older one that Back
  // or Forward asks for again is searched for again, waiting for the worker.
  std::optional<ViewerPage> Page(const ViewerPageRequest& request) {
    const std::string query = QueryOf(request.query);
    if (const Shown* kept = Find(query)) return ViewerPage{kept->html};
    std::promise<search::SearchResults> answer;
    std::future<search::SearchResults> results = answer.get_future();
    Worker().Search(query, {},
                    [&answer](search::SearchResults r) { answer.set_value(std::move(r)); });
    return ViewerPage{Keep(results.get()).html};
  }
};

ManualSearch::ManualSearch(WebKitWebView* view, FindBar& bar) {
  ManualOrigin* origin = ManualOriginOf(webkit_web_view_get_context(view));
  if (origin == nullptr) return;
  state_ = std::make_shared<State>(view, bar, origin->Root());
  std::weak_ptr<State> weak = state_;
  origin->AddViewerPage(kResultsPage,
                        [weak](const ViewerPageRequest& request) -> std::optional<ViewerPage> {
                          const std::shared_ptr<State> state = weak.lock();
                          if (!state) return std::nullopt;
                          return state->Page(request);
                        });
  bar.SetSearchAllPages([this](const std::string& text) { Start(text); });
  bar.SetResultsOf([weak](const char* uri) -> std::optional<FindBar::ResultsShown> {
    const std::shared_ptr<State> state = weak.lock();
    const State::Shown* shown = state ? state->ShownAt(uri) : nullptr;
    if (shown == nullptr) return std::nullopt;
    return FindBar::ResultsShown{shown->query, shown->count};
  });
}

ManualSearch::~ManualSearch() {
  // The bar outlives this object (its owner made it first).
  if (state_) {
    state_->bar.SetSearchAllPages({});
    state_->bar.SetResultsOf({});
  }
}

void ManualSearch::FromKey() {
  if (!state_) return;
  state_->bar.Open();
  const std::string text = state_->bar.Text();
  if (!text.empty()) Start(text);
}

void ManualSearch::Start(const std::string& query) {
  if (!state_ || query.empty()) return;
  state_->latest = query;
  std::weak_ptr<State> weak = state_;
  const auto progress = [weak](std::size_t done, std::size_t total) {
    OnMainThread([weak, done, total] {
      if (const std::shared_ptr<State> state = weak.lock())
        state->bar.ShowNote(FormatText(Tr("Reading pages: %u of %u"),
                                       {std::to_string(done), std::to_string(total)}));
    });
  };
  const auto done = [weak](search::SearchResults results) {
    OnMainThread([weak, results = std::move(results)] {
      const std::shared_ptr<State> state = weak.lock();
      if (!state) return;
      state->Keep(results);
      // An earlier search that ends after a later one was asked for only waits in the history
      // cache; the pane shows the latest.
      if (results.query != state->latest) return;
      webkit_web_view_load_uri(state->view, ResultsUri(results.query).c_str());
    });
  };
  state_->Worker().Search(query, progress, done);
}

void ManualSearch::NoteNavigation(const char* uri) {
  if (!state_ || uri == nullptr) return;
  const char* current = webkit_web_view_get_uri(state_->view);
  if (current == nullptr) return;
  const ManualTarget shown = MapManualUri(current);
  if (shown.kind != ManualTarget::Kind::ViewerPage || shown.path != kResultsPage) return;
  const State::Shown* results = state_->Find(QueryOf(shown.query));
  if (results == nullptr) return;
  // By the path the URL names: WebKit may write the URL of a link a little differently.
  const ManualTarget target = MapManualUri(uri);
  if (target.kind != ManualTarget::Kind::File) return;
  const auto found = results->find_text.find(target.path);
  if (found == results->find_text.end() || found->second.empty()) return;
  // In small letters, so that the bar ignores case (a capital would make it tell case apart),
  // with the accents the page writes, which its finding does not ignore. The bar searches again
  // once the page has loaded, from its top: the first match.
  gchar* lower = g_utf8_strdown(found->second.c_str(), -1);
  const std::string text = lower != nullptr ? lower : found->second;
  g_free(lower);
  state_->bar.OpenWith(text);
}
