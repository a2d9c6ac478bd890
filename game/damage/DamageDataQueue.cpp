/*
 * Ring arithmetic of the queue: the oldest record sits at mHead and the next free slot at (mHead +
 * mCount) modulo the vector's size.
 */
#include "game/damage/DamageDataQueue.h"

#include "engine/core/Assert.h"

namespace Rovan {

void DamageDataQueue::Reserve(size_t capacity) {
  if (capacity <= mRing.size()) return;
  // Unwrap into the new storage so the oldest record sits at index 0.
  std::vector<DamageData> grown(capacity);
  // While the ring has no storage mCount is 0, so the modulo by its size is not reached.
  for (size_t i = 0; i < mCount; ++i) grown[i] = mRing[(mHead + i) % mRing.size()];
  mRing.swap(grown);
  mHead = 0;
}

void DamageDataQueue::Enqueue(const DamageData& data) {
  if (mCount == mRing.size()) Reserve(mRing.empty() ? 16 : mRing.size() * 2);
  // With 16 slots, mHead 14 and mCount 3, the record goes to index 1.
  mRing[(mHead + mCount) % mRing.size()] = data;
  ++mCount;
}

DamageData DamageDataQueue::Dequeue() {
  ROVAN_ASSERT(mCount > 0);
  const DamageData data = mRing[mHead];
  mHead = (mHead + 1) % mRing.size();
  --mCount;
  return data;
}

}  // namespace Rovan
