// Searches the manual on a thread of its own, so the window never waits for the pages to be read:
// each search brings the index up to date (the first reads every page), then searches it. The
// callbacks run on that thread; whoever shows their news hands them on to its own thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "reader/search/manual_index.h"

namespace search {

class SearchWorker {
 public:
  using Progress = ManualIndex::Progress;
  using Done = std::function<void(SearchResults)>;

  explicit SearchWorker(std::filesystem::path folder);
  // Stops reading pages and ends the thread; searches still waiting never call back.
  ~SearchWorker();
  SearchWorker(const SearchWorker&) = delete;
  SearchWorker& operator=(const SearchWorker&) = delete;

  // Queues a search for the first page of results (or the page of results from place `from`);
  // searches run one after the other in the order asked for.
  void Search(std::string query, Progress progress, Done done) {
    Search(std::move(query), 0, std::move(progress), std::move(done));
  }
  void Search(std::string query, std::size_t from, Progress progress, Done done);

 private:
  struct Request {
    std::string query;
    std::size_t from = 0;
    Progress progress;
    Done done;
  };

  void Run();

  ManualIndex index_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Request> requests_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;  // last: starts once everything it uses exists
};

}  // namespace search
