// Every car of the catalogue (generated/templates/cars.json) held to what a
// player meets, one case per car so the drives run side by side, on the flat
// runway (asphalt, stiffness 1):
//  - full throttle from rest: 0-100 km/h and the top speed as the catalogue
//    shows them, the top speed in the top gear near the engine's peak power;
//  - a full brake from 100 km/h stops as short as the catalogue says, straight;
//  - full lock at up to 100 km/h with a light throttle (what the mobile
//    buttons always give) never spins a car round nor tips it over;
//  - a full-throttle launch settles: from 1 s on the driven wheels turn within
//    20 % of the road speed and traction control stops cutting.
// And the catalogue tells the truth about each template.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "CarFixture.h"
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/Wheel.h"

using namespace rovan_test;
using Rovan::CarController;

namespace {

constexpr int cCatalogueSize = 24;

struct Entry {
  std::string name, carClass, body, drive;
  float mass = 0.0f, zeroTo100 = 0.0f, topSpeed = 0.0f, braking100 = 0.0f;
  bool turbo = false, boost = false;
  engine::Vector3 color{0.0f};
  float length = 0.0f;
};

/// Road speed of a driven wheel's tread, m/s (mean over the live drive wheels).
float DriveWheelSpeed(const CarController& car) {
  float sum = 0.0f;
  int n = 0;
  for (const engine::Ref<Rovan::Wheel>& ref : car.Wheels) {
    const Rovan::Wheel* w = ref.Live();
    if (!w || !w->DriveWheel || !w->WheelCollider()) continue;
    sum += std::fabs(w->WheelCollider()->Rpm()) * 2.0f * 3.14159265f / 60.0f * w->WheelCollider()->Radius();
    ++n;
  }
  return n ? sum / static_cast<float>(n) : 0.0f;
}

/// Engine speed of peak power (torque factor x rpm) over [MinRPM, CutOffRPM].
float PeakPowerRpm(const CarController& car) {
  float best = 0.0f, bestRpm = car.Engine.MinRPM;
  for (float rpm = car.Engine.MinRPM; rpm <= car.Engine.CutOffRPM; rpm += 10.0f) {
    const float p = car.Engine.MotorTorqueFromRpmCurve.Evaluate(rpm * 0.001f) * rpm;
    if (p > best) {
      best = p;
      bestRpm = rpm;
    }
  }
  return bestRpm;
}

float Heading(const CarController& car) {
  const engine::Vector3 f = car.GetTransform().TransformDirection(engine::Vector3(0, 0, 1));
  return std::atan2(f.x, f.z) * 57.29578f;
}

}  // namespace

class CarTuningTest : public CarTest, public ::testing::WithParamInterface<int> {
 protected:
  /// The catalogue's entry for this case's index.
  Entry Catalogue() {
    engine::Json doc;
    if (!rt.Assets().ReadJson("generated/templates/cars.json", doc) || !doc.contains("cars") ||
        doc["cars"].size() != cCatalogueSize) {
      ADD_FAILURE() << "generated/templates/cars.json is missing or does not list " << cCatalogueSize << " cars";
      throw std::runtime_error("no catalogue");
    }
    const engine::Json& c = doc["cars"][static_cast<size_t>(GetParam())];
    Entry e;
    e.name = c.at("template").get<std::string>();
    e.carClass = c.at("class").get<std::string>();
    e.body = c.at("body").get<std::string>();
    e.drive = c.at("drive").get<std::string>();
    e.mass = c.at("massKg").get<float>();
    e.zeroTo100 = c.at("zeroTo100S").get<float>();
    e.topSpeed = c.at("topSpeedKph").get<float>();
    e.braking100 = c.at("braking100M").get<float>();
    e.turbo = c.at("turbo").get<bool>();
    e.boost = c.at("boost").get<bool>();
    e.color = engine::Vector3(c.at("color")[0].get<float>(), c.at("color")[1].get<float>(), c.at("color")[2].get<float>());
    e.length = c.at("lengthM").get<float>();
    EXPECT_EQ(c.at("index").get<int>(), GetParam());
    EXPECT_EQ(c.at("path").get<std::string>(), "generated/templates/" + e.name + ".json");
    return e;
  }
};

// Full throttle until the speed stops rising (less than 0.2 km/h in 5 s): 0-100
// within 10 % and the top speed within 4 % of the catalogue, in the top gear
// within 15 % of the peak-power engine speed. Then a fresh car up to 100 km/h
// and a full brake: the stop within 10 % of the catalogue's and under 60 m
// (the brakes take a few tenths of a second to build up), the heading kept
// within 3 degrees.
TEST_P(CarTuningTest, AccelerationTopSpeedAndBrakingAreTheCataloguesFigures) {
  const Entry e = Catalogue();
  SCOPED_TRACE(e.name);
  Runway();
  CarController& car = Car(e.name, engine::Vector3(0, 0, -990.0f));
  StartAndSettle(car);
  Drive(1.0f);
  const float t100 = RunUntil([&] { return KPH(car) >= 100.0f; }, 30.0f);
  float top = 0.0f, topAt = 0.0f, t = 0.0f;
  RunUntil([&] {
    t += cStep;
    if (KPH(car) > top + 0.2f) {
      top = KPH(car);
      topAt = t;
    }
    return t - topAt > 5.0f;
  }, 100.0f);
  top = std::fmax(top, KPH(car));
  const int topGear = static_cast<int>(car.Gearbox.GearsRatio.size());
  const float peak = PeakPowerRpm(car);
  const int gear = car.CurrentGear();
  const float rpm = car.EngineRPM();
  EXPECT_GT(car.GetTransform().Position().y, -0.5f) << "left the runway";
  rt.Destroy(car.Owner());
  Step();

  CarController& braking = Car(e.name, engine::Vector3(0, 0, -990.0f));
  StartAndSettle(braking);
  Drive(1.0f);
  ASSERT_GT(RunUntil([&] { return KPH(braking) >= 100.0f; }, 30.0f), 0.0f);
  const float z0 = braking.GetTransform().Position().z, heading0 = Heading(braking);
  Drive(0.0f, 1.0f);
  float worstHeading = 0.0f;
  RunUntil([&] {
    worstHeading = std::fmax(worstHeading, std::fabs(Heading(braking) - heading0));
    return braking.CurrentSpeed() < 0.5f;
  }, 20.0f);
  const float distance = braking.GetTransform().Position().z - z0;

  std::printf("%-13s 0-100 %5.2f s (%.1f)  top %5.1f km/h (%.0f) in gear %d of %d at %4.0f rpm (peak %4.0f)  "
              "100-0 %4.1f m (%.1f), heading %.1f deg\n",
              e.name.c_str(), t100, e.zeroTo100, top, e.topSpeed, gear, topGear, rpm, peak, distance, e.braking100,
              worstHeading);
  EXPECT_NEAR(t100, e.zeroTo100, 0.1f * e.zeroTo100);
  EXPECT_NEAR(top, e.topSpeed, 0.04f * e.topSpeed);
  EXPECT_EQ(gear, topGear);
  EXPECT_NEAR(rpm, peak, 0.15f * peak);
  EXPECT_NEAR(distance, e.braking100, 0.1f * e.braking100);
  EXPECT_LT(distance, 60.0f);
  EXPECT_LT(worstHeading, 3.0f);
}

// Up to speed in a straight line, then full lock right with the throttle at
// 0 or 0.3 for 4 s: the slide angle peaks and comes back; it never passes
// 60 degrees (a spin goes through 90 and on round), and the car stays on its
// wheels (tall vans and SUVs included).
TEST_P(CarTuningTest, FullLockUpTo100KphWithALightThrottleNeverSpinsTheCar) {
  const Entry e = Catalogue();
  const float speeds[] = {40.0f, 70.0f, 100.0f};
  const float throttles[] = {0.0f, 0.3f};
  // A 1.2 km square pad of 100 m tiles: room for the circles.
  auto& pad = Object("Pad");
  pad.GetTransform().SetPosition(engine::Vector3(0, -0.5f, 0));
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) {
      auto& box = pad.AddComponent<engine::BoxCollider>();
      box.SetSize(engine::Vector3(100, 1, 100));
      box.SetCenter(engine::Vector3(-550.0f + 100.0f * static_cast<float>(i), 0, -550.0f + 100.0f * static_cast<float>(j)));
    }
  for (float kph : speeds) {
    for (float throttle : throttles) {
      SCOPED_TRACE(testing::Message() << e.name << " at " << kph << " km/h, throttle " << throttle);
      CarController& car = Car(e.name, engine::Vector3(0, 0, -550.0f));
      StartAndSettle(car);
      Drive(1.0f);
      ASSERT_GE(RunUntil([&] { return KPH(car) >= kph; }, 40.0f), 0.0f);
      Drive(throttle, 0.0f, 1.0f);
      float peak = 0.0f, last = 0.0f, lowestUp = 1.0f;
      for (int i = 0; i < 200; ++i) {
        Step();
        last = std::fabs(car.VelocityAngle());
        peak = std::fmax(peak, last);
        lowestUp = std::fmin(lowestUp, car.GetTransform().TransformDirection(engine::Vector3(0, 1, 0)).y);
      }
      std::printf("%-13s %3.0f km/h throttle %.1f: slide peak %5.1f deg, after 4 s %5.1f deg at %3.0f km/h, "
                  "lowest up %.2f\n",
                  e.name.c_str(), kph, throttle, peak, last, KPH(car), lowestUp);
      EXPECT_LT(peak, 60.0f);
      EXPECT_GT(lowestUp, 0.7f) << "tipped over";
      Drive(0.0f);
      rt.Destroy(car.Owner());
      Step();
    }
  }
}

// Full throttle from rest: from 1 s after the pedal goes down to 3 s, the
// driven wheels' tread speed stays within 20 % of the road speed (no chatter
// between road speed and 1.6 times it) and the traction control's cut stays
// above 0.8 (no swinging between 0 and 1).
TEST_P(CarTuningTest, AFullThrottleLaunchSettlesWithinASecond) {
  const Entry e = Catalogue();
  SCOPED_TRACE(e.name);
  Runway();
  CarController& car = Car(e.name, engine::Vector3(0, 0, -990.0f));
  StartAndSettle(car);
  Drive(1.0f);
  Run(1.0f);
  float worstRatio = 1.0f, lowestTcs = 1.0f;
  for (int i = 0; i < 100; ++i) {
    Step();
    const float road = std::fmax(car.CurrentSpeed(), 0.5f);
    worstRatio = std::fmax(worstRatio, DriveWheelSpeed(car) / road);
    worstRatio = std::fmax(worstRatio, road / std::fmax(DriveWheelSpeed(car), 0.01f));
    lowestTcs = std::fmin(lowestTcs, car.TCSMultiplayer());
  }
  std::printf("%-13s launch 1-3 s: wheel/road worst %.2f, lowest TCS %.2f, %.0f km/h at 3 s\n", e.name.c_str(),
              worstRatio, lowestTcs, KPH(car));
  EXPECT_LT(worstRatio, 1.2f);
  EXPECT_GT(lowestTcs, 0.8f);
}

// What the menu and the level read about a car is what its template is: the
// name, the mass, the driven wheels, turbo and boost.
TEST_P(CarTuningTest, TheCatalogueDescribesItsTemplate) {
  const Entry e = Catalogue();
  SCOPED_TRACE(e.name);
  CarController& car = Car(e.name);
  EXPECT_EQ(car.VehicleName, e.name);
  ASSERT_NE(car.RB(), nullptr);
  EXPECT_FLOAT_EQ(car.RB()->Mass(), e.mass);
  EXPECT_EQ(car.Engine.EnableTurbo, e.turbo);
  EXPECT_EQ(car.Engine.EnableBoost, e.boost);
  bool front = false, rear = false;
  for (const engine::Ref<Rovan::Wheel>& ref : car.Wheels) {
    const Rovan::Wheel* w = ref.Live();
    ASSERT_NE(w, nullptr);
    if (!w->DriveWheel) continue;
    (w->GetTransform().LocalPosition().z > 0.0f ? front : rear) = true;
  }
  EXPECT_EQ(e.drive, front && rear ? "all" : front ? "front" : rear ? "rear" : "none");
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CarTuningTest, ::testing::Range(0, cCatalogueSize));

// The 24 cars look different: no two share a paint within 0.12 (RGB distance)
// or a body style with a length within 15 cm and a height within 6 cm; every kind the game promises is there.
TEST(CarCatalogueTest, TwentyFourDistinctCarsOfEveryKind) {
  engine::Runtime rt;
  rt.Assets().SetRoot(ROVAN_TEST_ASSET_DIR);
  engine::Json doc;
  ASSERT_TRUE(rt.Assets().ReadJson("generated/templates/cars.json", doc));
  const engine::Json& cars = doc.at("cars");
  ASSERT_EQ(cars.size(), static_cast<size_t>(cCatalogueSize));
  std::set<std::string> classes, names, templates;
  int turbo = 0, boost = 0;
  for (size_t i = 0; i < cars.size(); ++i) {
    const engine::Json& a = cars[i];
    classes.insert(a.at("class").get<std::string>());
    EXPECT_TRUE(names.insert(a.at("name").get<std::string>()).second) << a.at("name");
    EXPECT_TRUE(templates.insert(a.at("template").get<std::string>()).second) << a.at("template");
    turbo += a.at("turbo").get<bool>();
    boost += a.at("boost").get<bool>();
    for (size_t j = 0; j < i; ++j) {
      const engine::Json& b = cars[j];
      float d2 = 0.0f;
      for (int k = 0; k < 3; ++k) {
        const float d = a.at("color")[k].get<float>() - b.at("color")[k].get<float>();
        d2 += d * d;
      }
      EXPECT_GT(std::sqrt(d2), 0.12f) << a.at("template") << " and " << b.at("template") << " share a paint";
      EXPECT_FALSE(a.at("body") == b.at("body") &&
                   std::fabs(a.at("lengthM").get<float>() - b.at("lengthM").get<float>()) < 0.15f &&
                   std::fabs(a.at("heightM").get<float>() - b.at("heightM").get<float>()) < 0.06f)
          << a.at("template") << " and " << b.at("template") << " share a shape";
    }
  }
  for (const char* kind : {"hatchback", "saloon", "estate", "coupe", "sports", "suv", "van", "pickup"})
    EXPECT_EQ(classes.count(kind), 1u) << kind;
  EXPECT_GE(turbo, 3);
  EXPECT_GE(boost, 1);
}
