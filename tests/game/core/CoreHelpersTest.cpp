// Numeric, vector, transform, layer and event helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "game/core/ActionExtentions.h"
#include "game/core/C.h"
#include "game/core/MaskExtentions.h"
#include "game/core/MathExtentions.h"
#include "game/core/OtherExtentions.h"
#include "game/core/TransformExtensions.h"
#include "game/core/VectorExtentions.h"

using engine::Vector3;

// The two overloads treat their bounds differently: with ints both ends belong to the range, so
// [0, 4] holds five values, while with floats the upper bound wraps to the lower one.
TEST(MathExtentionsTest, RepeatWrapsIntoItsRange) {
  struct Case { int value, lo, hi, expected; };
  // The int period is hi - lo + 1. In [0, 2] that is 3, so 7 becomes 7 - 2 * 3 = 1 and -4 becomes
  // -4 + 2 * 3 = 2. A range of one value can only answer that value.
  const Case ints[] = {
      {5, 0, 4, 0}, {-1, 0, 4, 4}, {7, 0, 2, 1}, {-4, 0, 2, 2}, {2, 0, 2, 2}, {0, 0, 2, 0},
      {1000000001, 0, 2, 2},  // far away: same answer as repeated subtraction
      {3, 3, 3, 3}, {9, 3, 3, 3},
      {5, 4, 1, 4},  // inverted range: a caller bug, answers minValue instead of looping forever
  };
  for (const Case& c : ints)
    EXPECT_EQ(MathExtentions::Repeat(c.value, c.lo, c.hi), c.expected) << c.value << " in [" << c.lo << ", " << c.hi << "]";

  struct FloatCase { float value, lo, hi, expected; };
  // The float period is hi - lo: 7.5 in [0, 3) loses 3 twice and gives 1.5. For -1e-9, adding 3
  // gives exactly 3.0f in float precision, which is outside the range, so 0 is expected. NaN and
  // infinity have no place in the range and answer the lower bound.
  const FloatCase floats[] = {
      {3.0f, 0, 3, 0.0f},  // upper bound excluded
      {-1.0f, 0, 3, 2.0f}, {7.5f, 0, 3, 1.5f}, {-0.5f, -1, 1, -0.5f}, {1.0f, -1, 1, -1.0f},
      {-1e-9f, 0, 3, 0.0f},  // would round up to the excluded bound
      {1.0f, 2, 2, 2.0f},    // empty range
      {NAN, 0, 3, 0.0f}, {INFINITY, 0, 3, 0.0f},
  };
  for (const FloatCase& c : floats)
    EXPECT_FLOAT_EQ(MathExtentions::Repeat(c.value, c.lo, c.hi), c.expected) << c.value;
}

TEST(MathExtentionsTest, ToIntRoundsHalvesToEvenAndClampsBehave) {
  // The ties tell this rounding from half-away-from-zero, which would give 3 for 2.5 and -3 for
  // -2.5. Converting NaN to int is undefined in C++, so its 0 has to be a chosen answer.
  const std::pair<float, int> rounding[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {2.51f, 3}, {-0.49f, 0}, {NAN, 0}};
  for (auto [v, expected] : rounding) EXPECT_EQ(MathExtentions::ToInt(v), expected) << v;

  // Without explicit limits the range is 0 to 1, for Clamp and AbsClamp alike.
  EXPECT_FLOAT_EQ(MathExtentions::Clamp(1.5f), 1.0f);
  EXPECT_FLOAT_EQ(MathExtentions::Clamp(-0.5f), 0.0f);
  EXPECT_FLOAT_EQ(MathExtentions::Clamp(5.0f, 1.0f, 3.0f), 3.0f);
  EXPECT_FLOAT_EQ(MathExtentions::AbsClamp(-0.25f), 0.25f);
  EXPECT_FLOAT_EQ(MathExtentions::AbsClamp(-7.0f), 1.0f);
  // The sign is dropped before the limits apply: -7 becomes 7 and is then cut to 5. Clamping first
  // would give 2.
  EXPECT_FLOAT_EQ(MathExtentions::AbsClamp(-7.0f, 2.0f, 5.0f), 5.0f);
  EXPECT_FLOAT_EQ(MathExtentions::AbsClamp(0.5f, 2.0f, 5.0f), 2.0f);
  EXPECT_EQ(MathExtentions::Abs(-3), 3);
  // The magnitude of the smallest int is one more than the largest int, so plain negation would
  // overflow. The result saturates instead.
  EXPECT_EQ(MathExtentions::Abs(std::numeric_limits<int>::min()), std::numeric_limits<int>::max());
  EXPECT_FLOAT_EQ(MathExtentions::Abs(-2.5f), 2.5f);

  // Both factors convert from metres per second: 10 m/s is 36 km/h, and one m/s is 3600 / 1609.344
  // = 2.2369 mph.
  EXPECT_FLOAT_EQ(Rovan::C::KPHMult * 10.0f, 36.0f);
  EXPECT_FLOAT_EQ(Rovan::C::MPHMult, 2.2369363f);
}

TEST(VectorExtentionsTest, SuperSmoothLerpFollowsAMovingTarget) {
  EXPECT_EQ(VectorExtentions::ZeroHeight(Vector3(1, 2, 3)), Vector3(1, 0, 3));

  // A target standing still: plain exponential approach, current -> target by e^-k.
  const Vector3 still = VectorExtentions::SuperSmoothLerp(Vector3(0), Vector3(10, 0, 0), Vector3(10, 0, 0), 0.5f, 2.0f);
  // Half a second at rate 2 gives k = 1, so the position covers 1 - 1/e of the 10 m, about 6.32.
  EXPECT_NEAR(still.x, 10.0f * (1.0f - std::exp(-1.0f)), 1e-5f);

  // A target moving at constant speed, followed frame by frame, ends a fixed lag
  // behind it: speed / rate = 5 m/s / 4 1/s = 1.25 m.
  Vector3 pos(0.0f), target(0.0f);
  // 600 frames are 10 s. At rate 4 the start-up error shrinks by e^-40, so only the steady lag
  // remains to be measured.
  for (int i = 0; i < 600; ++i) {
    const Vector3 next = target + Vector3(0, 0, 5.0f / 60.0f);
    // Both ends of the target's move are passed, so its motion within the frame counts. Smoothing
    // towards next alone would settle at (5/60) / (e^(4/60) - 1), about 1.209 m, and miss the
    // tolerance below.
    pos = VectorExtentions::SuperSmoothLerp(pos, target, next, 1.0f / 60.0f, 4.0f);
    // This must follow the call: the end of this frame's move is the start of the next one.
    target = next;
  }
  EXPECT_NEAR(target.z - pos.z, 1.25f, 1e-3f);

  // No time passed (a paused frame) or no speed: stays put instead of NaN.
  EXPECT_EQ(VectorExtentions::SuperSmoothLerp(Vector3(1, 2, 3), Vector3(0), Vector3(5), 0.0f, 4.0f), Vector3(1, 2, 3));
  EXPECT_EQ(VectorExtentions::SuperSmoothLerp(Vector3(1, 2, 3), Vector3(0), Vector3(5), 0.1f, 0.0f), Vector3(1, 2, 3));
}

TEST(ActionExtentionsTest, SafeInvokeSkipsEmptyEventsAndCallsInOrder) {
  engine::Event<> none;
  engine::Event<float> one;
  engine::Event<int, const std::string&> two;
  ActionExtentions::SafeInvoke(none);  // no subscribers: nothing happens, nothing thrown
  ActionExtentions::SafeInvoke(one, 1.0f);
  ActionExtentions::SafeInvoke(two, 1, "x");

  std::vector<std::string> calls;
  one.Add([&](float v) { calls.push_back("a" + std::to_string(static_cast<int>(v))); });
  one.Add([&](float v) { calls.push_back("b" + std::to_string(static_cast<int>(v))); });
  two.Add([&](int i, const std::string& s) { calls.push_back(s + std::to_string(i)); });
  ActionExtentions::SafeInvoke(one, 3.0f);
  ActionExtentions::SafeInvoke(two, 7, "c");
  // One comparison checks three things: subscribers run in the order they were added, each gets
  // the arguments unchanged, and the earlier calls on the empty events left nothing behind.
  EXPECT_EQ(calls, (std::vector<std::string>{"a3", "b3", "c7"}));

  none.Add([] { throw std::runtime_error("subscriber"); });
  EXPECT_THROW(ActionExtentions::SafeInvoke(none), std::runtime_error);  // not swallowed
}

TEST(TransformExtensionsTest, CoordinatesAncestryAndTopmostComponent) {
  engine::Runtime rt;
  struct Marker : engine::Behaviour {};
  auto& root = rt.ActiveScene().CreateObject("Root");
  auto& mid = rt.ActiveScene().CreateObject("Mid");
  auto& leaf = rt.ActiveScene().CreateObject("Leaf");
  mid.GetTransform().SetParent(&root.GetTransform());
  leaf.GetTransform().SetParent(&mid.GetTransform());
  root.GetTransform().SetPosition(Vector3(10, 0, 0));
  mid.GetTransform().SetLocalPosition(Vector3(1, 2, 3));

  // The global setter works through the parent: with the root at x = 10, a global x of 4 needs a
  // local x of 4 - 10 = -6. The other two axes must stay as they were.
  TransformExtensions::SetGlobalX(mid.GetTransform(), 4.0f);
  EXPECT_EQ(mid.GetTransform().Position(), Vector3(4, 2, 3));
  EXPECT_EQ(mid.GetTransform().LocalPosition(), Vector3(-6, 2, 3));
  TransformExtensions::SetLocalY(mid.GetTransform(), 5.0f);
  TransformExtensions::SetLocalZ(mid.GetTransform(), -1.0f);
  EXPECT_EQ(mid.GetTransform().LocalPosition(), Vector3(-6, 5, -1));

  // The helper is a template that takes even this local type, because it needs just a getter and a
  // setter for the anchored position.
  struct Rect {
    Vector3 p{1, 2, 3};
    Vector3 AnchoredPosition3D() const { return p; }
    void SetAnchoredPosition3D(const Vector3& v) { p = v; }
  } rect;
  TransformExtensions::SetAnchoredY(rect, 9.0f);
  EXPECT_EQ(rect.p, Vector3(1, 9, 3));

  // Only strict ancestors count, at any depth: a transform is not its own parent, a descendant is
  // not a parent, and null answers false.
  EXPECT_FALSE(TransformExtensions::CheckParent(leaf.GetTransform(), &leaf.GetTransform()));
  EXPECT_TRUE(TransformExtensions::CheckParent(leaf.GetTransform(), &root.GetTransform()));
  EXPECT_TRUE(TransformExtensions::CheckParent(leaf.GetTransform(), &mid.GetTransform()));
  EXPECT_FALSE(TransformExtensions::CheckParent(root.GetTransform(), &leaf.GetTransform()));
  EXPECT_FALSE(TransformExtensions::CheckParent(leaf.GetTransform(), nullptr));

  EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(leaf.GetTransform()), nullptr);
  leaf.AddComponent<Marker>();  // the object itself does not count
  auto& midMarker = mid.AddComponent<Marker>();
  // The middle object is the highest one with a Marker at this point. Once the root has one too,
  // the search must not stop at the nearest match.
  EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(leaf.GetTransform()), &midMarker);
  auto& rootMarker = root.AddComponent<Marker>();
  root.SetActive(false);  // inactive ancestors still count
  EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(leaf.GetTransform()), &rootMarker);
}

TEST(OtherExtentionsTest, LayersGoDownTheWholeTreeAndMasksTestBits) {
  engine::Runtime rt;
  struct Marker : engine::Behaviour {};
  auto& root = rt.ActiveScene().CreateObject("Root");
  // The order matters below: the root is at index 0 and the first child at index 1, followed by
  // that child's own child.
  std::vector<engine::SceneObject*> all{&root};
  for (int i = 0; i < 2; ++i) {
    auto& child = rt.ActiveScene().CreateObject("C" + std::to_string(i));
    child.GetTransform().SetParent(&root.GetTransform());
    auto& grandChild = rt.ActiveScene().CreateObject("G" + std::to_string(i));
    grandChild.GetTransform().SetParent(&child.GetTransform());
    grandChild.SetActive(false);  // inactive objects are included
    all.push_back(&child);
    all.push_back(&grandChild);
  }
  OtherExtentions::SetLayerRecursively(root, 9);
  for (auto* o : all) EXPECT_EQ(o->Layer(), 9) << o->Name();

  auto& marker = all[1]->AddComponent<Marker>();
  // The helper takes a component but switches the object that owns it, and leaves the parent
  // alone.
  OtherExtentions::SetActive(marker, false);
  EXPECT_FALSE(all[1]->ActiveSelf());
  EXPECT_TRUE(root.ActiveSelf());

  // The literals are unsigned so that bit 31 can be set without shifting into an int's sign bit.
  const engine::LayerMask mask{(1u << 9) | (1u << 31)};
  EXPECT_TRUE(MaskExtentions::LayerInMask(mask, 9));
  EXPECT_TRUE(MaskExtentions::LayerInMask(mask, 41));  // layer mod 32
  EXPECT_TRUE(MaskExtentions::LayerInMask(mask, -1));  // bit 31
  EXPECT_FALSE(MaskExtentions::LayerInMask(mask, 8));
}
