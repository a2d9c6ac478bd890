#pragma once
/*
 * Multicast events ("OnChangeGearAction", "CollisionAction", ...).
 *
 * Subscribers are added with Add() and removed with the handle it returned,
 * or all at once by owner. Invoke() calls the subscribers in the order they
 * were added; a subscriber added or removed during an invoke takes effect
 * from the next invoke. Exceptions of subscribers pass through to the caller.
 * Copying an event gives an event without subscribers: subscriptions belong
 * to the live instance, never to a clone.
 */
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using EventHandle = uint64_t;

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) {}
  Event& operator=(const Event&) { return *this; }

  /// owner lets RemoveAll(owner) drop every subscription a subscriber made.
  EventHandle Add(Handler handler, const void* owner = nullptr) {
    const EventHandle h = ++mNextHandle;
    mEntries.push_back({h, owner, std::move(handler)});
    return h;
  }
  /// Subscribes a member function: Add(this, &Dashboard::OnGearChanged).
  template <class C, class R>
  EventHandle Add(C* self, R (C::*method)(Args...)) {
    return Add([self, method](Args... a) { (self->*method)(a...); }, self);
  }
  bool Remove(EventHandle handle) {
    for (auto& e : mEntries) {
      if (e.handle == handle && e.handler) {
        e.handler = nullptr;
        mDirty = true;
        if (mDepth == 0) Compact();
        return true;
      }
    }
    return false;
  }
  void RemoveAll(const void* owner) {
    for (auto& e : mEntries) {
      if (e.owner == owner && e.handler) {
        e.handler = nullptr;
        mDirty = true;
      }
    }
    if (mDepth == 0 && mDirty) Compact();
  }
  void Clear() {
    for (auto& e : mEntries) e.handler = nullptr;
    mDirty = true;
    if (mDepth == 0) Compact();
  }

  bool HasSubscribers() const {
    for (const auto& e : mEntries)
      if (e.handler) return true;
    return false;
  }
  int SubscriberCount() const {
    int n = 0;
    for (const auto& e : mEntries) n += e.handler ? 1 : 0;
    return n;
  }

  /// Calls every subscriber present when the invoke began.
  void Invoke(Args... args) {
    if (mEntries.empty()) return;
    ++mDepth;
    struct DepthGuard {
      Event* e;
      ~DepthGuard() {
        if (--e->mDepth == 0 && e->mDirty) e->Compact();
      }
    } guard{this};
    const size_t count = mEntries.size();
    for (size_t i = 0; i < count; ++i) {
      // Copy: the handler may remove itself (or add others) while running.
      if (mEntries[i].handler) {
        Handler h = mEntries[i].handler;
        h(args...);
      }
    }
  }
  void operator()(Args... args) { Invoke(args...); }

 private:
  struct Entry {
    EventHandle handle;
    const void* owner;
    Handler handler;
  };
  void Compact() {
    std::erase_if(mEntries, [](const Entry& e) { return !e.handler; });
    mDirty = false;
  }

  std::vector<Entry> mEntries;
  EventHandle mNextHandle = 0;
  int mDepth = 0;
  bool mDirty = false;
};

}  // namespace engine
