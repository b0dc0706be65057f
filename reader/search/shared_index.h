// One index of a manual for the whole process: the whole-manual search, bare "#id" topics (at
// launch and each one handed over later) and the list of topics all use it, so a large manual is
// read once a process, not once a topic. Its work runs on a thread of its own, one request after
// the other in the order asked, so the window never waits for the pages to be read. A topic asked
// for before any search reads only the pages' anchors and keeps them; the first search reads the
// pages in full; each later request only reads what changed since. The callbacks run on that
// thread; whoever shows their news hands them on to its own thread.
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
#include <vector>

#include "reader/search/manual_index.h"

namespace search {

class SharedIndex {
 public:
  using Progress = ManualIndex::Progress;
  using Done = std::function<void(SearchResults)>;
  using Found = std::function<void(std::vector<std::string> pages)>;
  // Runs on the index's thread with the index brought up to the depth asked for.
  using Work = std::function<void(const ManualIndex&)>;

  // The index of `folder` but its folders `left_out`, as ManualIndex makes it.
  explicit SharedIndex(std::filesystem::path folder, IndexLimits limits = {},
                       AnchorTexts anchor_texts = AnchorTexts::Kept, PrebuiltSource prebuilt = {},
                       std::vector<std::string> left_out = {});
  // Stops reading pages and ends the thread; requests still waiting never call back. Not from
  // one of its own callbacks: a request must not hold the last owner of its index.
  ~SharedIndex();
  SharedIndex(const SharedIndex&) = delete;
  SharedIndex& operator=(const SharedIndex&) = delete;

  // Stops reading pages and ends the thread at once; requests waiting or asked for later never
  // call back. The destructor does it too.
  void Stop();

  // Queues a search for the first page of results (or the page of results from place `from`).
  void Search(std::string query, Progress progress, Done done) {
    Search(std::move(query), 0, std::move(progress), std::move(done));
  }
  void Search(std::string query, std::size_t from, Progress progress, Done done);

  // Queues a look-up of the pages that hold an element with this id (by path; none when the
  // pages could not be read).
  void FindId(std::string id, Found found);

  // Queues `work` on the index brought up to `depth`. An exception it throws ends the request
  // alone.
  void Use(PageDepth depth, Work work);

 private:
  struct Request {
    PageDepth depth = PageDepth::Full;
    Progress progress;
    Work work;
    std::function<void()> failed;  // the index could not be brought up to date
  };

  void Queue(Request request);
  void Run();

  ManualIndex index_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Request> requests_;
  std::atomic<bool> stopping_{false};
  std::mutex joining_;  // one Stop joins the thread
  std::thread thread_;  // last: starts once everything it uses exists
};

}  // namespace search
