/*
 * A single slot: Note overwrites it, and Take empties it even when refusing.
 */
#include "reader/gesture_gate.h"

void GestureGate::Note(std::int64_t now) {
  armed_ = true;
  at_ = now;
}

bool GestureGate::Take(std::int64_t now) {
  const bool good = armed_ && now >= at_ && now - at_ <= kLifetime;
  armed_ = false;
  return good;
}
