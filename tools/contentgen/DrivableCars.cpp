#include "tools/contentgen/DrivableCars.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "tools/content/ContentHash.h"
#include "tools/contentgen/CarEffects.h"
#include "tools/contentgen/CarSounds.h"
#include "tools/contentgen/CarTemplate.h"
#include "tools/contentgen/TrailerTemplate.h"

namespace engine::content {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

enum class Drive { Front, Rear, All };

struct Tyre {
  float extremumSlip, extremumValue, asymptoteSlip, asymptoteValue;
};

/// One car's authored data. Curves are [[x, y], ...] straight segments.
struct CarTuning {
  const char* name;
  float mass;          // kg
  float drag;          // 1/s: the body's linear damping, standing in for air and rolling resistance
  float comHeight;     // m above the ground
  float comForward;    // m ahead of the wheelbase's middle
  Drive drive;
  float bounceHz;      // body bounce frequency on the springs
  float dampingRatio;
  float frontBrake, rearBrake;  // N m per wheel at full pedal (rear: also the hand brake)
  float frontAntiRoll, rearAntiRoll;
  Tyre forward, sideways;
  float steerWheelMaxAngle;  // degrees of the cabin's steering wheel at full lock
  json engine, gearbox, steer;
  const char* engineSound;   // engine family of the synthesised clips
  int cylinders;
};

// Offline estimate behind the documented figures: a point mass on flat ground
// with F = T(rpm) x (1 + turbo) x gear x final / r (the drive line has no
// losses in this model, so efficiency 1), capped at the tyre's peak friction
// x the drive axle's load (for front drive the static load less the weight
// transfer m a h / L; the gain on a rear axle is not counted, the rear tyres
// spin it away), minus m x drag x v and the four wheels' spin damping
// (0.25 N m s/rad each: 4 x 0.25 x v / r^2); shifts at RPMToNextGear with
// no torque for the shift time; integrated at 2 ms for 110 s.
//
//   car        mass   peak torque  drive  0-100 km/h  top speed
//   Hatchback  1200   150 N m      front  10.6 s      162 km/h
//   SportsCar  1400   350 N m +15% rear    6.2 s      235 km/h
//   Suv        1900   400 N m      all     8.3 s      161 km/h
//
// The tests drive each car through the frame loop and hold the simulated
// figures to within 20 % of these (measured: 12.4 s / 158, 7.3 s / 231,
// 9.9 s / 159 km/h; the simulated tyres slip and the engine lags the wheels;
// the estimates are those of the first tuning).
//
// Tuned by driving (tests/game/vehicle/CarTuningTest.cpp): each car's gears
// put its top speed in its top gear within a few per cent of its peak-power
// engine speed (measured 6402 of 6520, 6628 of 6830, 4642 of 5000 rpm), with
// the up-shift into top gear reached well below it; full lock at up to
// 100 km/h with throttle <= 0.3 peaks at under 45 degrees of slide on every
// car (the sports car's drift limit of 40 degrees keeps it from spinning); a
// full-throttle launch settles within a second (driven wheels within 15 % of
// the road speed from 1 s on, traction control no longer cutting): the
// sports car's and the SUV's tyres peak in forward grip at 12 % slip, every
// first gear asks only a little more than the tyres can take, and the
// hatchback's traction control (strength 2) cuts from half its tyres' peak
// slip (its tyres keep the 20 % peak: with a sharper one its spinning front
// tyres push through the rear brakes when both pedals are held).
const CarTuning cTunings[] = {
    {"Hatchback", 1200.0f, 0.025f, 0.50f, 0.25f, Drive::Front, 1.6f, 0.6f, 1300.0f, 750.0f, 1.6f, 1.0f,
     {0.20f, 1.00f, 0.80f, 0.65f}, {0.22f, 1.00f, 0.60f, 0.75f}, 270.0f,
     {{"MaxMotorTorque", 150.0f},
      {"MotorTorqueFromRpmCurve",
       {{0, 0.45}, {1, 0.6}, {2, 0.8}, {3, 0.95}, {4, 1.0}, {5, 0.97}, {6, 0.88}, {6.8, 0.78}}},
      {"MaxRPM", 7000.0f}, {"MinRPM", 800.0f}, {"CutOffRPM", 6800.0f}, {"TargetCutOffRPM", 6400.0f},
      {"ProbabilityBackfire", 0.1f}, {"RPMToNextGear", 6300.0f}, {"RPMToPrevGearDiff", 500.0f}},
     {{"ChangeUpGearTime", 0.3f}, {"ChangeDownGearTime", 0.2f}, {"AutomaticGearBox", true},
      {"GearsRatio", {2.9, 2.0, 1.55, 1.25, 1.09}}, {"MainRatio", 4.1f}, {"HasRGear", true},
      {"ReversGearRatio", 3.2f}},
     {{"MaxSteerAngle", 32.0f},
      {"SteerLimitCurve", {{0, 1.0}, {10, 0.7}, {20, 0.45}, {35, 0.28}, {55, 0.18}}},
      {"SteerChangeSpeedToVelocity", {{0, 90}, {20, 150}, {90, 250}}},
      {"SteerChangeSpeedFromVelocity", {{0, 50}, {20, 80}, {90, 120}}},
      {"HandBrakeAngularHelpCurve", {{-4, 0}, {-2, 1.5}, {0, 2.5}, {2, 1.5}, {4, 0}}},
      {"DriftResistanceCurve", {{-2, 0}, {0, 0.5}, {2, 2.5}}},
      {"DriftLimitAngle", 60.0f}, {"ABS", 1.0f}, {"TCS", 2.0f}},
     "hatchback", 4},
    {"SportsCar", 1400.0f, 0.035f, 0.45f, 0.0f, Drive::Rear, 1.9f, 0.65f, 1600.0f, 1050.0f, 2.0f, 1.2f,
     {0.12f, 1.10f, 0.80f, 0.70f}, {0.20f, 1.10f, 0.55f, 0.80f}, 240.0f,
     {{"MaxMotorTorque", 350.0f},
      {"MotorTorqueFromRpmCurve",
       {{0, 0.4}, {1, 0.55}, {2, 0.75}, {3, 0.9}, {4, 1.0}, {5.5, 1.0}, {6.5, 0.93}, {7.5, 0.8}}},
      {"MaxRPM", 7600.0f}, {"MinRPM", 900.0f}, {"CutOffRPM", 7400.0f}, {"TargetCutOffRPM", 7000.0f},
      {"EnableTurbo", true}, {"TurboIncreaseSpeed", 3.0f}, {"TurboDecreaseSpeed", 8.0f},
      {"TurboAdditionalTorque", 0.15f}, {"ProbabilityBackfire", 0.3f}, {"RPMToNextGear", 7000.0f},
      {"RPMToPrevGearDiff", 500.0f}},
     {{"ChangeUpGearTime", 0.2f}, {"ChangeDownGearTime", 0.15f}, {"AutomaticGearBox", true},
      {"GearsRatio", {2.6, 2.2, 1.7, 1.4, 1.19, 0.99}}, {"MainRatio", 3.5f}, {"HasRGear", true},
      {"ReversGearRatio", 3.0f}},
     {{"MaxSteerAngle", 30.0f},
      {"SteerLimitCurve", {{0, 1.0}, {10, 0.75}, {20, 0.5}, {35, 0.3}, {70, 0.15}}},
      {"SteerChangeSpeedToVelocity", {{0, 110}, {20, 180}, {90, 300}}},
      {"SteerChangeSpeedFromVelocity", {{0, 60}, {20, 100}, {90, 150}}},
      {"HandBrakeAngularHelpCurve", {{-4, 0}, {-2, 2.0}, {0, 3.0}, {2, 2.0}, {4, 0}}},
      {"DriftResistanceCurve", {{-2, 0}, {0, 0.4}, {2, 2.0}}},
      {"DriftLimitAngle", 40.0f}, {"ABS", 0.6f}, {"TCS", 1.0f}},
     "sportscar", 6},
    {"Suv", 1900.0f, 0.035f, 0.62f, 0.15f, Drive::All, 1.4f, 0.6f, 2400.0f, 1600.0f, 2.2f, 1.6f,
     {0.12f, 0.95f, 0.90f, 0.62f}, {0.25f, 0.92f, 0.70f, 0.72f}, 300.0f,
     {{"MaxMotorTorque", 400.0f},
      {"MotorTorqueFromRpmCurve", {{0, 0.5}, {1, 0.7}, {1.8, 0.95}, {2.5, 1.0}, {3.5, 0.95}, {4.5, 0.8}, {5.2, 0.7}}},
      {"MaxRPM", 5200.0f}, {"MinRPM", 750.0f}, {"CutOffRPM", 5000.0f}, {"TargetCutOffRPM", 4700.0f},
      {"EnableBoost", true}, {"BoostAmount", 4.0f}, {"BoostAdditionalPower", 0.6f},
      {"ProbabilityBackfire", 0.05f}, {"RPMToNextGear", 4600.0f}, {"RPMToPrevGearDiff", 400.0f}},
     {{"ChangeUpGearTime", 0.35f}, {"ChangeDownGearTime", 0.25f}, {"AutomaticGearBox", true},
      {"GearsRatio", {3.5, 2.5, 1.9, 1.55, 1.3, 1.12}}, {"MainRatio", 3.6f}, {"HasRGear", true},
      {"ReversGearRatio", 3.8f}},
     {{"MaxSteerAngle", 33.0f},
      {"SteerLimitCurve", {{0, 1.0}, {10, 0.65}, {20, 0.4}, {35, 0.25}, {55, 0.16}}},
      {"SteerChangeSpeedToVelocity", {{0, 80}, {20, 130}, {90, 220}}},
      {"SteerChangeSpeedFromVelocity", {{0, 45}, {20, 70}, {90, 100}}},
      {"HandBrakeAngularHelpCurve", {{-4, 0}, {-2, 1.2}, {0, 2.0}, {2, 1.2}, {4, 0}}},
      {"DriftResistanceCurve", {{-2, 0}, {0, 0.6}, {2, 3.0}}},
      {"DriftLimitAngle", 45.0f}, {"ABS", 1.0f}, {"TCS", 1.0f}},
     "suv", 8},
};

json Friction(const Tyre& t) {
  return {{"ExtremumSlip", t.extremumSlip}, {"ExtremumValue", t.extremumValue},
          {"AsymptoteSlip", t.asymptoteSlip}, {"AsymptoteValue", t.asymptoteValue}, {"Stiffness", 1.0f}};
}

json* FindComponent(json& obj, const char* type) {
  for (json& c : obj["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

int MaxId(const json& obj) {
  int id = obj.value("id", 0);
  for (const json& c : obj["components"]) id = std::max(id, c.value("id", 0));
  for (const json& child : obj["children"]) id = std::max(id, MaxId(child));
  return id;
}

/// The speed needle ends its scale at 280 km/h, the engine needle at MaxRPM.
constexpr float cGaugeMaxSpeed = 280.0f / 3.6f;  // m/s

/// Turns the written test-car template into this car.
void Apply(const CarTuning& t, const CarModel& model, json& root) {
  const float axleMiddle = 0.5f * (model.wheelCentres[0].z + model.wheelCentres[2].z);
  // Springs for the body's bounce frequency on a quarter of the mass:
  // k = m/4 (2 pi f)^2, c = 2 zeta sqrt(k m/4).
  const float quarter = 0.25f * t.mass;
  const float omega = 2.0f * 3.14159265f * t.bounceHz;
  const float spring = quarter * omega * omega;
  const float damper = 2.0f * t.dampingRatio * std::sqrt(spring * quarter);

  int steerWheelId = 0;
  int nextId = MaxId(root);
  for (json& child : root["children"]) {
    if (child["name"] == "Sounds") {
      EngineSoundChoice sound{t.engineSound, t.engine.value("EnableTurbo", false), t.engine.value("EnableBoost", false),
                              t.engine["MinRPM"].get<float>(), t.engine["MaxRPM"].get<float>()};
      AddEngineSounds(child, nextId, sound);
    }
    if (child["name"] == "Effects") AddCarEffects(child);
    const std::string name = child["name"];
    if (name == "COM") child["position"] = {0.0f, t.comHeight, axleMiddle + t.comForward};
    if (name == "SteeringWheel") steerWheelId = child["id"];
    if (name == cDashboardObject) {
      // The in-car gauge: a part with health like a window, its needles its children.
      int speedId = 0, rpmId = 0;
      for (const json& needle : child["children"]) {
        if (needle["name"] == "SpeedNeedle") speedId = needle["id"];
        if (needle["name"] == "RpmNeedle") rpmId = needle["id"];
      }
      child["components"].push_back({{"type", "DashboardInsideCar"},
                                     {"fields",
                                      {{"Health", 100.0f},
                                       {"SpeedArrow", speedId ? json{{"ref", speedId}} : json(nullptr)},
                                       {"MaxSpeed", cGaugeMaxSpeed},
                                       {"RPMArrow", rpmId ? json{{"ref", rpmId}} : json(nullptr)}}}});
    }
    if (name.rfind("Wheel_", 0) != 0) continue;
    const bool front = name[6] == 'F';
    json* collider = FindComponent(child, "WheelCollider");
    json* wheel = FindComponent(child, "Wheel");
    if (!collider || !wheel) continue;
    json& cf = (*collider)["fields"];
    cf["SuspensionSpring"]["Spring"] = spring;
    cf["SuspensionSpring"]["Damper"] = damper;
    cf["ForwardFriction"] = Friction(t.forward);
    cf["SidewaysFriction"] = Friction(t.sideways);
    json& wf = (*wheel)["fields"];
    wf["DriveWheel"] = t.drive == Drive::All || (t.drive == Drive::Front) == front;
    wf["MaxBrakeTorque"] = front ? t.frontBrake : t.rearBrake;
    wf["AntiRollBar"] = front ? t.frontAntiRoll : t.rearAntiRoll;
  }
  // The engine's health, under the bonnet between the front wheels: read by the
  // dashboard's damage map (and by the engine's pull through EngineHealth).
  const int engineId = ++nextId;
  root["children"].push_back({{"id", engineId},
                              {"name", "Engine"},
                              {"position", {0.0f, 0.55f * model.params.height, model.wheelCentres[0].z}},
                              {"rotation", {0.0f, 0.0f, 0.0f, 1.0f}},
                              {"components", {{{"type", "DamageableObject"}, {"fields", {{"Health", 100.0f}}}}}},
                              {"children", json::array()}});
  // The tow hitch, 5 cm behind the rear bumper at the trailers' hitch height.
  const int hitchId = ++nextId;
  root["children"].push_back({{"id", hitchId},
                              {"name", "TrailerConnector"},
                              {"position", {0.0f, cHitchHeight, -0.5f * model.params.length - 0.05f}},
                              {"rotation", {0.0f, 0.0f, 0.0f, 1.0f}},
                              {"components", json::array()},
                              {"children", json::array()}});
  if (json* rb = FindComponent(root, "RigidBody")) {
    (*rb)["fields"]["Mass"] = t.mass;
    (*rb)["fields"]["Drag"] = t.drag;
  }
  if (json* vc = FindComponent(root, "VehicleController")) {
    (*vc)["type"] = "CarController";
    json& f = (*vc)["fields"];
    f["VehicleName"] = t.name;
    f["TrailerConnectorMask"] = 1u << cTrailerConnectorLayer;
    f["TrailerConnectorPosition"] = json{{"ref", hitchId}};
    f["SteerWheelMaxAngle"] = t.steerWheelMaxAngle;
    f["SteerWheel"] = steerWheelId ? json{{"ref", steerWheelId}} : json(nullptr);
    f["EngineDamageableObject"] = json{{"ref", engineId}};
    f["StartEngineInAwake"] = false;
    f["StartEngineDellay"] = 0.5f;
    f["Engine"] = t.engine;
    f["Steer"] = t.steer;
    f["Gearbox"] = t.gearbox;
  }
}

}  // namespace

std::vector<EngineSoundFamily> DrivableCarEngineSounds() {
  std::vector<EngineSoundFamily> families;
  uint32_t seed = 0;
  for (const CarTuning& t : cTunings)
    families.push_back({t.engineSound, t.cylinders, t.engine["MinRPM"].get<float>(), t.engine["MaxRPM"].get<float>(), ++seed});
  return families;
}

bool WriteDrivableCar(const fs::path& root, const std::string& name, const std::string& modelDir,
                      const CarModel& model, nlohmann::json& files, std::string& error) {
  const CarTuning* tuning = nullptr;
  for (const CarTuning& t : cTunings)
    if (name == t.name) tuning = &t;
  if (!tuning) {
    error = "no tuning for car template " + name;
    return false;
  }
  // The template writer gives body, colliders, parts, wheels and materials;
  // its template file is then rewritten with this car's data.
  if (!WriteCarTemplate(root, name, modelDir, model, files, error)) return false;
  const std::string file = "templates/" + name + ".json";
  json tmpl;
  {
    std::ifstream in(root / file);
    if (!in) {
      error = (root / file).string() + ": cannot read back";
      return false;
    }
    tmpl = json::parse(in, nullptr, false);
  }
  if (tmpl.is_discarded() || !tmpl.contains("template")) {
    error = (root / file).string() + ": not a template";
    return false;
  }
  Apply(*tuning, model, tmpl["template"]);
  const std::string text = tmpl.dump(2) + "\n";
  FILE* f = std::fopen((root / file).string().c_str(), "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
    if (f) std::fclose(f);
    error = (root / file).string() + ": cannot write";
    return false;
  }
  std::fclose(f);
  ContentHasher h;
  h.Bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  for (auto& entry : files)
    if (entry["path"] == file) entry["hash"] = fmt::format("{:016x}", h.Value());
  return true;
}

}  // namespace engine::content
