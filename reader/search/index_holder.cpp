#include "reader/search/index_holder.h"

namespace search {

SharedIndex& IndexHolder::Of(const std::filesystem::path& folder, PrebuiltSource prebuilt,
                             const std::vector<std::string>& left_out) {
  const std::lock_guard lock(mutex_);
  std::unique_ptr<SharedIndex>& index = indexes_[{folder.string(), left_out}];
  if (!index) {
    index = std::make_unique<SharedIndex>(folder, limits_, anchor_texts_, std::move(prebuilt),
                                          left_out);
    if (stopped_) index->Stop();
  }
  return *index;
}

void IndexHolder::StopAll() {
  // Stopped outside the lock: an index's thread may be asking for another index meanwhile (a
  // topic the language folder lacks goes on to the root's), and its stop waits for that thread.
  std::vector<SharedIndex*> indexes;
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    for (auto& [folder, index] : indexes_) indexes.push_back(index.get());
  }
  for (SharedIndex* index : indexes) index->Stop();
}

}  // namespace search
