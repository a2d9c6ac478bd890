// The rig's dashboard bound to real cars on the runway: the speed read-out in
// both measurement systems, the gear letter through a shift and into reverse,
// the rev bands at a 7000 rpm cut-off with the colour fade restarting on every
// crossing, the damage map's colours, layout and rebuild on rebinding, and no
// health subscription left behind.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DashboardFixture.h"
#include "engine/core/Log.h"
#include "game/core/MeasurementSystem.h"
#include "game/damage/DamageableObject.h"

namespace rovan_test {
namespace {

using engine::Color;
using engine::Vector3;
using Rovan::UI::RpmState;

TEST_F(DashboardTest, SpeedReadOutInKilometresAndMiles) {
  struct Case {
    Rovan::MeasurementSystem system;
    const char* unit;
    const char* speed;  // 20 m/s: 72 km/h, 44.7 mph
  };
  const Case cases[] = {{Rovan::MeasurementSystem::KM, "kmh", "72"}, {Rovan::MeasurementSystem::Mile, "mph", "45"}};
  float x = -20.0f;
  for (const Case& c : cases) {
    Settings().EnumMeasurementSystem = c.system;
    Rovan::CarController& car = Car("Hatchback", Vector3(x += 10.0f, 0, 0));
    Rovan::UI::CarStateUI& ui = Hud();  // the unit is chosen when the dashboard is created
    ASSERT_TRUE(ui.Initialize(&car));
    Run(0.5f);
    car.RB()->SetVelocity(Forward(car) * 20.0f);
    Step();
    EXPECT_EQ(ui.MeasurementUnits->Text(), c.unit);
    EXPECT_EQ(ui.CurrentSpeedText->Text(), c.speed) << c.unit << " at " << car.CurrentSpeed() << " m/s";
  }
}

TEST_F(DashboardTest, GearShowsNeutralWhileShiftingThenTheGearAndRWhenReversing) {
  Rovan::CarController& car = Car("Hatchback");
  Rovan::UI::CarStateUI& ui = Hud();
  ASSERT_TRUE(ui.Initialize(&car));
  StartAndSettle(car);
  // Every frame the letter is the car's gear, or N while a shift runs.
  std::vector<std::string> shown;
  auto expectLetter = [&] {
    const int g = car.InChangeGear() ? 0 : car.CurrentGear();
    const std::string expected = g < 0 ? "R" : g == 0 ? "N" : std::to_string(g);
    ASSERT_EQ(ui.CurrentGearText->Text(), expected) << "gear " << car.CurrentGear() << (car.InChangeGear() ? " shifting" : "");
    if (shown.empty() || shown.back() != expected) shown.push_back(expected);
  };
  Drive(1.0f);
  for (int i = 0; i < 1000 && car.CurrentGear() < 3; ++i) {
    Step();
    expectLetter();
  }
  for (int i = 0; i < 25; ++i) {
    Step();
    expectLetter();
  }
  const std::vector<std::string> upShift{"2", "N", "3"};
  EXPECT_NE(std::search(shown.begin(), shown.end(), upShift.begin(), upShift.end()), shown.end())
      << "2 -> N during the shift -> 3";

  Drive(0.0f, 1.0f);
  for (int i = 0; i < 1500 && !(car.CurrentGear() < 0 && car.CurrentSpeed() > 1.0f); ++i) {
    Step();
    expectLetter();
  }
  ASSERT_LT(car.CurrentGear(), 0) << "the automatic reverses on the brake pedal at a standstill";
  EXPECT_EQ(ui.CurrentGearText->Text(), "R");
}

TEST_F(DashboardTest, RevBandsAtA7000CutOffAndTheFadeRestartsOnEveryCrossing) {
  Rovan::CarController& car = Car("Hatchback");
  Rovan::UI::CarStateUI& ui = Hud();
  ASSERT_TRUE(ui.Initialize(&car));
  StartAndSettle(car);
  car.Engine.CutOffRPM = 7000.0f;
  car.Engine.MaxRPM = 7500.0f;
  // Parked, the engine settles on its idle speed: moving the idle holds it at
  // a chosen speed (within 2 rpm after 2 s at the slow rate of 4 per second).
  auto holdAt = [&](float rpm, float seconds) {
    car.Engine.MinRPM = rpm;
    Run(seconds);
  };
  auto bandColor = [&](RpmState band) {
    return band == RpmState::High ? ui.HighRpmColor : band == RpmState::Medium ? ui.MediumRpmColor : ui.LowRpmColor;
  };
  struct Case {
    float rpm;
    RpmState band;
  };
  const Case cases[] = {{5400.0f, RpmState::Low}, {5600.0f, RpmState::Medium}, {6800.0f, RpmState::High},
                        {5400.0f, RpmState::Low}};
  for (const Case& c : cases) {
    holdAt(c.rpm, 2.5f);
    ASSERT_NEAR(car.EngineRPM(), c.rpm, 2.0f);
    EXPECT_EQ(ui.CurrentRpmState(), c.band) << c.rpm << " rpm";
    EXPECT_FALSE(ui.IsFadingColor()) << "the fade has ended";
    ExpectColor(ui.CurrentGearText->GetColor(), bandColor(c.band), "gear text at " + std::to_string(c.rpm));
    ExpectColor(ui.GearCircleImage->GetColor(), bandColor(c.band), "gear ring");
    ExpectColor(ui.ArrowImage->GetColor(), bandColor(c.band), "needle");
  }

  // Around 5500 (Medium above CutOffRPM - 1500): each crossing stops the fade
  // and starts a new one from the colour the text has now. A slow fade (1 s)
  // is still running at the next crossing, about 0.8 s later.
  ui.ChangeColorSpeed = 1.0f;
  const float fadeStep = cStep * ui.ChangeColorSpeed;
  int crossings = 0;
  const int fadesBefore = ui.ColorFadesStarted();
  RpmState band = ui.CurrentRpmState();
  for (int i = 0; i < 6; ++i) {
    car.Engine.MinRPM = i % 2 == 0 ? 5700.0f : 5300.0f;
    for (int frame = 0; frame < 40; ++frame) {
      const Color before = ui.CurrentGearText->GetColor();
      const bool wasFading = ui.IsFadingColor();
      Step();
      const RpmState now = car.EngineRPM() > 5500.0f ? RpmState::Medium : RpmState::Low;
      ASSERT_EQ(ui.CurrentRpmState(), now) << car.EngineRPM() << " rpm";
      if (now == band) continue;
      band = now;
      ++crossings;
      if (crossings > 1) {
        EXPECT_TRUE(wasFading) << "crossing " << crossings << " interrupts the running fade";
      }
      ExpectColor(ui.CurrentGearText->GetColor(), engine::math::Lerp(before, bandColor(now), fadeStep),
                  "first step of fade " + std::to_string(crossings));
      EXPECT_TRUE(ui.IsFadingColor());
    }
  }
  EXPECT_GE(crossings, 6);
  EXPECT_EQ(ui.ColorFadesStarted() - fadesBefore, crossings) << "one fade per crossing";
}

TEST_F(DashboardTest, DamageMapColoursWheelsAndEngineByHealth) {
  Rovan::CarController& car = Car("Hatchback");
  Rovan::UI::CarStateUI& ui = Hud();
  ASSERT_TRUE(ui.Initialize(&car));
  Step();
  const std::vector<engine::ui::Image*> icons = WheelIcons(ui);
  ASSERT_EQ(icons.size(), 4u);
  for (size_t i = 0; i < icons.size(); ++i) {
    EXPECT_EQ(icons[i]->Owner().Name(), ui.WheelImageRef->Owner().Name() + "_" + std::to_string(i));
    ExpectColor(icons[i]->GetColor(), ui.FullHPPartColor, "wheel " + std::to_string(i) + " at full health");
  }
  EXPECT_FALSE(ui.WheelImageRef->Owner().ActiveSelf()) << "the template is hidden";

  // The top view: x across, the car's forward (z) up the map, the farthest
  // wheel at MaxLocalDistanceBetweenWheels from the centre.
  float farthest = 0.0f;
  for (size_t i = 0; i < icons.size(); ++i) {
    const Vector3 p = icons[i]->GetTransform().LocalPosition();
    const Vector3 w = car.Wheels[i]->LocalPositionOnAwake();
    EXPECT_EQ(p.x < 0.0f, w.x < 0.0f) << "wheel " << i;
    EXPECT_EQ(p.y > 0.0f, w.z > 0.0f) << "wheel " << i;
    farthest = std::max(farthest, engine::math::Magnitude(engine::Vector2(p.x, p.y)));
  }
  EXPECT_LE(farthest, ui.MaxLocalDistanceBetweenWheels + 1e-3f);
  EXPECT_GT(farthest, 0.9f * ui.MaxLocalDistanceBetweenWheels) << "the wheels' height above the origin is small";

  enum Hit { Damage, Kill };
  struct Case {
    Corner corner;
    Hit hit;
    float damage;  // of 100 health
    float healthLeft;
  };
  const Case cases[] = {{FL, Damage, 0.0f, 1.0f}, {FR, Damage, 50.0f, 0.5f}, {RL, Damage, 150.0f, 0.0f}, {RR, Kill, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    Rovan::Wheel& wheel = WheelOf(car, c.corner);
    if (c.hit == Kill) {
      wheel.Kill();
    } else {
      wheel.SetDamage(c.damage);
    }
    const Color expected = c.healthLeft >= 1.0f   ? ui.FullHPPartColor
                           : c.healthLeft <= 0.0f ? ui.DeadPartColor
                                                  : engine::math::Lerp(ui.LowHPPartColor, ui.HightHPPartColor, c.healthLeft);
    ExpectColor(icons[c.corner]->GetColor(), expected, "wheel " + std::to_string(c.corner));
  }

  Rovan::DamageableObject* enginePart = car.EngineDamageableObject.Live();
  ASSERT_NE(enginePart, nullptr) << "the game's cars carry an engine part";
  EXPECT_TRUE(ui.EngineImage->Owner().ActiveSelf());
  ExpectColor(ui.EngineImage->GetColor(), ui.FullHPPartColor, "engine at full health");
  enginePart->SetDamage(0.25f * enginePart->InitHealth());
  ExpectColor(ui.EngineImage->GetColor(), engine::math::Lerp(ui.LowHPPartColor, ui.HightHPPartColor, 0.75f), "engine at 75 %");
}

TEST_F(DashboardTest, RebindingRebuildsTheWheelIconsAndDropsTheOldSubscriptions) {
  Rovan::CarController& a = Car("Hatchback", Vector3(-5, 0, 0));
  Rovan::CarController& b = Car("Suv", Vector3(5, 0, 0));
  b.Wheels.pop_back();  // a three-wheeler as far as the dashboard can tell
  Step();
  auto subscribers = [](Rovan::CarController& car) {
    int n = 0;
    for (auto& w : car.Wheels) n += w->OnChangeHealthAction.SubscriberCount() + w->OnDeathAction.SubscriberCount();
    return n;
  };
  const int aBefore = subscribers(a), bBefore = subscribers(b);

  Rovan::UI::CarStateUI& ui = Hud();
  ASSERT_TRUE(ui.Initialize(&a));
  Step();
  EXPECT_EQ(WheelIcons(ui).size(), 4u);
  EXPECT_GT(subscribers(a), aBefore);

  ASSERT_TRUE(ui.Initialize(&b));
  Step();
  const std::vector<engine::ui::Image*> icons = WheelIcons(ui);
  ASSERT_EQ(icons.size(), 3u) << "the old icons are gone, one new icon per wheel";
  EXPECT_EQ(ui.WheelImages().size(), 3u);
  EXPECT_EQ(subscribers(a), aBefore) << "nothing listens to the old car's wheels";
  EXPECT_GT(subscribers(b), bBefore);
  WheelOf(a, FL).SetDamage(50.0f);
  for (engine::ui::Image* icon : icons) ExpectColor(icon->GetColor(), ui.FullHPPartColor, "new icons ignore the old car");

  rt.Destroy(ui.Owner());
  Step();
  EXPECT_EQ(subscribers(b), bBefore) << "destruction unsubscribes";
}

TEST_F(DashboardTest, WheelsAllAtTheOriginStackOnTheMapCentre) {
  // The wheels are moved before the car's creation call, which records them.
  engine::SceneObject& holder = Object("Holder");
  holder.SetActive(false);
  auto* tmpl = rt.Assets().Load<engine::Template>("generated/templates/Hatchback.json");
  ASSERT_NE(tmpl, nullptr);
  engine::SceneObject* o = engine::Instantiate(*tmpl, &holder.GetTransform());
  auto* car = o->GetComponent<Rovan::CarController>();
  for (auto& w : car->Wheels) w->GetTransform().SetLocalPosition(Vector3(0.0f));
  holder.SetActive(true);
  Rovan::UI::CarStateUI& ui = Hud();
  ASSERT_TRUE(ui.Initialize(car));
  const std::vector<engine::ui::Image*> icons = WheelIcons(ui);
  ASSERT_EQ(icons.size(), 4u);
  for (engine::ui::Image* icon : icons) EXPECT_EQ(icon->GetTransform().LocalPosition(), Vector3(0.0f));
}

}  // namespace
}  // namespace rovan_test
