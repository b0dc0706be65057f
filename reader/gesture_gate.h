// The reader's gestures (a press of a mouse button or a key in the pane, a context menu entry)
// as tickets for the one thing a page may make happen outside it: a desktop launch or a save
// dialog. Whatever a page does inside one gesture, it gets at most one such thing from it.
#pragma once

#include <cstdint>

class GestureGate {
 public:
  // How long a gesture stays good for, in microseconds: as long as a browser's transient
  // activation, time for a click's navigation and its response to arrive.
  static constexpr std::int64_t kLifetime = 5'000'000;

  // A gesture of the reader at `now` (a monotonic time in microseconds); it replaces an unspent
  // earlier one.
  void Note(std::int64_t now);
  // True once for the latest gesture while it is good; false without one.
  bool Take(std::int64_t now);

 private:
  bool armed_ = false;
  std::int64_t at_ = 0;
};
