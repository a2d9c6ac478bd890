#pragma once
/*
 * The replay recorder's store: a byte ring of a fixed budget, allocated once,
 * holding variable-sized records stamped with game time. A record is either a
 * keyframe (a full state) or a delta (the changes since the record before);
 * the first record held is always a keyframe, so the state at any held time can
 * be rebuilt from the keyframe before it. When a record does not fit, the
 * oldest segment goes (a keyframe and the deltas up to the next keyframe).
 * A record never wraps around the end: it goes whole at the front instead, so
 * a reader gets one contiguous span. Nothing is allocated after construction.
 */
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class ReplayRing {
 public:
  enum class Kind : uint8_t { Delta = 1, Keyframe = 2 };
  struct Record {
    size_t offset = 0;
    uint32_t size = 0;
    double time = 0.0;    ///< Game seconds.
    uint64_t serial = 0;  ///< 1 for the first record ever appended, then counting up.
    Kind kind = Kind::Delta;
  };

  /// `bytes` of sample data, at most `maxRecords` records.
  ReplayRing(size_t bytes, size_t maxRecords);

  /// Appends a record, dropping the oldest segments it needs room for; false
  /// (and nothing changes) when the record alone exceeds the budget. A delta
  /// needs a keyframe before it: appended to an empty ring it is refused too.
  bool Append(Kind kind, double time, std::span<const uint8_t> data);
  /// Drops the oldest segments while the next keyframe is at or before `time`,
  /// so the ring starts at the last keyframe at or before it.
  void DropBefore(double time);
  void Clear();

  size_t Count() const { return mCount; }
  bool Empty() const { return mCount == 0; }
  /// Records oldest first: 0 is the oldest.
  const Record& At(size_t i) const { return mRecords[(mFirst + i) % mRecords.size()]; }
  std::span<const uint8_t> Data(const Record& r) const { return {mBytes.data() + r.offset, r.size}; }
  size_t UsedBytes() const { return mUsed; }
  size_t Capacity() const { return mBytes.size(); }
  size_t RecordCapacity() const { return mRecords.size(); }
  /// Serial of the oldest record held (the next one to be appended when empty).
  uint64_t OldestSerial() const { return mCount ? At(0).serial : mNextSerial; }
  uint64_t NextSerial() const { return mNextSerial; }
  /// Segments dropped to make room (not for age) since construction.
  uint64_t DroppedForRoom() const { return mDroppedForRoom; }

 private:
  bool Place(size_t size, size_t& offset) const;
  void DropOldestSegment();

  std::vector<uint8_t> mBytes;
  std::vector<Record> mRecords;
  size_t mFirst = 0, mCount = 0;
  size_t mWrite = 0;  ///< Offset just past the newest record.
  size_t mUsed = 0;
  uint64_t mNextSerial = 1;
  uint64_t mDroppedForRoom = 0;
};

}  // namespace engine
