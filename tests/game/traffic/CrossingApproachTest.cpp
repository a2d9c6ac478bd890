// A crossing approach through the real frame loop and real triggers: the
// permissions it mirrors from a running controller (a blink changes none),
// the pedestrians it counts and flags while they stand in its volume and for
// a second after they leave, and the crossing flag of the traffic's cars and
// bicycles in an approach and in a controller's own volume.
#include <string>
#include <vector>

#include "TrafficFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/traffic/SemaphoreMovementSide.h"
#include "kits/crowd/Bicycle.h"
#include "kits/crowd/TrafficCar.h"
#include "kits/crowd/Walker.h"

namespace rovan_test {
namespace {

using engine::crowd::WalkerAnim;
using Rovan::SemaphoreMovementSide;
using Rovan::ViewPeopleSemaphore;

/// A pedestrian whose speed the test sets, as the walking logic would.
struct TestWalker : engine::crowd::Walker {
  void SetSpeed(float v) { mCurrentSpeed = v; }
};

/// Opens the editor lists to the test.
struct Approach : SemaphoreMovementSide {
  using SemaphoreMovementSide::carSemaphores;
  using SemaphoreMovementSide::peopleSemaphores;
};

class CrossingApproachTest : public TrafficTest {
 protected:
  /// An approach volume of 6 x 3 x 8 m at the origin following the given heads.
  SemaphoreMovementSide& MakeApproach(std::vector<CarHead*> cars, std::vector<ViewPeopleSemaphore*> people) {
    engine::SceneObject& o = Object("Approach");
    o.SetActive(false);
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.SetSize(engine::Vector3(6.0f, 3.0f, 8.0f));
    box.SetTrigger(true);
    Approach& side = o.AddComponent<Approach>();
    for (CarHead* h : cars) side.carSemaphores.emplace_back(h);
    for (auto* p : people) side.peopleSemaphores.emplace_back(p);
    o.SetActive(true);
    return side;
  }

  /// An agent root with a kinematic body and a 0.6 m box on a child tagged `tag`, 20 m away.
  template <class T>
  T& Agent(const std::string& name, const std::string& tag, float x = 20.0f) {
    engine::SceneObject& root = Object(name);
    root.GetTransform().SetPosition(engine::Vector3(x, 1.0f, 0.0f));
    root.AddComponent<engine::RigidBody>().SetKinematic(true);
    engine::SceneObject& c = Object(name + "Collider", &root);
    c.SetTag(tag);
    auto& box = c.AddComponent<engine::BoxCollider>();
    box.SetSize(engine::Vector3(0.6f));
    box.SetTrigger(tag == "People");
    return root.AddComponent<T>();
  }
  static void Move(engine::Component& agent, float x) {
    agent.Owner().GetTransform().SetPosition(engine::Vector3(x, 1.0f, 0.0f));
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / cDt + 0.5f); ++i) Frame();
  }
};

TEST_F(CrossingApproachTest, PermissionsFollowTheLampSwitchesNotTheBlink) {
  // The one-way crossing of the controller tests: car green 2 s .. 15 s and a
  // blink from 13 s, pedestrian green 18 s .. 29 s and a blink from 27 s.
  CarHead& car = Car("Car");
  ViewPeopleSemaphore& people = People("People");
  Controller<Crossing<Rovan::OneWaySemaphoreSystem>>(Timing{}, {&car}, {&people});
  Place();
  SemaphoreMovementSide& side = MakeApproach({&car}, {&people});
  struct Change {
    float time;
    bool forward, people;
  };
  std::vector<Change> got;
  bool sawDarkGreen = false, sawDarkWalk = false;
  for (int i = 0; i <= static_cast<int>(33.0f / cDt); ++i) {
    Frame();
    const bool f = side.ForwardMoveState(), p = side.PeopleMoveState();
    if (got.empty() || got.back().forward != f || got.back().people != p) got.push_back({i * cDt, f, p});
    EXPECT_FALSE(side.ArrowMoveState());
    if (f && Show(car) == "----") sawDarkGreen = true;
    if (p && Show(people) == "--") sawDarkWalk = true;
  }
  const float fr = cDt;
  const std::vector<Change> want = {{0.0f, false, false}, {2.0f, true, false},         {15.0f + 7 * fr, false, false},
                                    {18.0f + 7 * fr, false, true}, {29.0f + 14 * fr, false, false}, {32.0f + 14 * fr, true, false}};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].time, want[i].time, 0.5f * cDt) << "change " << i;
    EXPECT_EQ(got[i].forward, want[i].forward) << "change " << i;
    EXPECT_EQ(got[i].people, want[i].people) << "change " << i;
  }
  EXPECT_TRUE(sawDarkGreen) << "the car green blinked dark while going straight stayed allowed";
  EXPECT_TRUE(sawDarkWalk);
  // The crowd reads the same through the kit's interface.
  const engine::crowd::CrossingApproach& view = side;
  EXPECT_EQ(view.forwardMoveState(), side.ForwardMoveState());
  EXPECT_FALSE(view.flicker());
}

TEST_F(CrossingApproachTest, ArrowPermissionFollowsTheArrowOfATogetherCrossing) {
  CarHead& first = Car("First");
  ViewPeopleSemaphore& people = People("People");
  auto& ctl = Controller<TwoWayCrossing<Rovan::TogetherArrowSemaphoreSystem>>(Timing{}, {&first}, {&people});
  ctl.blockFirstWay = true;
  Place();
  SemaphoreMovementSide& side = MakeApproach({&first}, {});
  int both = 0, either = 0;
  for (int i = 0; i < static_cast<int>(17.5f / cDt); ++i) {
    Frame();
    both += side.ForwardMoveState() && side.ArrowMoveState();
    either += side.ForwardMoveState() != side.ArrowMoveState();
  }
  EXPECT_NEAR(both * cDt, 13.0f, 0.2f) << "green and arrow together from 2 s to the end of the blink";
  EXPECT_EQ(either, 0);
  EXPECT_FALSE(side.ForwardMoveState() || side.ArrowMoveState()) << "yellow and red now";
}

TEST_F(CrossingApproachTest, PedestrianFlagsInTheVolumeAndForOneSecondAfterLeaving) {
  ViewPeopleSemaphore& people = People("People");
  people.ChangeRed(true);
  SemaphoreMovementSide& side = MakeApproach({}, {&people});
  TestWalker& a = Agent<TestWalker>("A", "People");
  TestWalker& b = Agent<TestWalker>("B", "People");
  Run(0.1f);
  EXPECT_EQ(side.RoamersOnCrosswalk(), 0);
  EXPECT_FALSE(side.IsRoamersMoving()) << "empty";

  Move(a, 0.0f);
  Move(b, 1.5f);
  a.SetSpeed(0.05f);
  b.SetSpeed(0.09f);
  Run(0.1f);
  EXPECT_EQ(side.RoamersOnCrosswalk(), 2);
  EXPECT_TRUE(a.insideCrossing && a.redLight);
  EXPECT_TRUE(b.insideCrossing && b.redLight);
  EXPECT_FALSE(side.IsRoamersMoving()) << "both slower than 0.1 m/s";
  b.SetSpeed(0.1f);
  EXPECT_TRUE(side.IsRoamersMoving());

  // Set again in every step, not only on entering.
  a.insideCrossing = a.redLight = false;
  Run(0.05f);
  EXPECT_TRUE(a.insideCrossing && a.redLight);

  // Green: the red-light flag goes in the next step.
  people.ChangeRed(false);
  people.ChangeGreen(true);
  Run(0.03f);
  EXPECT_TRUE(a.insideCrossing);
  EXPECT_FALSE(a.redLight);
  people.ChangeGreen(false);
  people.ChangeRed(true);
  Run(0.05f);
  EXPECT_TRUE(a.redLight);

  // A leaves: counted out at once, flags kept for a second, then cleared and its animation restored.
  a.previousAnimState = WalkerAnim::Walk;
  a.animState = WalkerAnim::Idle;
  Move(a, 20.0f);
  Run(0.05f);
  EXPECT_EQ(side.RoamersOnCrosswalk(), 1);
  Run(0.85f);
  EXPECT_TRUE(a.insideCrossing && a.redLight) << "still within the second";
  EXPECT_EQ(a.animState, WalkerAnim::Idle);
  Run(0.2f);
  EXPECT_FALSE(a.insideCrossing);
  EXPECT_FALSE(a.redLight);
  EXPECT_EQ(a.animState, WalkerAnim::Walk);
  EXPECT_TRUE(b.insideCrossing && b.redLight) << "B is still inside";
}

TEST_F(CrossingApproachTest, APedestrianDestroyedInsideNoLongerHoldsTheCars) {
  ViewPeopleSemaphore& people = People("People");
  SemaphoreMovementSide& side = MakeApproach({}, {&people});
  TestWalker& a = Agent<TestWalker>("A", "People", 0.0f);
  Agent<TestWalker>("B", "People", 1.0f);
  Run(0.1f);
  ASSERT_EQ(side.RoamersOnCrosswalk(), 2);
  rt.Destroy(a.Owner());
  Run(0.1f);
  EXPECT_EQ(side.RoamersOnCrosswalk(), 1);
}

TEST_F(CrossingApproachTest, ADestroyedApproachNoLongerListensToItsLamps) {
  // Lamps outlive an approach (a scene edit, a removed crossing arm): their
  // reports must not reach it once it is gone.
  CarHead& car = Car("Car");
  ViewPeopleSemaphore& people = People("People");
  SemaphoreMovementSide& side = MakeApproach({&car}, {&people});
  ASSERT_EQ(car.OnCarGreenChanged.SubscriberCount(), 1);
  rt.Destroy(side.Owner());
  Run(0.05f);
  EXPECT_EQ(car.OnCarGreenChanged.SubscriberCount(), 0);
  EXPECT_EQ(car.OnArrowChanged.SubscriberCount(), 0);
  EXPECT_EQ(people.OnPeopleGreenChanged.SubscriberCount(), 0);
  car.ChangeGreen(true);
  people.ChangeGreen(true);
}

TEST_F(CrossingApproachTest, TaggedCollidersWithoutTheirAgentAreIgnored) {
  SemaphoreMovementSide& side = MakeApproach({}, {});
  // The right tags on plain bodies: no agent to flag, nothing counted, nothing breaks.
  Agent<engine::RigidBody>("Crate", "People", 0.0f);
  Agent<engine::RigidBody>("Van", "Car", 1.0f);
  Agent<engine::RigidBody>("Trike", "Bcycle", -1.0f);
  // An agent whose collider carries another tag is not flagged.
  auto& untagged = Agent<engine::crowd::TrafficCar>("Other", "Player", 2.0f);
  Run(0.2f);
  EXPECT_EQ(side.RoamersOnCrosswalk(), 0);
  EXPECT_FALSE(untagged.insideCrossing);
}

struct VolumeCase {
  const char* name;
  bool controllerVolume;  // else an approach
  bool bicycle;           // else a traffic car
};

class TrafficFlagTest : public CrossingApproachTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(TrafficFlagTest, InsideWhileStayingClearedOnLeaving) {
  const VolumeCase& c = GetParam();
  if (c.controllerVolume) {
    CarHead& car = Car("Car");
    ViewPeopleSemaphore& people = People("People");
    Controller<Crossing<Rovan::OneWaySemaphoreSystem>>(Timing{}, {&car}, {&people});
    auto& box = pending->AddComponent<engine::BoxCollider>();
    box.SetSize(engine::Vector3(12.0f, 4.0f, 12.0f));
    box.SetTrigger(true);
    Place();
  } else {
    MakeApproach({}, {});
  }
  bool* inside = nullptr;
  engine::Component* agent = nullptr;
  if (c.bicycle) {
    auto& b = Agent<engine::crowd::Bicycle>("Bike", "Bcycle");
    inside = &b.insideCrossing;
    agent = &b;
  } else {
    auto& car = Agent<engine::crowd::TrafficCar>("Traffic", "Car");
    inside = &car.insideCrossing;
    agent = &car;
  }
  Run(0.1f);
  EXPECT_FALSE(*inside);
  Move(*agent, 0.5f);
  Run(0.1f);
  EXPECT_TRUE(*inside);
  *inside = false;
  Run(0.05f);
  EXPECT_TRUE(*inside) << "set in every step it stays";
  Move(*agent, 20.0f);
  Run(0.05f);
  EXPECT_FALSE(*inside) << "cleared on leaving";
}

INSTANTIATE_TEST_SUITE_P(Volumes, TrafficFlagTest,
                         ::testing::Values(VolumeCase{"ApproachCar", false, false}, VolumeCase{"ApproachBicycle", false, true},
                                           VolumeCase{"CrossingCar", true, false}, VolumeCase{"CrossingBicycle", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rovan_test
