#pragma once
/*
 * Internal: the behaviours that receive one per-frame hook, in execution
 * order (type priority, then creation order).
 *
 * Removal nulls the slot so a running iteration never skips or repeats an
 * entry; additions wait in a side buffer until the next iteration begins.
 * Iteration itself touches no allocator.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

class Behaviour;

class DispatchList {
 public:
  struct Entry {
    int64_t order;
    uint64_t serial;
    Behaviour* behaviour;
    bool operator<(const Entry& o) const { return order != o.order ? order < o.order : serial < o.serial; }
  };

  void Add(Behaviour* b, int order, uint64_t serial) { mPending.push_back({order, serial, b}); }
  void Remove(Behaviour* b, int order, uint64_t serial) {
    const Entry key{order, serial, b};
    auto it = std::lower_bound(mEntries.begin(), mEntries.end(), key);
    if (it != mEntries.end() && it->behaviour == b) {
      it->behaviour = nullptr;
      mHoles = true;
      return;
    }
    std::erase_if(mPending, [b](const Entry& e) { return e.behaviour == b; });
  }

  /// Calls f(behaviour) for every entry present when the pass began.
  template <class F>
  void ForEach(F&& f) {
    Settle();
    const size_t count = mEntries.size();
    for (size_t i = 0; i < count; ++i)
      if (Behaviour* b = mEntries[i].behaviour) f(b);
  }
  size_t Size() const { return mEntries.size() + mPending.size(); }

 private:
  void Settle() {
    if (mHoles) {
      std::erase_if(mEntries, [](const Entry& e) { return e.behaviour == nullptr; });
      mHoles = false;
    }
    if (!mPending.empty()) {
      std::sort(mPending.begin(), mPending.end());
      const size_t mid = mEntries.size();
      mEntries.insert(mEntries.end(), mPending.begin(), mPending.end());
      std::inplace_merge(mEntries.begin(), mEntries.begin() + static_cast<long>(mid), mEntries.end());
      mPending.clear();
    }
  }
  std::vector<Entry> mEntries;
  std::vector<Entry> mPending;
  bool mHoles = false;
};

}  // namespace engine
