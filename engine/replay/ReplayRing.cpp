/*
 * Stores variable-sized records in a fixed byte buffer, with a second ring of descriptors giving
 * their order. Append() asks Place() for one unbroken range and drops whole segments until there
 * is one, so the oldest record held stays a keyframe.
 */
#include "engine/replay/ReplayRing.h"

#include <algorithm>
#include <cstring>

namespace engine {

ReplayRing::ReplayRing(size_t bytes, size_t maxRecords)
    : mBytes(std::max<size_t>(bytes, 64)), mRecords(std::max<size_t>(maxRecords, 2)) {}

void ReplayRing::Clear() {
  mFirst = mCount = 0;
  mWrite = 0;
  mUsed = 0;
}

// Finds room without dropping anything. In a ring of 100 bytes with data from 30 to 90, a record
// of 20 does not fit the last 10 and goes to 0; from then on only the gap from 20 to 30 is free.
bool ReplayRing::Place(size_t size, size_t& offset) const {
  if (mCount == 0) {
    offset = 0;
    return true;
  }
  if (mCount == mRecords.size()) return false;
  const size_t head = At(0).offset;
  const bool wrapped = At(mCount - 1).offset < head;
  if (!wrapped) {
    if (mBytes.size() - mWrite >= size) {
      offset = mWrite;
      return true;
    }
    if (head >= size) {  // wrap: the record goes whole at the front
      offset = 0;
      return true;
    }
    return false;
  }
  if (head - mWrite >= size) {
    offset = mWrite;
    return true;
  }
  return false;
}

void ReplayRing::DropOldestSegment() {
  do {
    mUsed -= At(0).size;
    mFirst = (mFirst + 1) % mRecords.size();
    --mCount;
  } while (mCount > 0 && At(0).kind != Kind::Keyframe);
  if (mCount == 0) Clear();
}

bool ReplayRing::Append(Kind kind, double time, std::span<const uint8_t> data) {
  if (data.size() > mBytes.size() || data.size() > UINT32_MAX) return false;
  if (kind == Kind::Delta && mCount == 0) return false;
  size_t offset = 0;
  while (!Place(data.size(), offset)) {
    DropOldestSegment();
    ++mDroppedForRoom;
    // The drop may have emptied the ring; a delta cannot start it.
    if (kind == Kind::Delta && mCount == 0) return false;
  }
  if (!data.empty()) std::memcpy(mBytes.data() + offset, data.data(), data.size());
  Record& r = mRecords[(mFirst + mCount) % mRecords.size()];
  r = Record{offset, static_cast<uint32_t>(data.size()), time, mNextSerial++, kind};
  ++mCount;
  mWrite = offset + data.size();
  mUsed += data.size();
  return true;
}

// A segment goes only if the next keyframe is not later than the given time, so that time can
// still be rebuilt.
void ReplayRing::DropBefore(double time) {
  while (mCount > 1) {
    size_t next = 1;
    while (next < mCount && At(next).kind != Kind::Keyframe) ++next;
    if (next >= mCount || At(next).time > time) return;
    DropOldestSegment();
  }
}

}  // namespace engine
