// The indexes a process keeps of a manual's folders: one each, made at its first use and kept
// until the holder goes, so that the whole-manual search, every bare "#id" topic and the list of
// topics share what was read. The manual holds one (reader/manual.h); copies of it share it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "reader/search/shared_index.h"

namespace search {

class IndexHolder {
 public:
  // The viewer's indexes keep no anchor texts: it looks ids up and searches, and lists nothing.
  explicit IndexHolder(IndexLimits limits = {}, AnchorTexts anchor_texts = AnchorTexts::Dropped)
      : limits_(limits), anchor_texts_(anchor_texts) {}

  // The one index of `folder` without its folders `left_out` (as given: one spelling, one
  // index), made at the first call; from any thread.
  // `prebuilt` is where its prebuilt index may lie, taken at that first call.
  SharedIndex& Of(const std::filesystem::path& folder, PrebuiltSource prebuilt = {},
                  const std::vector<std::string>& left_out = {});

  // Stops every index's thread (SharedIndex::Stop); an index made after it is stopped at once.
  void StopAll();

 private:
  IndexLimits limits_;
  AnchorTexts anchor_texts_;
  std::mutex mutex_;
  bool stopped_ = false;
  // By folder, then the folders left out.
  std::map<std::pair<std::string, std::vector<std::string>>, std::unique_ptr<SharedIndex>> indexes_;
};

}  // namespace search
