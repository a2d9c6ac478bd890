// Multicast events, interface references and layer masks.
#include <gtest/gtest.h>

#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Layers.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

TEST(Event, SubscribersRunInOrderAndChangesTakeEffectNextInvoke) {
  Event<int> e;
  std::vector<int> calls;
  // Declared before the lambda so that it can be captured by reference; Add has filled it in by
  // the time Invoke runs.
  EventHandle second = 0;
  e.Add([&](int v) { calls.push_back(v); });
  second = e.Add([&](int v) {
    calls.push_back(v * 10);
    // The next statement still uses this lambda's captures, so the callable has to stay alive
    // until it returns.
    e.Remove(second);                               // removing itself while running
    e.Add([&](int w) { calls.push_back(w * 100); });  // added during the invoke: runs next time
  });
  e.Invoke(1);
  EXPECT_EQ(calls, (std::vector<int>{1, 10}));
  calls.clear();
  e.Invoke(2);
  EXPECT_EQ(calls, (std::vector<int>{2, 200}));
  Event<int> copy = e;  // a copy has no subscribers
  EXPECT_FALSE(copy.HasSubscribers());
  // The first subscriber and the one added during the first invoke remain.
  EXPECT_EQ(e.SubscriberCount(), 2);
}

TEST(Event, OwnersCanDropAllTheirSubscriptions) {
  struct Listener {
    int hits = 0;
    void OnHit(int) { ++hits; }
  } a, b;
  Event<int> e;
  e.Add(&a, &Listener::OnHit);
  // Subscribed twice, so RemoveAll has to drop more than the first match.
  e.Add(&a, &Listener::OnHit);
  e.Add(&b, &Listener::OnHit);
  e.RemoveAll(&a);
  e.Invoke(0);
  EXPECT_EQ(a.hits, 0);
  EXPECT_EQ(b.hits, 1);
}

struct IDriver {
  virtual ~IDriver() = default;
  virtual float Throttle() const = 0;
};
// With two bases, the IDriver part may have a different address from the Behaviour part, so a Ref
// has to identify its target by more than the raw interface pointer.
struct PlayerDriver : Behaviour, IDriver {
  float Throttle() const override { return 0.5f; }
};
struct RaceDriver : PlayerDriver {};

TEST(Ref, InterfaceReferencesTestLivenessAndTypeAndKeepIdentity) {
  Runtime rt;
  auto& car = rt.ActiveScene().CreateObject("Car");
  auto& driver = car.AddComponent<RaceDriver>();
  Ref<IDriver> control(static_cast<IDriver*>(&driver));
  ASSERT_TRUE(control);
  EXPECT_FLOAT_EQ(control->Throttle(), 0.5f);
  EXPECT_TRUE(control.Is<PlayerDriver>());  // subclass test through the interface
  EXPECT_TRUE(control.As<Behaviour>());
  EXPECT_EQ(control, Ref<RaceDriver>(driver));

  std::unordered_map<Ref<IDriver>, int> byDriver;  // keys stay valid after the target dies
  byDriver[control] = 7;
  // Destroy only queues the component; FlushDestruction carries it out.
  rt.Destroy(driver);
  rt.FlushDestruction();
  EXPECT_FALSE(control);
  // The reference tests false, yet IsEmpty tells a dead target from one that was never set.
  EXPECT_FALSE(control.IsEmpty());
  EXPECT_EQ(byDriver.at(control), 7);
  // Only the component was destroyed, so its object lives on.
  EXPECT_TRUE(Ref<SceneObject>(car));
}

TEST(Layers, MasksAndNames) {
  EXPECT_EQ(Layers::NameToLayer("Ignore Raycast"), 2);
  EXPECT_FALSE(Layers::cDefaultRaycastMask.Contains(2));
  EXPECT_TRUE(Layers::cDefaultRaycastMask.Contains(0));
  // 179457 = 131072 + 32768 + 8192 + 4096 + 2048 + 1024 + 256 + 1, which sets bits 17, 15, 13, 12,
  // 11, 10, 8 and 0.
  const LayerMask pursuit{179457};
  for (int layer : {0, 8, 10, 11, 12, 13, 15, 17}) EXPECT_TRUE(pursuit.Contains(layer)) << layer;
  EXPECT_FALSE(pursuit.Contains(9));
  EXPECT_TRUE(LayerMask::Of(40).Contains(8));  // layers wrap mod 32
}

}  // namespace
