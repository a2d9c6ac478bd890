// The lighting of the generated cars on the runway: head lights toggle,
// brake lamps follow the brake, reversing lamps the gear, turn signals and
// hazard lights blink 0.5 s on, 0.5 s off, broken lamps stay dark, and the
// commands reach a follower's lamps. Frames are one fixed step (0.02 s).
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "../GameDataTypes.h"
#include "../vehicle/CarFixture.h"
#include "engine/core/Log.h"
#include "engine/render/RenderTypes.h"
#include "game/effects/CarLighting.h"
#include "game/player/CarControllerInput.h"

namespace rovan_test {
namespace {

using Rovan::CarLighting;
using Rovan::CarLightType;
using Rovan::LightObject;
using Rovan::TurnsStates;
using Reported = std::pair<CarLightType, bool>;

class CarLightingTest : public CarTest {
 protected:
  CarLightingTest() {
    RegisterGameDataTypes();
    Runway();
  }

  /// A car with its lighting started, every event it reports logged in `events`.
  CarLighting& LitCar(const char* name = "Hatchback", const engine::Vector3& pos = engine::Vector3(0.0f)) {
    Rovan::CarController& car = Car(name, pos);
    auto* lighting = car.GetComponent<CarLighting>();
    if (!lighting) throw std::runtime_error("car without CarLighting");
    Step();
    lighting->OnSetActiveLight.Add([this](CarLightType t, bool on) { events.emplace_back(t, on); });
    return *lighting;
  }

  /// The lamp part `path` of the car ("HeadLamp_L").
  static LightObject& Lamp(CarLighting& lighting, const std::string& path) {
    engine::Transform* t = lighting.GetTransform().Find(path);
    auto* lamp = t ? t->Owner().GetComponent<LightObject>() : nullptr;
    if (!lamp) throw std::runtime_error("no lamp " + path);
    return *lamp;
  }

  /// What a player sees: the lens glows (its material's emission keyword is on).
  static bool Glows(LightObject& lamp) {
    auto* renderer = lamp.GetComponent<engine::MeshRenderer>();
    engine::Material* m = renderer ? renderer->SharedMaterial() : nullptr;
    return m && m->IsKeywordEnabled(engine::cEmissionKeyword);
  }

  static bool AllLit(const std::vector<engine::Ref<LightObject>>& group, bool on) {
    for (const auto& lamp : group)
      if (lamp->LightIsOn() != on || Glows(*lamp) != on) return false;
    return !group.empty();
  }

  std::vector<Reported> events;
};

TEST_F(CarLightingTest, TheGeneratedCarsCarryTheirLampGroups) {
  for (const char* name : {"Hatchback", "SportsCar", "Suv"}) {
    CarLighting& l = LitCar(name, engine::Vector3(0.0f, 0.0f, 20.0f * static_cast<float>(events.size())));
    EXPECT_EQ(l.MainLights.size(), 2u) << name;
    EXPECT_EQ(l.BrakeLights.size(), 2u) << name;
    EXPECT_EQ(l.ReverseLights.size(), 2u) << name;
    EXPECT_EQ(l.LeftTurnLights.size(), 2u) << name;
    EXPECT_EQ(l.RightTurnLights.size(), 2u) << name;
    EXPECT_EQ(l.Car(), l.GetComponent<Rovan::CarController>()) << name;
    EXPECT_TRUE(AllLit(l.MainLights, false)) << name << ": lamps start dark";
    // Two real lights per car, the head lamps' beams; the other lamps only glow.
    int lights = 0;
    for (engine::Light* light : l.GetComponentsInChildren<engine::Light>(engine::Inactive::Include)) {
      ++lights;
      EXPECT_EQ(light->Type(), engine::LightType::Spot) << name;
      EXPECT_FALSE(light->Owner().ActiveInHierarchy()) << name << ": beams start off";
    }
    EXPECT_EQ(lights, 2) << name;
  }
}

TEST_F(CarLightingTest, HeadLightsToggleAndSwitchingAllOffKeepsTheToggle) {
  CarLighting& l = LitCar();
  l.SwitchMainLights();
  EXPECT_TRUE(l.MainLightsIsOn());
  EXPECT_TRUE(AllLit(l.MainLights, true));
  for (const auto& lamp : l.MainLights) EXPECT_TRUE(lamp->LightGO->Owner().ActiveInHierarchy()) << "the beam lights the road";
  l.SwitchMainLights();
  EXPECT_TRUE(AllLit(l.MainLights, false));
  for (const auto& lamp : l.MainLights) EXPECT_FALSE(lamp->LightGO->Owner().ActiveInHierarchy());
  EXPECT_EQ(events, (std::vector<Reported>{{CarLightType::Main, true}, {CarLightType::Main, false}}));

  // All off while the toggle is on: the next toggle only flips it back, the second one lights.
  l.SwitchMainLights();
  l.SwithOffAllLights();
  EXPECT_TRUE(AllLit(l.MainLights, false));
  EXPECT_TRUE(l.MainLightsIsOn());
  l.SwitchMainLights();
  EXPECT_TRUE(AllLit(l.MainLights, false));
  l.SwitchMainLights();
  EXPECT_TRUE(AllLit(l.MainLights, true));
}

TEST_F(CarLightingTest, BrakeLampsFollowTheBrakeAndReversingLampsTheGear) {
  CarLighting& l = LitCar();
  Rovan::CarController& car = *l.Car();
  StartAndSettle(car);
  events.clear();
  Drive(0.0f, 1.0f);
  EXPECT_GE(RunUntil([&] { return l.InBrake(); }, 0.5f), 0.0f);
  EXPECT_TRUE(AllLit(l.BrakeLights, true));
  EXPECT_NE(std::find(events.begin(), events.end(), Reported(CarLightType::Brake, true)), events.end());
  Drive(0.0f, 0.0f);
  EXPECT_GE(RunUntil([&] { return !l.InBrake(); }, 0.5f), 0.0f);
  EXPECT_TRUE(AllLit(l.BrakeLights, false));

  // Gears: reverse lights the reversing lamps, neutral and forward put them out.
  const std::pair<int, bool> gears[] = {{-1, true}, {0, false}, {-1, true}, {1, false}};
  for (auto [gear, lit] : gears) {
    car.SetCurrentGear(gear);
    EXPECT_TRUE(AllLit(l.ReverseLights, lit)) << "gear " << gear;
  }
  // Holding the brake pedal at rest engages reverse through the gearbox.
  Drive(0.0f, 1.0f);
  EXPECT_GE(RunUntil([&] { return car.CurrentGear() < 0; }, 3.0f), 0.0f);
  EXPECT_TRUE(AllLit(l.ReverseLights, true));
}

// Blink timing: on for 0.5 s, off for 0.5 s, over two periods.
TEST_F(CarLightingTest, TurnSignalsBlinkHalfASecondOnHalfASecondOff) {
  CarLighting& l = LitCar();
  l.TurnsEnable(TurnsStates::Left);
  EXPECT_TRUE(AllLit(l.LeftTurnLights, true)) << "on at once";
  EXPECT_TRUE(AllLit(l.RightTurnLights, false));
  std::vector<int> changes;  // frames at which the left lamps change
  bool was = true;
  for (int frame = 1; frame <= 100; ++frame) {
    Step();
    const bool on = l.LeftTurnLights.front()->LightIsOn();
    if (on != was) changes.push_back(frame);
    was = on;
  }
  ASSERT_EQ(changes.size(), 4u) << ::testing::PrintToString(changes);
  for (size_t i = 0; i < changes.size(); ++i) EXPECT_NEAR(changes[i], 25 * static_cast<int>(i + 1), 1) << "change " << i;
  EXPECT_EQ(events, (std::vector<Reported>{{CarLightType::TurnLeft, true}})) << "reported once per start, not per blink";
}

// Press sequences: the lamps lit right after the last press, the state and the reports.
TEST_F(CarLightingTest, TurnSignalCommands) {
  struct Case {
    const char* name;
    std::vector<TurnsStates> presses;
    bool left, right;
    TurnsStates state;
    std::vector<Reported> reported;
  };
  const Case cases[] = {
      {"left twice stops", {TurnsStates::Left, TurnsStates::Left}, false, false, TurnsStates::Off,
       {{CarLightType::TurnLeft, true}, {CarLightType::TurnLeft, false}}},
      {"left then right", {TurnsStates::Left, TurnsStates::Right}, false, true, TurnsStates::Right,
       {{CarLightType::TurnLeft, true}, {CarLightType::TurnRight, true}}},
      {"hazard blinks both sides", {TurnsStates::Alarm}, true, true, TurnsStates::Alarm, {{CarLightType::TurnRight, true}}},
      {"hazard overrides left", {TurnsStates::Left, TurnsStates::Alarm}, true, true, TurnsStates::Alarm,
       {{CarLightType::TurnLeft, true}, {CarLightType::TurnRight, true}}},
      {"hazard off", {TurnsStates::Left, TurnsStates::Alarm, TurnsStates::Alarm}, false, false, TurnsStates::Off,
       {{CarLightType::TurnLeft, true}, {CarLightType::TurnRight, true}, {CarLightType::TurnRight, false}}},
      {"signal again after hazard", {TurnsStates::Alarm, TurnsStates::Alarm, TurnsStates::Right}, false, true,
       TurnsStates::Right,
       {{CarLightType::TurnRight, true}, {CarLightType::TurnRight, false}, {CarLightType::TurnRight, true}}},
      {"off from right", {TurnsStates::Right, TurnsStates::Off}, false, false, TurnsStates::Off,
       {{CarLightType::TurnRight, true}}},
  };
  float z = 0.0f;
  for (const Case& c : cases) {
    CarLighting& l = LitCar("Hatchback", engine::Vector3(0.0f, 0.0f, z += 20.0f));
    events.clear();
    for (TurnsStates s : c.presses) {
      l.TurnsEnable(s);
      Step(10);
    }
    EXPECT_TRUE(AllLit(l.LeftTurnLights, c.left)) << c.name;
    EXPECT_TRUE(AllLit(l.RightTurnLights, c.right)) << c.name;
    EXPECT_EQ(l.CurrentTurnsState(), c.state) << c.name;
    EXPECT_EQ(events, c.reported) << c.name;
    // The hazard lights blink both sides together.
    if (c.state == TurnsStates::Alarm) {
      Step(25);
      EXPECT_TRUE(AllLit(l.LeftTurnLights, false) && AllLit(l.RightTurnLights, false)) << c.name;
      Step(25);
      EXPECT_TRUE(AllLit(l.LeftTurnLights, true) && AllLit(l.RightTurnLights, true)) << c.name;
    }
  }
}

TEST_F(CarLightingTest, ABrokenLampStaysDark) {
  CarLighting& l = LitCar();
  LightObject& left = Lamp(l, "HeadLamp_L");
  LightObject& right = Lamp(l, "HeadLamp_R");
  l.SwitchMainLights();
  left.SetDamage(100.0f);  // breaks while lit
  EXPECT_TRUE(left.IsDead());
  EXPECT_FALSE(left.LightIsOn());
  EXPECT_FALSE(Glows(left));
  EXPECT_FALSE(left.LightGO->Owner().ActiveInHierarchy());
  l.SwitchMainLights();
  l.SwitchMainLights();
  left.Switch();
  EXPECT_FALSE(Glows(left)) << "dark whatever the controller does";
  EXPECT_FALSE(left.LightGO->Owner().ActiveInHierarchy());
  EXPECT_TRUE(right.LightIsOn() && Glows(right)) << "the other lamp still works";
}

TEST_F(CarLightingTest, TheFollowerSwitchesWithItsLeaderInTheSameFrame) {
  CarLighting& trailer = LitCar("Hatchback", engine::Vector3(0.0f, 0.0f, -8.0f));
  CarLighting& car = LitCar();  // the last car made is the one driven
  trailer.SetCar(nullptr);  // a trailer has no engine or brake of its own
  car.SetAdditionalLighting(&trailer);
  trailer.SetAdditionalLighting(&car);  // a loop must not hang or switch twice
  std::vector<Reported> trailerEvents;
  // Reversing lamps follow the car's gearbox, which may engage reverse while braking at rest.
  trailer.OnSetActiveLight.Add([&](CarLightType t, bool on) {
    if (t != CarLightType::Reverse) trailerEvents.emplace_back(t, on);
  });
  StartAndSettle(*car.Car());
  Drive(0.0f, 1.0f);
  ASSERT_GE(RunUntil([&] { return car.InBrake(); }, 0.5f), 0.0f);
  EXPECT_TRUE(AllLit(trailer.BrakeLights, true)) << "same frame as the car's";
  car.SwitchMainLights();
  EXPECT_TRUE(AllLit(trailer.MainLights, true));
  car.TurnsEnable(TurnsStates::Left);
  EXPECT_TRUE(AllLit(trailer.LeftTurnLights, true));
  EXPECT_EQ(trailerEvents, (std::vector<Reported>{{CarLightType::Brake, true},
                                                  {CarLightType::Main, true},
                                                  {CarLightType::TurnLeft, true}}));
}

TEST_F(CarLightingTest, MissingLampsCarAndBadBlinkTimeAreHarmless) {
  // A controller on a bare object: no lamps and no car.
  auto& bare = Object("Bare").AddComponent<CarLighting>();
  bare.TurnsSwitchHalfRepeatTime = std::numeric_limits<float>::quiet_NaN();
  std::vector<Reported> seen;
  bare.OnSetActiveLight.Add([&](CarLightType t, bool on) { seen.emplace_back(t, on); });
  {
    engine::LogCapture log;
    Step();
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "TurnsSwitchHalfRepeatTime"), 1);
  }
  EXPECT_EQ(bare.TurnsSwitchHalfRepeatTime, 0.5f);
  bare.SwitchMainLights();
  EXPECT_FALSE(bare.MainLightsIsOn()) << "no main lamps: the toggle does nothing";
  bare.SetActiveBrake(true);
  bare.TurnsEnable(TurnsStates::Alarm);
  Step(60);
  EXPECT_EQ(seen, (std::vector<Reported>{{CarLightType::Brake, true}, {CarLightType::TurnRight, true}}))
      << "empty groups still report";

  // A car that goes away while braking: its brake lamps are switched off once.
  CarLighting& l = LitCar();
  StartAndSettle(*l.Car());
  Drive(0.0f, 1.0f);
  ASSERT_GE(RunUntil([&] { return l.InBrake(); }, 0.5f), 0.0f);
  events.clear();
  l.SetCar(nullptr);
  Step(3);
  EXPECT_FALSE(l.InBrake());
  EXPECT_TRUE(AllLit(l.BrakeLights, false));
  EXPECT_EQ(events, (std::vector<Reported>{{CarLightType::Reverse, false}, {CarLightType::Brake, false}}));
}

// The player's commands reach the bound car's lighting; a car without one ignores them.
TEST_F(CarLightingTest, PlayerCommandsSwitchTheBoundCarsLamps) {
  CarLighting& l = LitCar();
  auto& rig = Object("Rig").AddComponent<Rovan::CarControllerInput>();
  ASSERT_TRUE(rig.Initialize(l.Car()));
  EXPECT_EQ(rig.CarLighting(), &l);
  rig.SwitchLights();
  EXPECT_TRUE(AllLit(l.MainLights, true));
  rig.SwitchLeftTurnSignal();
  EXPECT_EQ(l.CurrentTurnsState(), TurnsStates::Left);
  rig.SwitchRightTurnSignal();
  EXPECT_EQ(l.CurrentTurnsState(), TurnsStates::Right);
  rig.SwitchAlarm();
  EXPECT_EQ(l.CurrentTurnsState(), TurnsStates::Alarm);
  rig.Uninitialize();
  EXPECT_EQ(rig.CarLighting(), nullptr);
  rig.SwitchLights();
  EXPECT_TRUE(AllLit(l.MainLights, true)) << "unbound: nothing changes";
}

}  // namespace
}  // namespace rovan_test
