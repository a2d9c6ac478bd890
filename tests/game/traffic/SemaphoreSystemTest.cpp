// A crossing's phases through the real frame loop: the lamp timeline of the
// one-way crossing (also with traffic in its volume), the order of ways and arrows of the two-way crossings,
// the green and arrow reports, the red shown outside a head's own phase, and
// zero or invalid durations that must neither stall nor crash the cycle.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TrafficFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "kits/crowd/TrafficCar.h"

namespace rovan_test {
namespace {

using Rovan::ViewPeopleSemaphore;

class SemaphoreSystemTest : public TrafficTest {
 protected:
  struct Change {
    float time;
    std::string car, people;
  };
  /// "A+g" "A-g" "B+a" "P+" ...: every report of the heads, in order.
  void Listen(CarHead& h, const std::string& way) {
    h.OnCarGreenChanged.Add([this, way](bool on) { log.push_back(way + (on ? "+g" : "-g")); });
    h.OnArrowChanged.Add([this, way](bool on) { log.push_back(way + (on ? "+a" : "-a")); });
  }
  void Listen(ViewPeopleSemaphore& h) {
    h.OnPeopleGreenChanged.Add([this](bool on) { log.push_back(on ? "P+" : "P-"); });
  }
  std::string Log() const {
    std::string s;
    for (const auto& e : log) s += e + " ";
    return s;
  }
  std::vector<std::string> log;
};

class OneWayTimingTest : public SemaphoreSystemTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OneWayTimingTest, OneWayCrossingRunsItsPhasesOnTime) {
  CarHead& car = Car("Car");
  ViewPeopleSemaphore& people = People("People");
  Controller<Crossing<Rovan::OneWaySemaphoreSystem>>(Timing{}, {&car}, {&people});
  engine::crowd::TrafficCar* traffic = nullptr;
  if (GetParam()) {
    // The crossing's volume with a traffic car standing in it and another
    // driving through: the phases keep their times.
    auto& box = pending->AddComponent<engine::BoxCollider>();
    box.SetSize(engine::Vector3(10.0f, 4.0f, 10.0f));
    box.SetTrigger(true);
    for (int i = 0; i < 2; ++i) {
      engine::SceneObject& root = Object("Traffic" + std::to_string(i));
      root.GetTransform().SetPosition(engine::Vector3(i ? -30.0f : 1.0f, 1.0f, 0.0f));
      root.AddComponent<engine::RigidBody>().SetKinematic(true);
      engine::SceneObject& hull = Object("Hull", &root);
      hull.SetTag("Car");
      hull.AddComponent<engine::BoxCollider>().SetSize(engine::Vector3(1.8f, 1.4f, 4.2f));
      auto& agent = root.AddComponent<engine::crowd::TrafficCar>();
      if (i) traffic = &agent;
    }
  }
  Place();
  EXPECT_EQ(Show(car), "R---") << "created red";
  EXPECT_EQ(Show(people), "R-");
  // yellow 2, green 10, blink 0.5 x 3, red 1, pedestrians 8. A blink tick
  // comes one frame after its countdown reaches 0 (it must drop below 0), so
  // tick n of a blink is n frames late.
  const float f = cDt;
  const std::vector<Change> want = {
      {0.0f, "RY--", "R-"},  {2.0f, "--G-", "R-"},          {13.0f + 2 * f, "----", "R-"},
      {13.5f + 3 * f, "--G-", "R-"}, {14.0f + 4 * f, "----", "R-"}, {14.5f + 5 * f, "--G-", "R-"},
      {15.0f + 6 * f, "----", "R-"}, {15.0f + 7 * f, "-Y--", "R-"}, {17.0f + 7 * f, "R---", "R-"},
      {18.0f + 7 * f, "R---", "-G"}, {27.0f + 9 * f, "R---", "--"}, {27.5f + 10 * f, "R---", "-G"},
      {28.0f + 11 * f, "R---", "--"}, {28.5f + 12 * f, "R---", "-G"}, {29.0f + 13 * f, "R---", "--"},
      {29.0f + 14 * f, "R---", "R-"}, {30.0f + 14 * f, "RY--", "R-"}, {32.0f + 14 * f, "--G-", "R-"},
  };
  std::vector<Change> got;
  bool wasInside = false;
  for (int i = 0; i <= static_cast<int>(33.0f / cDt); ++i) {
    if (traffic) {
      // 2 m/s through the crossing, from 30 m before it to 30 m beyond.
      traffic->Owner().GetTransform().SetPosition(engine::Vector3(-30.0f + 2.0f * i * cDt, 1.0f, 0.0f));
      wasInside = wasInside || traffic->insideCrossing;
    }
    Frame();
    const std::string c = Show(car), p = Show(people);
    if (got.empty() || got.back().car != c || got.back().people != p) got.push_back({i * cDt, c, p});
  }
  if (traffic) {
    EXPECT_TRUE(wasInside);
    EXPECT_FALSE(traffic->insideCrossing) << "it drove out";
  }
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("change " + std::to_string(i) + " to " + want[i].car + " " + want[i].people);
    EXPECT_NEAR(got[i].time, want[i].time, 0.5f * cDt);
    EXPECT_EQ(got[i].car, want[i].car);
    EXPECT_EQ(got[i].people, want[i].people);
  }
}

INSTANTIATE_TEST_SUITE_P(Volume, OneWayTimingTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "WithTrafficInItsVolume" : "Plain"); });

TEST_F(SemaphoreSystemTest, GreensAreReportedOnceOnAndOnceOffNotOnEveryBlink) {
  CarHead& car = Car("Car");
  ViewPeopleSemaphore& people = People("People");
  Controller<Crossing<Rovan::OneWaySemaphoreSystem>>(Timing{}, {&car}, {&people});
  Place();
  Listen(car, "A");
  Listen(people);
  for (int i = 0; i < static_cast<int>(63.0f / cDt); ++i) Frame();  // two cycles of 30.2 s and a red+yellow
  EXPECT_EQ(Log(), "A+g A-g P+ P- A+g A-g P+ P- A+g ");
}

struct WayCase {
  const char* name;
  bool twoArrows;  // StandardSemaphoreSystem, else TogetherArrowSemaphoreSystem
  bool blockFirstWay;
  const char* reports;  // two cycles and the start of a third
};

class WayOrderTest : public SemaphoreSystemTest, public ::testing::WithParamInterface<WayCase> {};

TEST_P(WayOrderTest, EveryCycleServesTheWaysAndArrowsInOrderStartingOnWayA) {
  const WayCase& c = GetParam();
  CarHead& first = Car("First");
  CarHead& second = Car("Second");
  ViewPeopleSemaphore& people = People("People");
  Timing t;
  t.green = 3;
  t.people = 3;
  t.arrow = 2;
  auto build = [&](auto& ctl) {
    ctl.blockFirstWay = c.blockFirstWay;
    ctl.arrowTime = t.arrow;
    ctl.secondWayCarLights.emplace_back(&second);
    Place();
  };
  if (c.twoArrows) {
    build(Controller<TwoWayCrossing<Rovan::StandardSemaphoreSystem>>(t, {&first}, {&people}));
  } else {
    build(Controller<TwoWayCrossing<Rovan::TogetherArrowSemaphoreSystem>>(t, {&first}, {&people}));
  }
  EXPECT_EQ(Show(first) + Show(second) + Show(people), "R---R---R-") << "created red";
  Listen(first, "1");
  Listen(second, "2");
  Listen(people);
  // The heads that may leave red: only the served way's car heads in their
  // car phase, an arrow only over red, the pedestrians only with every car head red.
  // A blink of 0.5 s x 3 takes 3 s and a few frames; a car phase is then
  // 2 + 3 + 3.1 + 2 + 1 s, an arrow phase 2 + 3.1 + 1 s, the pedestrians 3 + 3.1 + 1 s.
  const float cycle = c.twoArrows ? 2 * 11.1f + 2 * 6.1f + 7.1f : 2 * 11.1f + 7.1f;
  for (int i = 0; i < static_cast<int>((2 * cycle + 2.5f) / cDt); ++i) {
    Frame();
    const std::string a = Show(first), b = Show(second), p = Show(people);
    const bool aRed = a[0] == 'R', bRed = b[0] == 'R', pRed = p[0] == 'R';
    ASSERT_TRUE(aRed || bRed) << "both ways open at " << i * cDt;
    ASSERT_TRUE(pRed || (aRed && bRed)) << "pedestrians with cars at " << i * cDt;
    if (c.twoArrows) {
      ASSERT_TRUE(a[3] != 'A' || aRed) << "an arrow without red at " << i * cDt;
    }
    ASSERT_FALSE(p == "RG") << "red and green together at " << i * cDt;
  }
  EXPECT_EQ(Log(), c.reports);
}

INSTANTIATE_TEST_SUITE_P(
    Crossings, WayOrderTest,
    ::testing::Values(
        WayCase{"StandardFirstWay", true, true, "1+g 1-g 2+g 2-g 1+a 1-a 2+a 2-a P+ P- 1+g 1-g 2+g 2-g 1+a 1-a 2+a 2-a P+ P- 1+g "},
        WayCase{"StandardSecondWay", true, false,
                "2+g 2-g 1+g 1-g 2+a 2-a 1+a 1-a P+ P- 2+g 2-g 1+g 1-g 2+a 2-a 1+a 1-a P+ P- 2+g "},
        WayCase{"TogetherFirstWay", false, true,
                "1+g 1+a 1-g 1-a 2+g 2+a 2-g 2-a P+ P- 1+g 1+a 1-g 1-a 2+g 2+a 2-g 2-a P+ P- 1+g 1+a "},
        WayCase{"TogetherSecondWay", false, false,
                "2+g 2+a 2-g 2-a 1+g 1+a 1-g 1-a P+ P- 2+g 2+a 2-g 2-a 1+g 1+a 1-g 1-a P+ P- 2+g 2+a "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SemaphoreSystemTest, TogetherArrowBlinksWithTheGreen) {
  CarHead& first = Car("First");
  ViewPeopleSemaphore& people = People("People");
  auto& ctl = Controller<TwoWayCrossing<Rovan::TogetherArrowSemaphoreSystem>>(Timing{}, {&first}, {&people});
  ctl.blockFirstWay = true;
  Place();
  std::vector<std::string> shown;
  for (int i = 0; i < static_cast<int>(17.5f / cDt); ++i) {
    Frame();
    if (shown.empty() || shown.back() != Show(first)) shown.push_back(Show(first));
  }
  const std::vector<std::string> want = {"RY--", "--GA", "----", "--GA", "----", "--GA", "----", "-Y--", "R---"};
  EXPECT_EQ(shown, want);
}

struct BadTiming {
  const char* name;
  float value;
};

class DegenerateTimingTest : public SemaphoreSystemTest, public ::testing::WithParamInterface<BadTiming> {};

TEST_P(DegenerateTimingTest, PhasesPassInConsecutiveFramesAndTheCycleGoesOn) {
  // Every duration the same degenerate value: zero passes a phase in the
  // next frame; negative and NaN values are taken as zero.
  const float v = GetParam().value;
  CarHead& car = Car("Car");
  ViewPeopleSemaphore& people = People("People");
  Timing t{v, v, v, v, v, v, 2};
  Controller<Crossing<Rovan::OneWaySemaphoreSystem>>(t, {&car}, {&people});
  Place();
  Listen(car, "A");
  Listen(people);
  for (int i = 0; i < 200; ++i) Frame();
  // A car phase is 2 + 2 x 2 + 2 + 1 frames and a pedestrian phase 1 + 4 + 2.
  EXPECT_GE(log.size(), 20u) << Log();
  EXPECT_EQ(Log().substr(0, 12), "A+g A-g P+ P");
}

INSTANTIATE_TEST_SUITE_P(Durations, DegenerateTimingTest,
                         ::testing::Values(BadTiming{"Zero", 0.0f}, BadTiming{"Negative", -3.0f},
                                           BadTiming{"NaN", std::numeric_limits<float>::quiet_NaN()},
                                           BadTiming{"Infinite", std::numeric_limits<float>::infinity()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rovan_test
