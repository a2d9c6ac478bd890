#pragma once
/*
 * The items of a replay record, as the ring and replay files store them
 * (little-endian, packed):
 *   record: u32 item count, then the items
 *   item:   slot as a zigzag varint of its difference from the item before
 *           (the first from 0), u8 flags, then as the flags say: position
 *           f32[3], rotation as "smallest three" (u8 index of the dropped
 *           largest component, then the other three in w, x, y, z order as
 *           i16 of component * sqrt(2) * 32767, the dropped one positive and
 *           recomputed), scale f32[3], parent slot i32 (-1: a root)
 * A bone that only turns takes 9 bytes. The rotation's error is below 3e-5
 * per component (about 0.004 degrees).
 * Flags: cActive the object's own active flag; cPosition, cRotation, cScale,
 * cParent which values follow (the local pose); cCreate the object was made
 * at this record; cInitial the state it had before this record (its first
 * change since the scene loaded), so the time before is known too.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace engine::replay_items {

constexpr uint8_t cActive = 0x01;
constexpr uint8_t cPosition = 0x02;
constexpr uint8_t cRotation = 0x04;
constexpr uint8_t cScale = 0x08;
constexpr uint8_t cParent = 0x10;
constexpr uint8_t cCreate = 0x20;
constexpr uint8_t cInitial = 0x40;
constexpr uint8_t cFull = cPosition | cRotation | cScale | cParent;
constexpr uint8_t cKnownFlags = cFull | cActive | cCreate | cInitial;

struct Item {
  uint32_t slot = 0;
  uint8_t flags = 0;
  Vector3 position{0.0f};
  Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 scale{1.0f};
  int32_t parent = -1;
};

/// Appends items of one record to a byte vector (within its capacity, no allocation).
class ItemWriter {
 public:
  explicit ItemWriter(std::vector<uint8_t>& out) : mOut(out) {}
  void Add(uint32_t slot, uint8_t flags, const Vector3& position, const Quaternion& rotation, const Vector3& scale,
           int32_t parent);

 private:
  void Put(const void* p, size_t n) {
    const size_t at = mOut.size();
    mOut.resize(at + n);
    std::memcpy(mOut.data() + at, p, n);
  }
  std::vector<uint8_t>& mOut;
  int64_t mPrevSlot = 0;
};

/// Reads the items of a record in order. Next() is false at the end and on a
/// malformed item (Problem() then says what was wrong).
class ItemReader {
 public:
  explicit ItemReader(std::span<const uint8_t> data);
  bool Next(Item& item);
  /// Empty when every item so far was sound.
  const char* Problem() const { return mProblem; }
  uint32_t Count() const { return mCount; }
  bool AtEnd() const { return mRead == mCount; }
  size_t Offset() const { return mAt; }

 private:
  bool Get(void* p, size_t n) {
    if (mAt + n > mData.size()) return false;
    std::memcpy(p, mData.data() + mAt, n);
    mAt += n;
    return true;
  }
  std::span<const uint8_t> mData;
  size_t mAt = 0;
  uint32_t mCount = 0, mRead = 0;
  int64_t mPrevSlot = 0;
  const char* mProblem = "";
};

/// Calls f(const Item&) for each item of a sound record (see CheckRecord).
template <class F>
void ForEachItem(std::span<const uint8_t> data, F&& f) {
  ItemReader reader(data);
  Item item;
  while (reader.Next(item)) f(item);
}

/// Checks a whole record: the count matches the items, every item is whole,
/// has known flags, a slot below `slots` and finite numbers, and nothing
/// follows the last item. Empty when it is sound, else the problem.
const char* CheckRecord(std::span<const uint8_t> data, uint32_t slots);

}  // namespace engine::replay_items
