#include "reader/search/search_worker.h"

#include <exception>

namespace search {

SearchWorker::SearchWorker(std::filesystem::path folder)
    : index_(std::move(folder)), thread_([this] { Run(); }) {}

SearchWorker::~SearchWorker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void SearchWorker::Search(std::string query, std::size_t from, Progress progress, Done done) {
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back({std::move(query), from, std::move(progress), std::move(done)});
  }
  wake_.notify_all();
}

void SearchWorker::Run() {
  while (true) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
      if (stopping_) return;
      request = std::move(requests_.front());
      requests_.pop_front();
    }
    SearchResults results;
    try {
      index_.Refresh(request.progress, &stopping_);
      if (stopping_) return;
      results = index_.Search(request.query, request.from);
    } catch (const std::exception&) {
      // Out of memory or a library that gave up: the reader gets what the index holds, or
      // nothing found, rather than a thread that ends the program.
      results = SearchResults{};
      results.query = request.query;
      results.pages_searched = index_.PageCount();
      results.pages_skipped = index_.SkippedCount();
    }
    if (request.done) request.done(std::move(results));
  }
}

}  // namespace search
