#pragma once
/*
 * The damage controller's first-in, first-out queue of impact records: a ring
 * over one vector that only grows when a push finds it full (doubling), so a
 * queue that has once held its working size never allocates again. The
 * collision intake bounds it (MaxDamageQueueCount plus one collision's
 * contacts); AddDamageToQueue callers outside the collision path are not
 * bounded and simply grow it.
 */
#include <cstddef>
#include <vector>

#include "game/damage/DamageData.h"

namespace Rovan {

class DamageDataQueue {
 public:
  size_t Count() const { return mCount; }
  bool Empty() const { return mCount == 0; }
  /// Makes room for at least capacity records without growing later.
  void Reserve(size_t capacity);
  void Enqueue(const DamageData& data);
  /// The oldest record; only when not empty.
  const DamageData& Peek() const { return mRing[mHead]; }
  /// Removes and returns the oldest record; only when not empty.
  DamageData Dequeue();
  void Clear() { mHead = mCount = 0; }

 private:
  std::vector<DamageData> mRing;
  size_t mHead = 0;
  size_t mCount = 0;
};

}  // namespace Rovan
