// Lifecycle order, activation, deferred destruction and lookups through the real frame loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

// Shared by the components below, so one list shows how calls on different objects interleave.
std::vector<std::string> gCalls;

/// Records every lifecycle call as "<object>.<Hook>".
class Recorder : public Behaviour {
 public:
  void OnCreate() override { Add("Create"); }
  void OnEnable() override { Add("Enable"); }
  void OnStart() override { Add("Start"); }
  void OnFixedStep() override { Add("Fixed"); }
  void OnUpdate() override { Add("Update"); }
  void OnLateUpdate() override { Add("Late"); }
  void OnDisable() override { Add("Disable"); }
  void OnDestroy() override { Add("Destroy"); }
  // Reads the owner's name on each call, so the owner must still be reachable during OnDestroy.
  void Add(const char* hook) { gCalls.push_back(Owner().Name() + "." + hook); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, but the global list would carry over.
  void SetUp() override { gCalls.clear(); }
  Runtime rt;
};

TEST_F(LifecycleTest, CallOrderAcrossFrames) {
  auto& o = rt.ActiveScene().CreateObject("A");
  o.AddComponent<Recorder>();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A.Create", "A.Enable"}));  // synchronous, no start yet
  gCalls.clear();
  rt.RunFrame(0.02f);  // exactly one fixed step
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A.Start", "A.Fixed", "A.Update", "A.Late"}));
  gCalls.clear();
  o.SetActive(false);
  o.SetActive(false);  // same value again: nothing
  o.SetActive(true);
  // Start is not repeated: reactivation brings only Disable and Enable.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A.Disable", "A.Enable"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsCreationButNoFrameCalls) {
  auto& o = rt.ActiveScene().CreateObject("A");
  o.SetActive(false);
  auto& r = o.AddComponent<Recorder>();
  EXPECT_TRUE(gCalls.empty());  // never active: no creation call yet
  // Disabled before its first activation, so activating the object below creates the component
  // without enabling it.
  r.SetEnabled(false);
  o.SetActive(true);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A.Create"}));
  gCalls.clear();
  rt.RunFrames(2, 0.02f);
  EXPECT_TRUE(gCalls.empty());
  r.SetEnabled(true);
  rt.RunFrame(0.02f);
  // The postponed Start still comes before the component's first fixed step.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A.Enable", "A.Start", "A.Fixed", "A.Update", "A.Late"}));
}

/// Activates a sibling in its creation call (a car picker choosing the car).
class Activator : public Behaviour {
 public:
  Ref<SceneObject> Target;
  void OnCreate() override {
    gCalls.push_back("Activator.Create");
    // Activation runs the target's hooks inside this call, which is why Car.Create and Car.Enable
    // directly follow Activator.Create in the test below.
    Target->SetActive(true);
  }
  void OnStart() override { gCalls.push_back("Activator.Start"); }
  template <class B> static void Reflect(B& b) { b.Field("Target", &Activator::Target); }
};

TEST_F(LifecycleTest, SceneLoadRunsEveryCreationBeforeAnyStart) {
  rt.SetBuildScenes({{"level", "", [](Scene& s) {
                       auto& car = s.CreateObject("Car");
                       car.SetActive(false);
                       car.AddComponent<Recorder>();
                       auto& picker = s.CreateObject("Picker");
                       // Target is assigned after AddComponent returns, yet OnCreate dereferences
                       // it. Creation calls must therefore wait until the scene builder has
                       // finished, unlike the synchronous ones in CallOrderAcrossFrames.
                       picker.AddComponent<Activator>().Target = &car;
                       s.CreateObject("Other").AddComponent<Recorder>();
                     }}});
  ASSERT_TRUE(rt.LoadScene("level"));
  rt.RunFrame(0.01f);  // the load happens at the end of this frame
  rt.RunFrame(0.01f);
  std::vector<std::string> expected = {"Activator.Create", "Car.Create", "Car.Enable", "Other.Create", "Other.Enable"};
  // Guards the iterator ranges below, which read five creation entries and three starts.
  ASSERT_GE(gCalls.size(), expected.size() + 3);
  EXPECT_EQ(std::vector<std::string>(gCalls.begin(), gCalls.begin() + 5), expected);
  // All starts come after all creation calls.
  std::vector<std::string> starts(gCalls.begin() + 5, gCalls.begin() + 8);
  // Starts follow the order in which the objects were made, so Car comes first although Activator
  // was created before it.
  EXPECT_EQ(starts, (std::vector<std::string>{"Car.Start", "Activator.Start", "Other.Start"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfThePhase) {
  struct SelfDestroyer : Behaviour {
    bool aliveAfterRequest = false;
    int updates = 0;
    void OnUpdate() override {
      ++updates;
      GetRuntime().Destroy(Owner());
      // A reference taken after the request still tests true, since the object dies only when the
      // phase ends.
      aliveAfterRequest = Ref<SceneObject>(Owner()) ? true : false;
    }
  };
  auto& o = rt.ActiveScene().CreateObject("Doomed");
  auto& d = o.AddComponent<SelfDestroyer>();
  Ref<SceneObject> ref(o);
  Ref<SelfDestroyer> cref(d);
  static Ref<SceneObject> sStatic;  // process-wide refs also test null afterwards
  sStatic = &o;
  rt.RunFrame(0.01f);
  // d is a plain reference to a destroyed component, readable only because its memory is kept for
  // now.
  EXPECT_TRUE(d.aliveAfterRequest);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  EXPECT_FALSE(sStatic);
  EXPECT_EQ(cref->updates, 1);  // zombie memory stays readable
  rt.RunFrame(0.01f);
  EXPECT_EQ(rt.ActiveScene().Roots().size(), 0u);
  // The static outlives this test's Runtime, so it is cleared while the Runtime still exists.
  sStatic.Reset();
}

TEST_F(LifecycleTest, ZombiesOutliveTheirSceneSafely) {
  rt.SetBuildScenes({{"a", "", [](Scene& s) {
                       auto& parent = s.CreateObject("Parent");
                       auto& child = s.CreateObject("Child");
                       child.GetTransform().SetParent(&parent.GetTransform());
                       child.AddComponent<Recorder>();
                     }},
                     {"b", "", [](Scene&) {}}});
  rt.LoadScene("a");
  // Carries out the queued load at once, without running a frame.
  rt.ApplyPendingSceneLoad();
  Recorder* r = rt.FindObjectOfType<Recorder>();
  Ref<Recorder> zombie(r);
  rt.Destroy(r->Owner());
  rt.RunFrame(0.01f);
  rt.LoadScene("b");  // frees the old scene and the parent
  rt.RunFrames(2, 0.01f);
  ASSERT_FALSE(zombie);
  // Opened this late so that only errors from the calls on the zombie are counted.
  LogCapture capture;
  zombie->GetTransform().SetPosition({1, 2, 3});  // logged no-op, never a crash
  // The parent is already freed, so the position must not be worked out through it.
  EXPECT_TRUE(math::Equal(zombie->GetTransform().Position(), Vector3(0.0f)));
  zombie->Owner().SetActive(true);
  EXPECT_FALSE(zombie->Owner().ActiveInHierarchy());
  // The two errors match the two attempted writes, SetPosition and SetActive.
  EXPECT_EQ(capture.Count(LogLevel::Error, "destroyed object"), 2);
}

TEST_F(LifecycleTest, DestroyingOneComponentKeepsTheObject) {
  auto& o = rt.ActiveScene().CreateObject("A");
  auto& r = o.AddComponent<Recorder>();
  rt.RunFrame(0.01f);
  gCalls.clear();
  rt.Destroy(r);
  rt.Destroy(r);  // a second request is harmless
  EXPECT_TRUE(Ref<Recorder>(r));
  rt.FlushDestruction();
  // One Disable and one Destroy, although destruction was requested twice.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A.Disable", "A.Destroy"}));
  EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
  EXPECT_TRUE(Ref<SceneObject>(o));
}

struct Linked : Behaviour {
  Ref<Linked> other;
};

// Destroyed memory stays readable through Refs for a grace of frames, then is
// freed even when destroyed objects point at each other (or a cache still holds
// them); an object nobody points at goes at the end of its frame.
TEST_F(LifecycleTest, DestroyedMemoryIsReleasedAfterTheGraceEvenInACycle) {
  rt.RunFrame(0.01f);
  const size_t before = Object::LiveCount();
  auto& lone = rt.ActiveScene().CreateObject("Lone");
  auto& a = rt.ActiveScene().CreateObject("A");
  auto& b = rt.ActiveScene().CreateObject("B");
  auto& child = rt.ActiveScene().CreateObject("Child");
  child.GetTransform().SetParent(&a.GetTransform());
  Linked& la = a.AddComponent<Linked>();
  Linked& lb = b.AddComponent<Linked>();
  child.AddComponent<Linked>().other = &la;
  la.other = &lb;
  lb.other = &la;
  rt.RunFrame(0.01f);
  Ref<Linked> outside(la);
  rt.Destroy(lone);
  rt.Destroy(a);
  rt.Destroy(b);
  rt.RunFrame(0.01f);
  EXPECT_EQ(rt.ZombieCount(), 2u);  // A and B hold each other; Lone is gone
  rt.RunFrames(10, 0.01f);
  ASSERT_FALSE(outside);
  ASSERT_NE(outside.Get(), nullptr);  // still readable within the grace
  EXPECT_EQ(outside->other.Get(), &lb);
  rt.RunFrames(static_cast<int>(Runtime::cZombieGraceFrames), 0.01f);
  EXPECT_EQ(outside.Get(), nullptr);
  EXPECT_EQ(rt.ZombieCount(), 0u);
  EXPECT_EQ(Object::LiveCount(), before);
}

// The destroy takes the subtree as it is when the destruction takes effect: a
// child moved out after the request lives on as if never asked about, and one
// that was asked for itself still goes.
TEST_F(LifecycleTest, ChildMovedOutOfADoomedSubtreeLivesOn) {
  struct Counter : Behaviour {
    int updates = 0;
    void OnUpdate() override { ++updates; }
  };
  auto& parent = rt.ActiveScene().CreateObject("Parent");
  auto& keep = rt.ActiveScene().CreateObject("Keep");
  auto& doomed = rt.ActiveScene().CreateObject("Doomed");
  keep.GetTransform().SetParent(&parent.GetTransform());
  doomed.GetTransform().SetParent(&parent.GetTransform());
  auto& grandchild = rt.ActiveScene().CreateObject("Grandchild");
  grandchild.GetTransform().SetParent(&keep.GetTransform());
  Counter& keepCounter = keep.AddComponent<Counter>();
  Counter& grandCounter = grandchild.AddComponent<Counter>();
  Counter& doomedCounter = doomed.AddComponent<Counter>();
  auto& late = rt.ActiveScene().CreateObject("AddedAfterRequest");
  rt.RunFrame(0.01f);
  Ref<SceneObject> keepRef(keep), grandRef(grandchild), doomedRef(doomed), parentRef(parent);

  rt.Destroy(parent);
  rt.Destroy(doomed);  // asked for itself as well: moving it out does not save it
  late.GetTransform().SetParent(&keep.GetTransform());  // refused: its new parent is doomed
  Counter& lateCounter = keep.AddComponent<Counter>();  // added while doomed, then revived with it
  EXPECT_TRUE(keep.IsDestroyRequested());
  keep.GetTransform().SetParent(nullptr);
  doomed.GetTransform().SetParent(nullptr);
  EXPECT_FALSE(keep.IsDestroyRequested());
  EXPECT_FALSE(grandchild.IsDestroyRequested());
  EXPECT_FALSE(keepCounter.IsDestroyRequested());
  EXPECT_TRUE(doomed.IsDestroyRequested());
  rt.FlushDestruction();

  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(doomedRef);
  ASSERT_TRUE(keepRef);
  ASSERT_TRUE(grandRef);
  EXPECT_EQ(late.Parent(), nullptr);
  const int before = keepCounter.updates, grandBefore = grandCounter.updates;
  (void)doomedCounter;
  rt.RunFrames(3, 0.01f);
  EXPECT_EQ(keepCounter.updates, before + 3);
  EXPECT_EQ(grandCounter.updates, grandBefore + 3);
  EXPECT_EQ(lateCounter.updates, 3);  // its start was not lost while it was doomed

  rt.Destroy(keep);  // a later destroy works as for any object
  rt.RunFrame(0.01f);
  EXPECT_FALSE(keepRef);
  EXPECT_FALSE(grandRef);
}

// A child can never join a subtree that is destroyed or about to be: the
// request is refused with an error line and the child stays where it was.
TEST_F(LifecycleTest, ParentingUnderADestroyedObjectIsRefused) {
  auto& home = rt.ActiveScene().CreateObject("Home");
  auto& child = rt.ActiveScene().CreateObject("Child");
  child.GetTransform().SetParent(&home.GetTransform());
  auto& requested = rt.ActiveScene().CreateObject("Requested");
  auto& gone = rt.ActiveScene().CreateObject("Gone");
  Ref<SceneObject> goneRef(gone);
  rt.Destroy(gone);
  rt.FlushDestruction();
  rt.Destroy(requested);
  {
    LogCapture capture;
    child.GetTransform().SetParent(&requested.GetTransform());
    child.GetTransform().SetParent(&goneRef->GetTransform());
    EXPECT_EQ(capture.Count(LogLevel::Error, "Cannot parent 'Child' under 'Requested': it is being destroyed"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Error, "Cannot parent 'Child' under 'Gone': it is destroyed"), 1);
  }
  EXPECT_EQ(child.Parent(), &home);
  rt.RunFrames(2, 0.01f);
  EXPECT_TRUE(Ref<SceneObject>(child));
  EXPECT_FALSE(child.IsDestroyRequested());
}

TEST_F(LifecycleTest, LookupOrderIsPreorderAndSkipsInactiveBranches) {
  auto& root = rt.ActiveScene().CreateObject("Root");
  // The explicit return type matters: plain deduction would drop the reference and try to return a
  // copy.
  auto make = [&](const char* name, SceneObject& parent) -> SceneObject& {
    auto& o = rt.ActiveScene().CreateObject(name);
    o.GetTransform().SetParent(&parent.GetTransform());
    o.AddComponent<Recorder>();
    return o;
  };
  root.AddComponent<Recorder>();
  auto& a = make("A", root);
  make("A1", a);
  auto& b = make("B", root);
  make("B1", b);
  make("C", root);
  // B1 keeps its own active flag but is hidden through its parent, so both vanish from the default
  // lookup.
  b.SetActive(false);
  a.GetComponent<Recorder>()->SetEnabled(false);  // disabled components are still found

  auto names = [](const std::vector<Recorder*>& list) {
    std::vector<std::string> out;
    for (auto* r : list) out.push_back(r->Owner().Name());
    return out;
  };
  // Each parent comes before its children, and A's whole branch before C.
  EXPECT_EQ(names(root.GetComponentsInChildren<Recorder>()), (std::vector<std::string>{"Root", "A", "A1", "C"}));
  EXPECT_EQ(names(root.GetComponentsInChildren<Recorder>(Inactive::Include)),
            (std::vector<std::string>{"Root", "A", "A1", "B", "B1", "C"}));
  // The path starts below the object searched from, so "Root" is not part of it.
  EXPECT_EQ(root.GetTransform().Find("B/B1")->Name(), "B1");  // inactive children included
  EXPECT_EQ(root.GetTransform().Find("B/X"), nullptr);
  EXPECT_EQ(names(rt.FindObjectsOfType<Recorder>()), (std::vector<std::string>{"Root", "A", "A1", "C"}));
}

struct Early : Behaviour {
  // Lower values run earlier; Late sets none and takes the default.
  static constexpr int cExecutionOrder = -100;
  void OnUpdate() override { gCalls.push_back("Early"); }
};
struct Late : Behaviour {
  void OnUpdate() override { gCalls.push_back("Normal"); }
};

TEST_F(LifecycleTest, ExecutionOrderBeatsCreationOrder) {
  // Late is created first on purpose, so creation order alone would give the opposite result.
  rt.ActiveScene().CreateObject("x").AddComponent<Late>();
  rt.ActiveScene().CreateObject("y").AddComponent<Early>();
  rt.RunFrame(0.01f);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"Early", "Normal"}));
}

/// Holds references inside and outside its own tree.
class Linker : public Behaviour {
 public:
  Ref<SceneObject> Inside;
  Ref<SceneObject> Outside;
  Ref<Linker> SelfRef;
  int RuntimeOnly = 0;  // not reflected: starts at its default in copies
  // Not reflected either, so finding it true in a copy proves that OnCreate ran on the copy
  // itself.
  bool CreatedFlag = false;
  void OnCreate() override { CreatedFlag = true; }
  void OnStart() override { gCalls.push_back("Linker.Start"); }
  // Lists the fields that Instantiate carries over; what is left out keeps its default in a copy.
  template <class B> static void Reflect(B& b) {
    b.Field("Inside", &Linker::Inside).Field("Outside", &Linker::Outside).Field("SelfRef", &Linker::SelfRef);
  }
};

TEST_F(LifecycleTest, InstantiateRemapsInsideReferencesAndKeepsOutsideOnes) {
  auto& outside = rt.ActiveScene().CreateObject("Outside");
  auto& tmpl = rt.ActiveScene().CreateObject("Car");
  auto& wheel = rt.ActiveScene().CreateObject("Wheel");
  wheel.GetTransform().SetParent(&tmpl.GetTransform());
  auto& link = tmpl.AddComponent<Linker>();
  link.Inside = &wheel;
  link.Outside = &outside;
  link.SelfRef = &link;
  link.RuntimeOnly = 7;
  tmpl.GetTransform().SetPosition({1, 2, 3});

  // Passing a component clones its whole object, children included, and returns the matching
  // component of the clone.
  Linker* copy = Instantiate(link);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &link);
  EXPECT_EQ(copy->Owner().Name(), "Car(Clone)");
  EXPECT_TRUE(copy->CreatedFlag);  // creation ran inside Instantiate
  // Start waits for a frame, and none has run here.
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "Linker.Start"), 0);
  // The copy must point at its own wheel, the first child of the clone, and not at the template's.
  EXPECT_EQ(copy->Inside.Get(), &copy->Owner().GetTransform().Child(0)->Owner());
  EXPECT_EQ(copy->Outside.Get(), &outside);
  EXPECT_EQ(copy->SelfRef.Get(), copy);
  EXPECT_EQ(copy->RuntimeOnly, 0);
  EXPECT_TRUE(math::Equal(copy->GetTransform().Position(), Vector3(1, 2, 3)));
}

TEST_F(LifecycleTest, TimeScaleChangesStepsPerSecondNotTheirLength) {
  struct Counter : Behaviour {
    int steps = 0;
    float seenDelta = 0;
    void OnFixedStep() override {
      ++steps;
      // Inside a fixed step, Delta reports the length of the step and not that of the frame.
      seenDelta = GetTime().Delta();
    }
  };
  auto& c = rt.ActiveScene().CreateObject("c").AddComponent<Counter>();
  rt.GetTime().SetScale(0.3f);
  rt.RunFrames(100, 0.01f);  // one real second
  // 100 frames of 0.01 s at scale 0.3 give 0.3 s of scaled time, and 0.3 / 0.02 = 15 steps.
  EXPECT_EQ(c.steps, 15);
  EXPECT_FLOAT_EQ(c.seenDelta, 0.02f);
  EXPECT_EQ(rt.GetTime().FrameCount(), 100u);
}

}  // namespace
