#include "reader/webkit/manual_search.h"

#include <glib.h>

#include <charconv>
#include <deque>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/glib_ptr.h"
#include "platform/core/translate.h"
#include "platform/gtk/callback_guard.h"
#include "reader/manual.h"
#include "reader/manual_path.h"
#include "reader/search/results_page.h"
#include "reader/search/shared_index.h"
#include "reader/webkit/find_bar.h"
#include "reader/webkit/manual_origin.h"

namespace {

constexpr char kResultsPage[] = "search";
// Results pages kept for Back and Forward; older ones are searched again when asked for.
constexpr std::size_t kKeptResults = 8;
// Requests for results pages not kept that may wait at one time, and the searches they may wait
// for. The reader's Back and Forward ask for one at a time; a page of the manual may ask for any
// number (frames, images, fetches of results pages' addresses), and those past these are answered
// at once that the viewer is busy, so they never pile up, nor hold up the reader's own searches
// by more than a few searches' time.
constexpr std::size_t kMaxWaitingReplies = 16;
constexpr std::size_t kMaxWaitingSearches = 4;

// Which results a results page shows: those of `query` from place `from` on.
struct Ask {
  std::string query;
  std::size_t from = 0;
  bool operator==(const Ask&) const = default;
  bool operator<(const Ask& other) const {
    return std::tie(query, from) < std::tie(other.query, other.from);
  }
};

std::string Decoded(std::string value) {
  for (char& c : value)
    if (c == '+') c = ' ';
  const GCharPtr decoded(g_uri_unescape_string(value.c_str(), nullptr));
  return decoded != nullptr ? decoded.get() : "";
}

// What a results page's URL query ("q=...&from=...") asks for; the query capped as every
// search's is, so that the page's address and its search agree.
Ask AskOf(std::string_view url_query) {
  Ask ask;
  std::size_t at = 0;
  while (at <= url_query.size()) {
    const std::size_t end = std::min(url_query.find('&', at), url_query.size());
    const std::string_view field = url_query.substr(at, end - at);
    if (field.starts_with("q=")) {
      ask.query = std::string(search::CapQueryLength(Decoded(std::string(field.substr(2)))));
    } else if (field.starts_with("from=")) {
      const std::string_view digits = field.substr(5);
      std::size_t from = 0;
      const auto [rest, error] =
          std::from_chars(digits.data(), digits.data() + digits.size(), from);
      if (error == std::errc() && rest == digits.data() + digits.size()) ask.from = from;
    }
    at = end + 1;
  }
  return ask;
}

std::string ResultsUri(const Ask& ask) {
  std::string uri =
      ManualOrigin::ViewerPageUri(kResultsPage) + "?q=" + search::PercentEncode(ask.query, false);
  if (ask.from > 0) uri += "&from=" + std::to_string(ask.from);
  return uri;
}

ViewerPage BusyPage() {
  const std::string title = search::EscapeHtml(Tr("The viewer is busy"));
  return {"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
              "</title></head>\n<body><h1>" + title + "</h1>\n<p>" +
              search::EscapeHtml(Tr("Other searches are running. Try again in a moment.")) +
              "</p></body></html>\n",
          "text/html; charset=utf-8", 503};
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
// hold it weakly, so neither reaches it once the view has gone. Used on the main thread only.
struct ManualSearch::State {
  struct Shown {
    Ask ask;
    std::size_t count = 0;  // of pages found
    std::string html;
    // By a result's path within the manual: what the bar looks for on that page.
    std::map<std::string, std::string> find_text;
  };

  WebKitWebView* view;
  FindBar& bar;
  // The manual, whose one index of its pages in the reader's language the search asks.
  std::shared_ptr<const Manual> manual;
  std::deque<Shown> shown;  // the latest first
  Ask latest;               // what the pane is to show next
  // Requests for results pages that wait for their search; dropped with the state, they end.
  std::map<Ask, std::vector<ViewerPageReply>> waiting;
  std::size_t waiting_replies = 0;

  State(WebKitWebView* v, FindBar& b, std::shared_ptr<const Manual> m)
      : view(v), bar(b), manual(std::move(m)) {}

  search::SharedIndex& Worker() { return manual->Index(); }

  const Shown& Keep(const Ask& ask, const search::SearchResults& results) {
    Shown page;
    page.ask = ask;
    page.count = results.total;
    const search::ResultLinks links{[&](const search::SearchHit& hit) {
                                      // The hit's path is within the language's folder.
                                      const std::string path = manual->PathInFolder(hit.path);
                                      page.find_text.emplace(path, hit.excerpt.first_match);
                                      return ManualUriForPath(path);
                                    },
                                    [&](std::size_t from) {
                                      return ResultsUri({ask.query, from});
                                    }};
    page.html = search::RenderResultsPage(results, links);
    std::erase_if(shown, [&](const Shown& s) { return s.ask == ask; });
    shown.push_front(std::move(page));
    if (shown.size() > kKeptResults) shown.pop_back();
    return shown.front();
  }

  const Shown* Find(const Ask& ask) const {
    for (const Shown& s : shown)
      if (s.ask == ask) return &s;
    return nullptr;
  }

  // The results the page at `uri` lists, when it is a results page.
  const Shown* ShownAt(const char* uri) const {
    const ManualTarget shown = MapManualUri(uri);
    if (shown.kind != ManualTarget::Kind::ViewerPage || shown.path != kResultsPage) return nullptr;
    return Find(AskOf(shown.query));
  }

  // Searches on the worker; the results come back to the main thread.
  void Search(const Ask& ask, const std::shared_ptr<State>& self, bool for_reader) {
    std::weak_ptr<State> weak = self;
    search::SharedIndex::Progress progress;
    if (for_reader)
      progress = [weak](std::size_t done, std::size_t total) {
        OnMainThread([weak, done, total] {
          if (const std::shared_ptr<State> state = weak.lock())
            state->bar.ShowNote(FormatText(Tr("Reading pages: %u of %u"),
                                           {std::to_string(done), std::to_string(total)}));
        });
      };
    Worker().Search(ask.query, ask.from, std::move(progress),
                    [weak, ask, for_reader](search::SearchResults results) {
                      OnMainThread([weak, ask, for_reader, results = std::move(results)] {
                        if (const std::shared_ptr<State> state = weak.lock())
                          state->Arrived(ask, results, for_reader);
                      });
                    });
  }

  void Arrived(const Ask& ask, const search::SearchResults& results, bool for_reader) {
    // A copy: what a finished request sets off must not reach into the pages kept.
    const ViewerPage page{Keep(ask, results).html};
    if (const auto waiting_here = waiting.find(ask); waiting_here != waiting.end()) {
      for (ViewerPageReply& reply : waiting_here->second) reply.Finish(page);
      waiting_replies -= waiting_here->second.size();
      waiting.erase(waiting_here);
    }
    // An earlier search that ends after a later one was asked for only waits in the history
    // cache; the pane shows the latest, and the bar's note of the pages read ends with it.
    if (!for_reader || ask != latest) return;
    bar.ShowNote("");
    webkit_web_view_load_uri(view, ResultsUri(ask).c_str());
  }

  // A results page for the origin: one kept is given at once; any other waits for its search,
  // and the window goes on meanwhile.
  void Page(const ViewerPageRequest& request, ViewerPageReply& reply,
            const std::shared_ptr<State>& self) {
    const Ask ask = AskOf(request.query);
    if (const Shown* kept = Find(ask)) {
      reply.Finish({kept->html});
      return;
    }
    if (waiting_replies >= kMaxWaitingReplies ||
        (waiting.size() >= kMaxWaitingSearches && !waiting.contains(ask))) {
      reply.Finish(BusyPage());
      return;
    }
    const auto [waiting_here, first] = waiting.try_emplace(ask);
    waiting_here->second.push_back(std::move(reply));
    ++waiting_replies;
    if (first) Search(ask, self, false);
  }
};

ManualSearch::ManualSearch(WebKitWebView* view, FindBar& bar) {
  ManualOrigin* origin = ManualOriginOf(webkit_web_view_get_context(view));
  if (origin == nullptr) return;
  state_ = std::make_shared<State>(view, bar, origin->SharedManual());
  std::weak_ptr<State> weak = state_;
  origin->AddViewerPage(kResultsPage,
                        [weak](const ViewerPageRequest& request, ViewerPageReply& reply) {
                          if (const std::shared_ptr<State> state = weak.lock())
                            state->Page(request, reply, state);
                        });
  bar.SetSearchAllPages([this](const std::string& text) { Start(text); });
  bar.SetResultsOf([weak](const char* uri) -> std::optional<FindBar::ResultsShown> {
    const std::shared_ptr<State> state = weak.lock();
    const State::Shown* shown = state ? state->ShownAt(uri) : nullptr;
    if (shown == nullptr) return std::nullopt;
    return FindBar::ResultsShown{shown->ask.query, shown->count};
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
  state_->latest = {std::string(search::CapQueryLength(query)), 0};
  state_->Search(state_->latest, state_, true);
}

void ManualSearch::NoteNavigation(const char* uri) {
  if (!state_ || uri == nullptr) return;
  const char* current = webkit_web_view_get_uri(state_->view);
  if (current == nullptr) return;
  const ManualTarget shown = MapManualUri(current);
  if (shown.kind != ManualTarget::Kind::ViewerPage || shown.path != kResultsPage) return;
  const State::Shown* results = state_->Find(AskOf(shown.query));
  if (results == nullptr) return;
  // By the path the URL names: WebKit may write the URL of a link a little differently.
  const ManualTarget target = MapManualUri(uri);
  if (target.kind != ManualTarget::Kind::File) return;
  const auto found = results->find_text.find(target.path);
  if (found == results->find_text.end() || found->second.empty()) return;
  // In small letters, so that the bar ignores case (a capital would make it tell case apart),
  // with the accents the page writes, which its finding does not ignore. The bar searches again
  // once the page has loaded, from its top: the first match.
  const GCharPtr lower(g_utf8_strdown(found->second.c_str(), -1));
  state_->bar.OpenWith(lower != nullptr ? std::string(lower.get()) : found->second);
}
