// The backend's queue of posted work, run from the GLib main context one item at a time.
#pragma once

#include <glib.h>

#include <deque>
#include <functional>

// Items run in the order they were posted, each on its own turn of the main loop at default idle
// priority, so input, drawing and everything else already waiting is handled before the next
// item. Exceptions from an item are caught here; the queue carries on with the next one.
class PostedQueue {
 public:
  PostedQueue() = default;
  PostedQueue(const PostedQueue&) = delete;
  PostedQueue& operator=(const PostedQueue&) = delete;
  ~PostedQueue();

  void Post(std::function<void()> item);
  // Drops what is still waiting and runs nothing more; used once the loop has been told to quit.
  void Close();

 private:
  static gboolean OnIdle(gpointer self);
  void Arm();

  std::deque<std::function<void()>> items_;
  guint source_id_ = 0;
  bool closed_ = false;
};
