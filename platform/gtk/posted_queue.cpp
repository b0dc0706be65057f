#include "platform/gtk/posted_queue.h"

#include <utility>

#include "platform/gtk/callback_guard.h"

PostedQueue::~PostedQueue() {
  if (source_id_ != 0) g_source_remove(source_id_);
}

void PostedQueue::Post(std::function<void()> item) {
  if (closed_) return;
  items_.push_back(std::move(item));
  Arm();
}

void PostedQueue::Close() {
  closed_ = true;
  items_.clear();
  if (source_id_ != 0) {
    g_source_remove(source_id_);
    source_id_ = 0;
  }
}

void PostedQueue::Arm() {
  if (source_id_ == 0) source_id_ = g_idle_add(&PostedQueue::OnIdle, this);
}

gboolean PostedQueue::OnIdle(gpointer self) {
  auto* queue = static_cast<PostedQueue*>(self);
  if (queue->items_.empty()) {
    queue->source_id_ = 0;
    return G_SOURCE_REMOVE;
  }
  // Taken off before it runs: the item may post more work, or close the queue.
  std::function<void()> item = std::move(queue->items_.front());
  queue->items_.pop_front();
  GuardedVoid(item);
  if (queue->closed_) return G_SOURCE_REMOVE;  // Close() has dropped the source already.
  if (!queue->items_.empty()) return G_SOURCE_CONTINUE;
  queue->source_id_ = 0;
  return G_SOURCE_REMOVE;
}
