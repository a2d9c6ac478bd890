/*
 * Packs scene object poses into the compact item stream of a replay record and unpacks them again.
 * ItemWriter::Add appends one item after another to a byte vector, and ItemReader::Next walks the
 * same layout, so a change to one must be mirrored in the other. Both keep the previous slot,
 * since a slot is stored as a difference: items can only be read in order from the front.
 * CheckRecord runs the reader over a whole record before it is relied on.
 */
#include "engine/replay/ReplayItems.h"

#include <algorithm>
#include <cmath>

namespace engine::replay_items {

namespace {
constexpr float cSqrt2 = 1.41421356f;
constexpr size_t cMaxVarintBytes = 10;

// Folds the sign into the lowest bit so small steps either way stay short: 2 becomes 4 and -2
// becomes 3. UnZigZag turns 3 back into 1 ^ -1 = -2.
uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }
}  // namespace

void ItemWriter::Add(uint32_t slot, uint8_t flags, const Vector3& position, const Quaternion& rotation,
                     const Vector3& scale, int32_t parent) {
  uint64_t delta = ZigZag(static_cast<int64_t>(slot) - mPrevSlot);
  mPrevSlot = slot;
  // Seven bits a byte, low bits first, the top bit meaning more follow. A step of 100 zigzags to
  // 200 and is written as 0xC8 0x01; a step of 0 still writes one byte.
  do {
    uint8_t byte = static_cast<uint8_t>(delta & 0x7f);
    delta >>= 7;
    if (delta) byte |= 0x80;
    Put(&byte, 1);
  } while (delta);
  Put(&flags, 1);
  if (flags & cPosition) {
    const float v[3] = {position.x, position.y, position.z};
    Put(v, 12);
  }
  if (flags & cRotation) {
    // Smallest three: q and -q are the same turn, so the largest component is
    // made positive and left out; the others lie within +-1/sqrt(2).
    float c[4] = {rotation.w, rotation.x, rotation.y, rotation.z};
    const float len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2] + c[3] * c[3]);
    for (float& v : c) v = len > 0.0f ? v / len : 0.0f;
    // A zero or NaN length fails the comparison, so such a rotation is stored as the identity.
    if (!(len > 0.0f)) c[0] = 1.0f;
    uint8_t largest = 0;
    for (uint8_t i = 1; i < 4; ++i)
      if (std::fabs(c[i]) > std::fabs(c[largest])) largest = i;
    const float sign = c[largest] < 0.0f ? -1.0f : 1.0f;
    Put(&largest, 1);
    for (uint8_t i = 0; i < 4; ++i) {
      if (i == largest) continue;
      const float scaled = std::clamp(c[i] * sign * cSqrt2, -1.0f, 1.0f);
      // The clamp keeps rounding noise from leaving the int16 range. A component of 0.5 is stored
      // as 23170 and read back as about 0.500005.
      const int16_t q = static_cast<int16_t>(std::lround(scaled * 32767.0f));
      Put(&q, 2);
    }
  }
  if (flags & cScale) {
    const float v[3] = {scale.x, scale.y, scale.z};
    Put(v, 12);
  }
  if (flags & cParent) Put(&parent, 4);
}

ItemReader::ItemReader(std::span<const uint8_t> data) : mData(data) {
  if (!Get(&mCount, 4)) {
    mProblem = "a record shorter than its item count";
    // Next() tests mRead against mCount first, so a zero count makes a refused record yield no
    // items.
    mCount = 0;
  } else if (mCount > (data.size() - 4) / 2) {
    // Every item takes at least two bytes: a count beyond that is a lie, found before any work.
    mProblem = "an item count larger than the record";
    mCount = 0;
  }
}

bool ItemReader::Next(Item& item) {
  if (mRead >= mCount || *mProblem) return false;
  uint64_t delta = 0;
  for (size_t i = 0;; ++i) {
    uint8_t byte = 0;
    // Ten bytes of seven bits cover 64 bits; the limit also keeps the shift below at 63 or less.
    if (i >= cMaxVarintBytes || !Get(&byte, 1)) {
      mProblem = "an item cut short";
      return false;
    }
    delta |= static_cast<uint64_t>(byte & 0x7f) << (7 * i);
    if (!(byte & 0x80)) break;
  }
  const int64_t slot = mPrevSlot + UnZigZag(delta);
  if (slot < 0 || slot > INT32_MAX) {
    mProblem = "an item naming an object the file does not list";
    return false;
  }
  mPrevSlot = slot;
  item.slot = static_cast<uint32_t>(slot);
  if (!Get(&item.flags, 1)) {
    mProblem = "an item cut short";
    return false;
  }
  // An unknown flag may stand for values of unknown length, so the items after it could not be
  // found.
  if (item.flags & ~cKnownFlags) {
    mProblem = "an item with unknown flags";
    return false;
  }
  float v[3];
  if (item.flags & cPosition) {
    if (!Get(v, 12)) {
      mProblem = "an item cut short";
      return false;
    }
    item.position = Vector3(v[0], v[1], v[2]);
  }
  if (item.flags & cRotation) {
    uint8_t largest = 0;
    int16_t q[3];
    if (!Get(&largest, 1) || !Get(q, 6)) {
      mProblem = "an item cut short";
      return false;
    }
    if (largest > 3) {
      mProblem = "a rotation with a bad component index";
      return false;
    }
    float c[4];
    float sum = 0.0f;
    for (int i = 0, k = 0; i < 4; ++i) {
      if (i == largest) continue;
      c[i] = static_cast<float>(q[k++]) / (32767.0f * cSqrt2);
      sum += c[i] * c[i];
    }
    // Three stored values at their limit sum to 1.5, so the root is guarded against a negative
    // argument and the result normalised.
    c[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
    item.rotation = glm::normalize(Quaternion(c[0], c[1], c[2], c[3]));
  }
  if (item.flags & cScale) {
    if (!Get(v, 12)) {
      mProblem = "an item cut short";
      return false;
    }
    item.scale = Vector3(v[0], v[1], v[2]);
  }
  if (item.flags & cParent) {
    if (!Get(&item.parent, 4)) {
      mProblem = "an item cut short";
      return false;
    }
  }
  // Fields without a flag keep what the caller's item held before, so callers must look at the
  // flags. The rotation needs no test here: it is built from integers.
  const bool finite = std::isfinite(item.position.x) && std::isfinite(item.position.y) &&
                      std::isfinite(item.position.z) && std::isfinite(item.scale.x) && std::isfinite(item.scale.y) &&
                      std::isfinite(item.scale.z);
  if (!finite) {
    mProblem = "a pose that is not finite";
    return false;
  }
  ++mRead;
  return true;
}

const char* CheckRecord(std::span<const uint8_t> data, uint32_t slots) {
  ItemReader reader(data);
  Item item;
  while (reader.Next(item)) {
    if (item.slot >= slots) return "an item naming an object the file does not list";
    if ((item.flags & cParent) && (item.parent < -1 || item.parent >= static_cast<int64_t>(slots)))
      return "a parent the file does not list";
  }
  // Next() returns false both at the end and on a bad item; only the problem text tells them
  // apart.
  if (*reader.Problem()) return reader.Problem();
  if (!reader.AtEnd()) return "an item cut short";
  if (reader.Offset() != data.size()) return "bytes after the last item";
  return "";
}

}  // namespace engine::replay_items
