#pragma once
/*
 * Internal: the behaviours that receive one per-frame hook, in execution
 * order (type priority, then creation order).
 *
 * Only started, live behaviours that are not pending destruction are in a
 * list, so a pass is a bare loop of virtual calls over a dense pointer array.
 * Removal nulls the slot so a running pass never skips or repeats an entry;
 * additions wait in a side buffer until the next pass begins. A pass touches
 * no allocator.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

class Behaviour;

class DispatchList {
 public:
  struct Key {
    int64_t order;
    uint64_t serial;
    bool operator<(const Key& o) const { return order != o.order ? order < o.order : serial < o.serial; }
    bool operator==(const Key& o) const { return order == o.order && serial == o.serial; }
  };

  void Add(Behaviour* b, int order, uint64_t serial) { mPending.push_back({{order, serial}, b}); }
  void Remove(Behaviour* b, int order, uint64_t serial) {
    const Key key{order, serial};
    auto it = std::lower_bound(mKeys.begin(), mKeys.end(), key);
    if (it != mKeys.end() && *it == key) {
      const size_t i = static_cast<size_t>(it - mKeys.begin());
      if (mItems[i] == b) {
        mItems[i] = nullptr;
        mHoles = true;
        return;
      }
    }
    std::erase_if(mPending, [b](const Pending& p) { return p.behaviour == b; });
  }

  /// Calls f(behaviour) for every entry present when the pass began.
  template <class F>
  void ForEach(F&& f) {
    Settle();
    const size_t count = mItems.size();
    Behaviour* const* items = mItems.data();
    for (size_t i = 0; i < count; ++i)
      if (Behaviour* b = items[i]) f(b);
  }
  size_t Size() const { return mItems.size() + mPending.size(); }

 private:
  struct Pending {
    Key key;
    Behaviour* behaviour;
    bool operator<(const Pending& o) const { return key < o.key; }
  };
  void Settle() {
    if (mHoles) {
      size_t w = 0;
      for (size_t r = 0; r < mItems.size(); ++r) {
        if (!mItems[r]) continue;
        mItems[w] = mItems[r];
        mKeys[w] = mKeys[r];
        ++w;
      }
      mItems.resize(w);
      mKeys.resize(w);
      mHoles = false;
    }
    if (!mPending.empty()) {
      std::sort(mPending.begin(), mPending.end());
      // Merge the sorted pending entries into the sorted arrays.
      std::vector<Key> keys;
      std::vector<Behaviour*> items;
      keys.reserve(mKeys.size() + mPending.size());
      items.reserve(keys.capacity());
      size_t a = 0, p = 0;
      while (a < mKeys.size() || p < mPending.size()) {
        if (p == mPending.size() || (a < mKeys.size() && mKeys[a] < mPending[p].key)) {
          keys.push_back(mKeys[a]);
          items.push_back(mItems[a++]);
        } else {
          keys.push_back(mPending[p].key);
          items.push_back(mPending[p++].behaviour);
        }
      }
      mKeys.swap(keys);
      mItems.swap(items);
      mPending.clear();
    }
  }
  std::vector<Key> mKeys;
  std::vector<Behaviour*> mItems;
  std::vector<Pending> mPending;
  bool mHoles = false;
};

}  // namespace engine
