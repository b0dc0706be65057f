#include "reader/search/index_holder.h"

namespace search {

SharedIndex& IndexHolder::Of(const std::filesystem::path& folder, PrebuiltSource prebuilt) {
  const std::lock_guard lock(mutex_);
  std::unique_ptr<SharedIndex>& index = indexes_[folder.string()];
  if (!index) {
    index = std::make_unique<SharedIndex>(folder, limits_, anchor_texts_, std::move(prebuilt));
    if (stopped_) index->Stop();
  }
  return *index;
}

void IndexHolder::StopAll() {
  const std::lock_guard lock(mutex_);
  stopped_ = true;
  for (auto& [folder, index] : indexes_) index->Stop();
}

}  // namespace search
