#include "reader/topic_pages.h"

#include <future>
#include <utility>
#include <vector>

#include "reader/search/shared_index.h"
#include "reader/topic.h"

namespace {

// One look-up on its way through the manual's indexes; `keep` holds the manual while it is,
// unless the caller waits for the answer itself.
struct Ask {
  std::shared_ptr<const Manual> keep;
  const Manual* manual = nullptr;
  std::string fragment;
  std::function<void(std::string)> found;
};

// Among the root's pages: those in no language folder first, preferring the root's start page.
void LookInRoot(const std::shared_ptr<Ask>& ask) {
  ask->manual->RootIndex().FindId(ask->fragment, [ask](std::vector<std::string> paths) {
    const Manual& manual = *ask->manual;
    std::vector<std::string> own = paths;
    std::erase_if(own, [&](const std::string& path) { return manual.InLanguageFolder(path); });
    ask->found(ChoosePageForFragment(own.empty() ? std::move(paths) : std::move(own),
                                     manual.RootStartPage()));
  });
}

// The reader's own pages (Manual::Index()); for a reader of a language folder, then the root's.
// A reader of the root's language looks among the root's own pages alone, as its search and its
// list of topics do: another language's copy of a page is no answer to its topic, and looking
// there would read a second index of the whole folder for an id the manual lacks.
void LookUp(const std::shared_ptr<Ask>& ask) {
  ask->manual->Index().FindId(ask->fragment, [ask](std::vector<std::string> paths) {
    const Manual& manual = *ask->manual;
    const std::string found = ChoosePageForFragment(std::move(paths), manual.StartPageInPages());
    if (found.empty() && !manual.Language().empty())
      LookInRoot(ask);
    else
      ask->found(manual.PathInFolder(found));
  });
}

}  // namespace

void FindPageHoldingId(std::shared_ptr<const Manual> manual, std::string fragment,
                       std::function<void(std::string page)> found) {
  const Manual* pointer = manual.get();
  LookUp(std::make_shared<Ask>(
      Ask{std::move(manual), pointer, std::move(fragment), std::move(found)}));
}

std::string PageHoldingId(const Manual& manual, const std::string& fragment) {
  // Shared with the index's thread, which may hold its request a moment after answering.
  auto page = std::make_shared<std::promise<std::string>>();
  std::future<std::string> answer = page->get_future();
  LookUp(std::make_shared<Ask>(Ask{
      nullptr, &manual, fragment, [page](std::string path) { page->set_value(std::move(path)); }}));
  return answer.get();
}
