#include "reader/topic_pages.h"

#include <utility>
#include <vector>

#include "reader/search/manual_index.h"
#include "reader/search/topic_list.h"
#include "reader/topic.h"

std::string PageHoldingId(const Manual& manual, const std::string& fragment) {
  if (!manual.Language().empty()) {
    search::ManualIndex pages(manual.PagesFolder());
    pages.Refresh();
    const std::string found =
        ChoosePageForFragment(search::PagesHoldingId(pages, fragment), manual.StartPageInPages());
    if (!found.empty()) return manual.PathInFolder(found);
  }
  search::ManualIndex root(manual.Folder());
  root.Refresh();
  std::vector<std::string> paths = search::PagesHoldingId(root, fragment);
  std::vector<std::string> own = paths;
  std::erase_if(own, [&](const std::string& path) { return manual.InLanguageFolder(path); });
  return ChoosePageForFragment(own.empty() ? std::move(paths) : std::move(own),
                               manual.RootStartPage());
}
