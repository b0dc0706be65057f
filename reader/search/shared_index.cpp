#include "reader/search/shared_index.h"

#include <exception>

#include "reader/search/topic_list.h"

namespace search {

SharedIndex::SharedIndex(std::filesystem::path folder, IndexLimits limits, AnchorTexts anchor_texts,
                         PrebuiltSource prebuilt, std::vector<std::string> left_out)
    : index_(std::move(folder), limits, anchor_texts, std::move(prebuilt), std::move(left_out)),
      thread_([this] { Run(); }) {}

SharedIndex::~SharedIndex() { Stop(); }

void SharedIndex::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    requests_.clear();
  }
  wake_.notify_all();
  if (thread_.get_id() == std::this_thread::get_id()) return;  // asked by a callback of its own
  const std::lock_guard lock(joining_);
  if (thread_.joinable()) thread_.join();
}

void SharedIndex::Queue(Request request) {
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) return;
    requests_.push_back(std::move(request));
  }
  wake_.notify_all();
}

void SharedIndex::Search(std::string query, std::size_t from, Progress progress, Done done) {
  auto shared_done = std::make_shared<Done>(std::move(done));
  Request request;
  request.progress = std::move(progress);
  // Out of memory or a library that gave up: the reader gets what the index holds, or nothing
  // found, rather than a thread that ends the program.
  const auto nothing = [this, query] {
    SearchResults results;
    results.query = query;
    results.pages_searched = index_.PageCount();
    results.pages_skipped = index_.SkippedCount();
    return results;
  };
  request.work = [this, query = std::move(query), from, shared_done, nothing](const ManualIndex&) {
    SearchResults results;
    try {
      results = index_.Search(query, from);
    } catch (const std::exception&) {
      results = nothing();
    }
    if (*shared_done) (*shared_done)(std::move(results));
  };
  request.failed = [shared_done, nothing] {
    if (*shared_done) (*shared_done)(nothing());
  };
  Queue(std::move(request));
}

void SharedIndex::FindId(std::string id, Found found) {
  auto shared_found = std::make_shared<Found>(std::move(found));
  Request request;
  request.depth = PageDepth::Anchors;
  request.work = [id = std::move(id), shared_found](const ManualIndex& index) {
    if (*shared_found) (*shared_found)(PagesHoldingId(index, id));
  };
  request.failed = [shared_found] {
    if (*shared_found) (*shared_found)({});
  };
  Queue(std::move(request));
}

void SharedIndex::Use(PageDepth depth, Work work) {
  Request request;
  request.depth = depth;
  request.work = std::move(work);
  Queue(std::move(request));
}

void SharedIndex::Run() {
  while (true) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
      if (stopping_) return;
      request = std::move(requests_.front());
      requests_.pop_front();
    }
    bool ready = false;
    try {
      index_.Refresh(request.progress, &stopping_, request.depth);
      ready = true;
    } catch (const std::exception&) {
      // Out of memory, or a library that gave up: the request is told, the thread goes on.
    }
    if (stopping_) return;
    try {
      if (ready && request.work)
        request.work(index_);
      else if (!ready && request.failed)
        request.failed();
    } catch (...) {
      // The request's own callback failed: it ends that request alone.
    }
  }
}

}  // namespace search
