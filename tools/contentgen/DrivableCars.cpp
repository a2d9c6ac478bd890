#include "tools/contentgen/DrivableCars.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "tools/content/ContentHash.h"
#include "tools/contentgen/CarEffects.h"
#include "tools/contentgen/CarSounds.h"
#include "tools/contentgen/CarTemplate.h"
#include "tools/contentgen/ManifestFile.h"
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

// The other cars are written as recipes: the figures a car's character
// comes from, expanded into the same authored data (Expand below). Engines
// come in families sharing a rev range and a sound (their clips are made for
// that range), each with its torque curve's shape; a car picks the family and
// its own peak torque.
struct EngineFamily {
  const char* sound;  // "engine_SOUND_..." clips
  int cylinders;
  float minRpm, maxRpm;
  std::vector<std::array<float, 2>> torqueCurve;  // factor over thousands of rpm
};

enum EngineKind { kFour, kFourTurbo, kSix, kBigV8, kTriple, kV8, kDiesel, kEngineKinds };

const EngineFamily cEngines[kEngineKinds] = {
    {"hatchback", 4, 800.0f, 7000.0f, {{0, 0.45f}, {1, 0.6f}, {2, 0.8f}, {3, 0.95f}, {4, 1.0f}, {5, 0.97f}, {6, 0.88f}, {6.8f, 0.78f}}},
    // Small turbo four: full torque from low down, falling off at the top.
    {"hatchback", 4, 800.0f, 7000.0f, {{0, 0.4f}, {1, 0.6f}, {1.8f, 0.92f}, {2.2f, 1.0f}, {4.8f, 1.0f}, {6, 0.86f}, {7, 0.72f}}},
    {"sportscar", 6, 900.0f, 7600.0f, {{0, 0.4f}, {1, 0.55f}, {2, 0.75f}, {3, 0.9f}, {4, 1.0f}, {5.5f, 1.0f}, {6.5f, 0.93f}, {7.5f, 0.8f}}},
    {"suv", 8, 750.0f, 5200.0f, {{0, 0.6f}, {1, 0.78f}, {1.8f, 0.95f}, {2.5f, 1.0f}, {3.5f, 0.95f}, {4.5f, 0.8f}, {5.2f, 0.7f}}},
    {"triple", 3, 850.0f, 6800.0f, {{0, 0.45f}, {1, 0.62f}, {2.5f, 0.92f}, {3.5f, 1.0f}, {4.8f, 0.96f}, {6, 0.84f}, {6.8f, 0.72f}}},
    {"v8", 8, 700.0f, 6800.0f, {{0, 0.5f}, {1, 0.7f}, {2.2f, 0.92f}, {3.5f, 1.0f}, {4.8f, 0.98f}, {6, 0.88f}, {6.8f, 0.76f}}},
    {"diesel", 5, 750.0f, 4800.0f, {{0, 0.6f}, {1, 0.82f}, {1.7f, 1.0f}, {2.8f, 1.0f}, {3.8f, 0.85f}, {4.8f, 0.62f}}},
};

struct CarRecipe {
  const char* name;
  float mass, drag, comHeight, comForward;
  Drive drive;
  float bounceHz;
  float grip;      // tyres' peak friction, forward and sideways
  float peakSlip;  // forward slip of that peak
  const EngineFamily& engine;
  float torque;                     // N m peak
  float turbo;                      // extra torque at full pressure; 0 = no turbo
  float boostSeconds, boostPower;   // 0 = no boost
  std::vector<double> gears;
  float finalDrive, shiftUp, shiftTime;
  float maxSteer;
  float steerLimit;  // scales the speed-dependent steering limit (1: the hatchback's)
  float steerRate;   // scales the steering rates
  float driftLimit, abs, tcs;
  float frontAntiRoll, rearAntiRoll;
  float steerWheelMaxAngle;
};

// Gears from the tuning drives: the top gear puts the top speed at about 97 %
// of the engine's peak-power speed (the drag coefficient sets that speed from
// the peak power: P = m x drag x v^2), first gear asks a little more than the
// driven tyres can take, the steps between close toward the top.
const CarRecipe cRecipes[] = {
    {"CityCar", 950.0f, 0.0157f, 0.48f, 0.28f, Drive::Front, 1.6f, 1.0f, 0.2f,
     cEngines[kTriple], 105.0f, 0.0f, 0.0f, 0.0f, {3.4, 2.36, 1.69, 1.25, 0.95}, 4.0f, 6200.0f, 0.3f,
     32.0f, 1.0f, 1.0f, 60.0f, 1.0f, 2.0f, 1.7f, 1.1f, 270.0f},
    {"HotHatch", 1300.0f, 0.026f, 0.47f, 0.31f, Drive::Front, 1.6f, 1.05f, 0.2f,
     cEngines[kFourTurbo], 290.0f, 0.2f, 0.0f, 0.0f, {1.69, 1.4, 1.18, 1, 0.86, 0.75}, 4.0f, 6300.0f, 0.3f,
     32.0f, 1.0f, 1.0f, 60.0f, 1.0f, 2.0f, 1.7f, 1.1f, 270.0f},
    {"FamilySaloon", 1400.0f, 0.019f, 0.52f, 0.27f, Drive::Front, 1.55f, 1.0f, 0.2f,
     cEngines[kFour], 210.0f, 0.0f, 0.0f, 0.0f, {2.77, 2.16, 1.71, 1.38, 1.13, 0.93}, 4.0f, 6600.0f, 0.3f,
     32.0f, 1.0f, 1.0f, 60.0f, 1.0f, 2.0f, 1.7f, 1.1f, 270.0f},
    {"ExecSaloon", 1750.0f, 0.0233f, 0.52f, 0.06f, Drive::Rear, 1.55f, 1.05f, 0.12f,
     cEngines[kV8], 430.0f, 0.0f, 0.0f, 0.0f, {1.81, 1.51, 1.28, 1.09, 0.95, 0.83}, 3.6f, 6200.0f, 0.3f,
     32.0f, 1.0f, 1.0f, 40.0f, 1.0f, 1.0f, 1.7f, 1.1f, 270.0f},
    {"SportSaloon", 1650.0f, 0.0359f, 0.48f, 0.14f, Drive::All, 1.55f, 1.1f, 0.12f,
     cEngines[kSix], 470.0f, 0.15f, 0.0f, 0.0f, {2.79, 2.14, 1.67, 1.32, 1.06, 0.87}, 3.7f, 7000.0f, 0.3f,
     32.0f, 1.0f, 1.0f, 45.0f, 1.0f, 1.0f, 1.7f, 1.1f, 270.0f},
    {"Estate", 1550.0f, 0.0189f, 0.53f, 0.27f, Drive::Front, 1.5f, 1.0f, 0.2f,
     cEngines[kDiesel], 330.0f, 0.18f, 0.0f, 0.0f, {2.24, 1.73, 1.35, 1.08, 0.87, 0.72}, 2.95f, 4050.0f, 0.3f,
     32.0f, 1.0f, 1.0f, 60.0f, 1.0f, 2.0f, 1.7f, 1.1f, 270.0f},
    {"SportEstate", 1750.0f, 0.0366f, 0.5f, 0.14f, Drive::All, 1.5f, 1.1f, 0.12f,
     cEngines[kSix], 480.0f, 0.15f, 0.0f, 0.0f, {2.99, 2.28, 1.77, 1.4, 1.12, 0.92}, 3.7f, 7000.0f, 0.3f,
     32.0f, 1.0f, 1.0f, 45.0f, 1.0f, 1.0f, 1.7f, 1.1f, 270.0f},
    {"SportCoupe", 1350.0f, 0.0254f, 0.46f, 0.05f, Drive::Rear, 1.8f, 1.1f, 0.12f,
     cEngines[kSix], 290.0f, 0.0f, 0.0f, 0.0f, {2.04, 1.71, 1.45, 1.25, 1.09, 0.95}, 3.6f, 7000.0f, 0.25f,
     30.0f, 1.1f, 1.2f, 40.0f, 1.0f, 1.0f, 2.0f, 1.2f, 240.0f},
    {"GrandTourer", 1700.0f, 0.026f, 0.46f, 0.06f, Drive::Rear, 1.8f, 1.15f, 0.12f,
     cEngines[kV8], 560.0f, 0.0f, 0.0f, 0.0f, {1.47, 1.26, 1.09, 0.96, 0.84, 0.75}, 3.6f, 6200.0f, 0.25f,
     30.0f, 1.1f, 1.2f, 40.0f, 1.0f, 1.0f, 2.0f, 1.2f, 240.0f},
    {"Muscle", 1650.0f, 0.0335f, 0.48f, 0.14f, Drive::Rear, 1.8f, 1.1f, 0.12f,
     cEngines[kV8], 580.0f, 0.0f, 3.0f, 0.8f, {1.46, 1.24, 1.06, 0.92, 0.81}, 3.6f, 6200.0f, 0.25f,
     30.0f, 1.1f, 1.2f, 40.0f, 1.0f, 1.0f, 2.0f, 1.2f, 240.0f},
    {"Supercar", 1450.0f, 0.0358f, 0.4f, -0.13f, Drive::All, 1.9f, 1.2f, 0.12f,
     cEngines[kSix], 520.0f, 0.2f, 3.0f, 0.5f, {2.12, 1.73, 1.42, 1.18, 0.99, 0.84, 0.72}, 3.55f, 7000.0f, 0.25f,
     30.0f, 1.1f, 1.2f, 45.0f, 0.6f, 1.0f, 2.0f, 1.2f, 240.0f},
    {"Roadster", 1050.0f, 0.0246f, 0.42f, 0.0f, Drive::Rear, 1.9f, 1.1f, 0.12f,
     cEngines[kSix], 210.0f, 0.0f, 0.0f, 0.0f, {2.14, 1.7, 1.38, 1.14, 0.96}, 3.6f, 7000.0f, 0.25f,
     30.0f, 1.1f, 1.2f, 40.0f, 0.6f, 1.0f, 2.0f, 1.2f, 240.0f},
    {"CompactSuv", 1450.0f, 0.0303f, 0.6f, 0.26f, Drive::Front, 1.4f, 0.95f, 0.2f,
     cEngines[kFourTurbo], 240.0f, 0.15f, 0.0f, 0.0f, {2.21, 1.83, 1.54, 1.31, 1.13, 0.98}, 4.0f, 6300.0f, 0.3f,
     33.0f, 0.9f, 0.9f, 60.0f, 1.0f, 2.0f, 2.4f, 1.7f, 300.0f},
    {"OffRoader", 2100.0f, 0.0387f, 0.62f, 0.14f, Drive::All, 1.4f, 0.92f, 0.12f,
     cEngines[kBigV8], 520.0f, 0.0f, 0.0f, 0.0f, {2.8, 2.2, 1.75, 1.41, 1.15}, 3.7f, 4800.0f, 0.3f,
     33.0f, 0.9f, 0.9f, 45.0f, 1.0f, 1.0f, 2.4f, 1.7f, 300.0f},
    {"LuxurySuv", 2250.0f, 0.0242f, 0.64f, 0.15f, Drive::All, 1.4f, 1.0f, 0.12f,
     cEngines[kBigV8], 620.0f, 0.15f, 0.0f, 0.0f, {2.48, 1.9, 1.48, 1.18, 0.95, 0.78}, 3.7f, 4800.0f, 0.3f,
     33.0f, 0.9f, 0.9f, 45.0f, 1.0f, 1.0f, 2.4f, 1.7f, 300.0f},
    {"Van", 2300.0f, 0.0305f, 0.75f, 0.31f, Drive::Front, 1.3f, 0.95f, 0.2f,
     cEngines[kDiesel], 360.0f, 0.2f, 0.0f, 0.0f, {2.15, 1.68, 1.34, 1.1, 0.91, 0.76}, 4.0f, 4050.0f, 0.3f,
     33.0f, 0.9f, 0.9f, 60.0f, 1.0f, 1.0f, 2.4f, 1.7f, 300.0f},
    {"PeopleCarrier", 1850.0f, 0.0268f, 0.66f, 0.29f, Drive::Front, 1.3f, 0.95f, 0.2f,
     cEngines[kFourTurbo], 260.0f, 0.15f, 0.0f, 0.0f, {2.52, 2.02, 1.65, 1.36, 1.14, 0.97}, 4.0f, 6300.0f, 0.3f,
     33.0f, 0.9f, 0.9f, 60.0f, 1.0f, 2.0f, 2.4f, 1.7f, 300.0f},
    {"Pickup", 2050.0f, 0.0311f, 0.66f, 0.25f, Drive::All, 1.35f, 0.95f, 0.12f,
     cEngines[kBigV8], 440.0f, 0.0f, 0.0f, 0.0f, {2.6, 2.05, 1.65, 1.33, 1.1}, 3.6f, 4800.0f, 0.3f,
     33.0f, 0.9f, 0.9f, 40.0f, 1.0f, 1.0f, 2.4f, 1.7f, 300.0f},
    {"WorkPickup", 2250.0f, 0.0368f, 0.68f, 0.26f, Drive::All, 1.35f, 0.95f, 0.12f,
     cEngines[kDiesel], 560.0f, 0.2f, 0.0f, 0.0f, {2.63, 2.03, 1.57, 1.24, 1.0, 0.81}, 3.7f, 4050.0f, 0.3f,
     33.0f, 0.9f, 0.9f, 45.0f, 1.0f, 1.0f, 2.4f, 1.7f, 300.0f},
    {"RallyHatch", 1250.0f, 0.0386f, 0.48f, 0.21f, Drive::All, 1.6f, 1.1f, 0.12f,
     cEngines[kFourTurbo], 340.0f, 0.25f, 3.0f, 0.5f, {2.61, 2.01, 1.58, 1.26, 1.03, 0.85}, 3.7f, 6300.0f, 0.3f,
     32.0f, 1.0f, 1.0f, 45.0f, 1.0f, 1.0f, 1.7f, 1.1f, 270.0f},
    {"Sleeper", 1700.0f, 0.0251f, 0.52f, 0.08f, Drive::Rear, 1.55f, 1.05f, 0.12f,
     cEngines[kV8], 470.0f, 0.0f, 4.0f, 1.0f, {1.52, 1.31, 1.14, 1, 0.88, 0.79}, 3.6f, 6200.0f, 0.3f,
     32.0f, 1.0f, 1.0f, 40.0f, 1.0f, 1.0f, 1.7f, 1.1f, 270.0f},
};

json Keys(const std::vector<std::array<float, 2>>& keys, float scale = 1.0f, float rate = 1.0f) {
  json out = json::array();
  for (const auto& k : keys) out.push_back({k[0] * rate, k[0] == 0.0f ? k[1] : k[1] * scale});
  return out;
}

/// A recipe as authored data. Brakes lock the tyres at about their peak grip
/// under the weight transfer of a 0.9 g stop (front), the rear at 58 % of the
/// front; the curves are the hatchback's, scaled.
CarTuning Expand(const CarRecipe& r, const CarParams& body) {
  const float front = 0.5f + r.comForward / body.wheelbase;
  const float transfer = 0.9f * r.comHeight / body.wheelbase;
  const float frontBrake = std::round(r.grip * r.mass * 9.81f * (front + transfer) * 0.5f * body.wheelRadius / 10.0f) * 10.0f;
  const EngineFamily& e = r.engine;
  json engine = {{"MaxMotorTorque", r.torque},
                 {"MotorTorqueFromRpmCurve", Keys(e.torqueCurve)},
                 {"MaxRPM", e.maxRpm},
                 {"MinRPM", e.minRpm},
                 {"CutOffRPM", e.maxRpm - 200.0f},
                 {"TargetCutOffRPM", e.maxRpm - 600.0f}};
  if (r.turbo > 0.0f) {
    engine["EnableTurbo"] = true;
    engine["TurboIncreaseSpeed"] = 3.0f;
    engine["TurboDecreaseSpeed"] = 8.0f;
    engine["TurboAdditionalTorque"] = r.turbo;
  }
  if (r.boostSeconds > 0.0f) {
    engine["EnableBoost"] = true;
    engine["BoostAmount"] = r.boostSeconds;
    engine["BoostAdditionalPower"] = r.boostPower;
  }
  engine["ProbabilityBackfire"] = r.turbo > 0.0f || r.drive == Drive::Rear ? 0.25f : 0.1f;
  engine["RPMToNextGear"] = r.shiftUp;
  engine["RPMToPrevGearDiff"] = e.maxRpm < 5500.0f ? 400.0f : 500.0f;
  json gearbox = {{"ChangeUpGearTime", r.shiftTime}, {"ChangeDownGearTime", r.shiftTime - 0.08f},
                  {"AutomaticGearBox", true}, {"GearsRatio", r.gears}, {"MainRatio", r.finalDrive},
                  {"HasRGear", true}, {"ReversGearRatio", 3.3f}};
  const std::vector<std::array<float, 2>> limit = {{0, 1.0f}, {10, 0.7f}, {20, 0.45f}, {35, 0.28f}, {55, 0.18f}};
  json steer = {{"MaxSteerAngle", r.maxSteer},
                {"SteerLimitCurve", Keys(limit, r.steerLimit)},
                {"SteerChangeSpeedToVelocity", {{0, 90 * r.steerRate}, {20, 150 * r.steerRate}, {90, 250 * r.steerRate}}},
                {"SteerChangeSpeedFromVelocity", {{0, 50 * r.steerRate}, {20, 80 * r.steerRate}, {90, 120 * r.steerRate}}},
                {"HandBrakeAngularHelpCurve", {{-4, 0}, {-2, 1.5}, {0, 2.5}, {2, 1.5}, {4, 0}}},
                {"DriftResistanceCurve", {{-2, 0}, {0, 0.5}, {2, 2.5}}},
                {"DriftLimitAngle", r.driftLimit},
                {"ABS", r.abs},
                {"TCS", r.tcs}};
  return CarTuning{r.name, r.mass, r.drag, r.comHeight, r.comForward, r.drive, r.bounceHz,
                   r.comHeight >= 0.6f ? 0.7f : r.drive == Drive::Rear || r.bounceHz >= 1.8f ? 0.65f : 0.6f, frontBrake,
                   std::round(0.58f * frontBrake / 10.0f) * 10.0f, r.frontAntiRoll, r.rearAntiRoll,
                   {r.peakSlip, r.grip, 0.80f, 0.65f * r.grip}, {0.22f, r.grip, 0.60f, 0.75f * r.grip},
                   r.steerWheelMaxAngle, engine, gearbox, steer, e.sound, e.cylinders};
}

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
                              t.engine["MinRPM"].get<float>(), t.engine["MaxRPM"].get<float>(), t.cylinders};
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


/// The catalogue in index order: the game's car choice counts through it.
struct CatalogueRow {
  const char* name;
  const char* displayName;
  const char* carClass;
  const char* modelDir;
  CarParams body;
};

const CatalogueRow cCatalogue[] = {
    {"Hatchback", "Rovan Pica", "hatchback", "hatchback", {3.95f, 1.74f, 1.48f, 2.5f, 1.5f, 0.3f, 0.21f, 0.15f, RoofStyle::Hatchback, Color{0.1f, 0.25f, 0.65f, 1.0f}}},
    {"SportsCar", "Rovan Strale", "sports", "coupe", {4.4f, 1.85f, 1.3f, 2.6f, 1.6f, 0.33f, 0.24f, 0.12f, RoofStyle::Coupe, Color{0.95f, 0.75f, 0.1f, 1.0f}}},
    {"Suv", "Rovan Tundra", "suv", "suv", {4.6f, 1.9f, 1.75f, 2.75f, 1.62f, 0.37f, 0.24f, 0.21f, RoofStyle::Suv, Color{0.2f, 0.22f, 0.2f, 1.0f}}},
    {"CityCar", "Rovan Mica", "hatchback", "citycar", {3.55f, 1.62f, 1.5f, 2.35f, 1.4f, 0.28f, 0.175f, 0.14f, RoofStyle::Hatchback, Color{0.8f, 0.12f, 0.15f, 1.0f}, Color{0.55f, 0.55f, 0.57f, 1.0f}}},
    {"HotHatch", "Rovan Pica GT", "hatchback", "hothatch", {3.9f, 1.78f, 1.4f, 2.5f, 1.54f, 0.32f, 0.225f, 0.12f, RoofStyle::Hatchback, Color{0.0f, 0.62f, 0.85f, 1.0f}, Color{0.45f, 0.05f, 0.05f, 1.0f}}},
    {"FamilySaloon", "Rovan Oria", "saloon", "familysaloon", {4.55f, 1.8f, 1.46f, 2.7f, 1.55f, 0.32f, 0.215f, 0.15f, RoofStyle::Saloon, Color{0.62f, 0.64f, 0.67f, 1.0f}, Color{0.5f, 0.44f, 0.36f, 1.0f}}},
    {"ExecSaloon", "Rovan Regent", "saloon", "execsaloon", {5.05f, 1.9f, 1.47f, 3.0f, 1.62f, 0.34f, 0.245f, 0.14f, RoofStyle::Saloon, Color{0.04f, 0.04f, 0.05f, 1.0f}, Color{0.55f, 0.36f, 0.2f, 1.0f}}},
    {"SportSaloon", "Rovan Oria RS", "saloon", "sportsaloon", {4.7f, 1.86f, 1.4f, 2.8f, 1.6f, 0.33f, 0.245f, 0.12f, RoofStyle::Saloon, Color{0.08f, 0.12f, 0.4f, 1.0f}}},
    {"Estate", "Rovan Oria Touring", "estate", "estate", {4.75f, 1.8f, 1.5f, 2.75f, 1.55f, 0.32f, 0.215f, 0.15f, RoofStyle::Estate, Color{0.1f, 0.3f, 0.18f, 1.0f}, Color{0.5f, 0.44f, 0.36f, 1.0f}}},
    {"SportEstate", "Rovan Falco Touring", "estate", "sportestate", {4.95f, 1.88f, 1.42f, 2.85f, 1.6f, 0.34f, 0.245f, 0.13f, RoofStyle::Estate, Color{0.3f, 0.31f, 0.33f, 1.0f}, Color{0.4f, 0.06f, 0.06f, 1.0f}}},
    {"SportCoupe", "Rovan Vela", "coupe", "sportcoupe", {4.2f, 1.8f, 1.36f, 2.5f, 1.56f, 0.32f, 0.225f, 0.13f, RoofStyle::Coupe, Color{0.85f, 0.05f, 0.05f, 1.0f}}},
    {"GrandTourer", "Rovan Corsa", "coupe", "grandtourer", {4.85f, 1.92f, 1.33f, 2.8f, 1.62f, 0.335f, 0.255f, 0.12f, RoofStyle::Coupe, Color{0.4f, 0.04f, 0.09f, 1.0f}, Color{0.55f, 0.36f, 0.2f, 1.0f}}},
    {"Muscle", "Rovan Bruta", "coupe", "muscle", {5.0f, 1.92f, 1.38f, 2.85f, 1.6f, 0.34f, 0.265f, 0.13f, RoofStyle::Coupe, Color{0.95f, 0.42f, 0.05f, 1.0f}}},
    {"Supercar", "Rovan Saetta", "sports", "supercar", {4.5f, 2.0f, 1.2f, 2.65f, 1.7f, 0.3f, 0.285f, 0.1f, RoofStyle::Coupe, Color{0.55f, 0.85f, 0.1f, 1.0f}, Color{0.1f, 0.1f, 0.1f, 1.0f}}},
    {"Roadster", "Rovan Lince", "sports", "roadster", {3.95f, 1.72f, 1.24f, 2.35f, 1.48f, 0.3f, 0.205f, 0.11f, RoofStyle::Coupe, Color{0.05f, 0.55f, 0.55f, 1.0f}, Color{0.5f, 0.44f, 0.36f, 1.0f}}},
    {"CompactSuv", "Rovan Ursa", "suv", "compactsuv", {4.25f, 1.8f, 1.62f, 2.6f, 1.56f, 0.34f, 0.225f, 0.19f, RoofStyle::Suv, Color{0.75f, 0.35f, 0.15f, 1.0f}}},
    {"OffRoader", "Rovan Monte", "suv", "offroader", {4.5f, 1.88f, 1.9f, 2.7f, 1.6f, 0.4f, 0.265f, 0.26f, RoofStyle::Suv, Color{0.45f, 0.45f, 0.3f, 1.0f}, Color{0.3f, 0.26f, 0.2f, 1.0f}}},
    {"LuxurySuv", "Rovan Altura", "suv", "luxurysuv", {5.0f, 2.0f, 1.78f, 2.98f, 1.7f, 0.38f, 0.275f, 0.21f, RoofStyle::Suv, Color{0.42f, 0.22f, 0.1f, 1.0f}, Color{0.55f, 0.36f, 0.2f, 1.0f}}},
    {"Van", "Rovan Carga", "van", "van", {5.0f, 1.95f, 2.1f, 3.1f, 1.66f, 0.34f, 0.215f, 0.18f, RoofStyle::Van, Color{0.95f, 0.95f, 0.95f, 1.0f}, Color{0.25f, 0.25f, 0.27f, 1.0f}}},
    {"PeopleCarrier", "Rovan Famiglia", "van", "peoplecarrier", {4.7f, 1.88f, 1.85f, 2.9f, 1.6f, 0.33f, 0.215f, 0.16f, RoofStyle::Van, Color{0.35f, 0.55f, 0.75f, 1.0f}}},
    {"Pickup", "Rovan Toro", "pickup", "pickup", {5.2f, 1.9f, 1.78f, 3.1f, 1.62f, 0.38f, 0.255f, 0.23f, RoofStyle::Pickup, Color{0.76f, 0.66f, 0.45f, 1.0f}, Color{0.3f, 0.26f, 0.2f, 1.0f}}},
    {"WorkPickup", "Rovan Toro Work", "pickup", "workpickup", {5.35f, 1.95f, 1.85f, 3.25f, 1.66f, 0.39f, 0.265f, 0.25f, RoofStyle::Pickup, Color{0.55f, 0.1f, 0.08f, 1.0f}}},
    {"RallyHatch", "Rovan Pica Rally", "hatchback", "rallyhatch", {4.15f, 1.82f, 1.48f, 2.58f, 1.57f, 0.32f, 0.235f, 0.14f, RoofStyle::Hatchback, Color{0.8f, 0.2f, 0.5f, 1.0f}, Color{0.1f, 0.1f, 0.1f, 1.0f}}},
    {"Sleeper", "Rovan Notte", "saloon", "sleeper", {4.88f, 1.86f, 1.5f, 2.85f, 1.6f, 0.33f, 0.245f, 0.13f, RoofStyle::Saloon, Color{0.35f, 0.12f, 0.55f, 1.0f}, Color{0.4f, 0.06f, 0.06f, 1.0f}}},
};

/// Per catalogue car, what the tuning drives measure
/// (tests/game/vehicle/CarTuningTest.cpp holds each car to them): 0-100 km/h
/// (s), top speed (km/h), braking from 100 km/h to a stop (m).
struct Figures {
  float zeroTo100, topSpeed, braking100;
};
const Figures cFigures[] = {
    {12.5f, 158.0f, 51.4f},  // Hatchback
    {7.4f, 231.0f, 48.4f},  // SportsCar
    {9.9f, 158.0f, 52.3f},  // Suv
    {13.8f, 156.0f, 52.0f},  // CityCar
    {8.8f, 225.0f, 48.1f},  // HotHatch
    {10.4f, 198.0f, 53.0f},  // FamilySaloon
    {8.6f, 241.0f, 51.3f},  // ExecSaloon
    {5.1f, 247.0f, 47.2f},  // SportSaloon
    {10.6f, 196.0f, 53.5f},  // Estate
    {5.2f, 242.0f, 47.1f},  // SportEstate
    {8.8f, 227.0f, 49.8f},  // SportCoupe
    {7.9f, 267.0f, 47.7f},  // GrandTourer
    {7.7f, 246.0f, 47.7f},  // Muscle
    {4.7f, 274.0f, 44.5f},  // Supercar
    {8.7f, 212.0f, 47.9f},  // Roadster
    {11.0f, 181.0f, 55.8f},  // CompactSuv
    {8.5f, 166.0f, 57.1f},  // OffRoader
    {7.0f, 232.0f, 54.5f},  // LuxurySuv
    {14.4f, 138.0f, 55.5f},  // Van
    {11.8f, 178.0f, 56.6f},  // PeopleCarrier
    {9.6f, 170.0f, 55.4f},  // Pickup
    {8.1f, 171.0f, 54.8f},  // WorkPickup
    {5.6f, 217.0f, 45.9f},  // RallyHatch
    {9.0f, 237.0f, 51.5f},  // Sleeper
};

/// The tuning of every catalogue car, in catalogue order.
const std::vector<CarTuning>& Tunings() {
  static const std::vector<CarTuning> all = [] {
    std::vector<CarTuning> out;
    for (const CatalogueRow& row : cCatalogue) {
      const CarTuning* found = nullptr;
      for (const CarTuning& t : cTunings)
        if (std::string(t.name) == row.name) found = &t;
      if (found) {
        out.push_back(*found);
        continue;
      }
      for (const CarRecipe& r : cRecipes)
        if (std::string(r.name) == row.name) out.push_back(Expand(r, SanitizeCarParams(row.body, row.name)));
    }
    return out;
  }();
  return all;
}

const char* DriveName(Drive d) { return d == Drive::Front ? "front" : d == Drive::Rear ? "rear" : "all"; }

}  // namespace

const std::vector<DrivableCar>& DrivableCars() {
  static const std::vector<DrivableCar> cars = [] {
    std::vector<DrivableCar> out;
    for (const CatalogueRow& row : cCatalogue) out.push_back({row.name, row.displayName, row.carClass, row.modelDir, row.body});
    return out;
  }();
  return cars;
}

std::vector<EngineSoundFamily> DrivableCarEngineSounds() {
  // One family per sound name, its rev range from the first car that uses it;
  // seeds in order of first use, so adding a car after the others keeps every
  // clip already made.
  std::vector<EngineSoundFamily> families;
  uint32_t seed = 0;
  auto add = [&](const char* sound, int cylinders, float minRpm, float maxRpm) {
    for (const EngineSoundFamily& f : families)
      if (f.name == sound) return;
    families.push_back({sound, cylinders, minRpm, maxRpm, ++seed});
  };
  for (const CarTuning& t : cTunings) add(t.engineSound, t.cylinders, t.engine["MinRPM"].get<float>(), t.engine["MaxRPM"].get<float>());
  for (const EngineFamily& e : cEngines) add(e.sound, e.cylinders, e.minRpm, e.maxRpm);
  return families;
}

bool WriteCarCatalogue(const fs::path& root, nlohmann::json& files, std::string& error) {
  json cars = json::array();
  const std::vector<CarTuning>& tunings = Tunings();
  for (size_t i = 0; i < std::size(cCatalogue); ++i) {
    const CatalogueRow& row = cCatalogue[i];
    const CarTuning& t = tunings[i];
    const json& e = t.engine;
    const bool turbo = e.value("EnableTurbo", false), boost = e.value("EnableBoost", false);
    const float turboTorque = turbo ? e.value("TurboAdditionalTorque", 0.2f) : 0.0f;
    // Peak power of the torque curve up to the limiter, with the turbo at full pressure.
    const json& keys = e["MotorTorqueFromRpmCurve"];  // straight segments, held outside the keys
    auto factor = [&](float x) {
      if (x <= keys.front()[0].get<float>()) return keys.front()[1].get<float>();
      for (size_t k = 1; k < keys.size(); ++k) {
        const float x0 = keys[k - 1][0], y0 = keys[k - 1][1], x1 = keys[k][0], y1 = keys[k][1];
        if (x <= x1) return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
      }
      return keys.back()[1].get<float>();
    };
    const float maxTorque = e["MaxMotorTorque"].get<float>();
    const float cutOff = e.value("CutOffRPM", 6800.0f);
    float power = 0.0f, powerRpm = 0.0f;
    for (float rpm = e["MinRPM"].get<float>(); rpm <= cutOff; rpm += 10.0f) {
      const float p = maxTorque * factor(rpm * 0.001f) * rpm * (2.0f * 3.14159265f / 60.0f);
      if (p > power) {
        power = p;
        powerRpm = rpm;
      }
    }
    const CarParams body = SanitizeCarParams(row.body, row.name);
    const Figures& f = cFigures[i];
    json car = {{"index", static_cast<int>(i)},
                {"template", row.name},
                {"path", "generated/templates/" + std::string(row.name) + ".json"},
                {"name", row.displayName},
                {"class", row.carClass},
                {"body", std::string(RoofStyleName(body.roof))},
                {"color", {body.color.r, body.color.g, body.color.b}},
                {"lengthM", body.length},
                {"widthM", body.width},
                {"heightM", body.height},
                {"massKg", std::lround(t.mass)},
                {"drive", DriveName(t.drive)},
                {"powerKw", std::lround(power * (1.0f + turboTorque) / 1000.0f)},
                {"powerRpm", std::lround(powerRpm)},
                {"torqueNm", std::lround(maxTorque * (1.0f + turboTorque))},
                {"cylinders", t.cylinders},
                {"gears", t.gearbox["GearsRatio"].size()},
                {"gearbox", t.gearbox.value("AutomaticGearBox", true) ? "automatic" : "manual"},
                {"turbo", turbo},
                {"boost", boost},
                {"boostSeconds", boost ? e.value("BoostAmount", 2.0f) : 0.0f},
                {"zeroTo100S", f.zeroTo100},
                {"topSpeedKph", std::lround(f.topSpeed)},
                {"braking100M", f.braking100}};
    cars.push_back(car);
  }
  const json catalogue = {{"version", 1}, {"cars", cars}};
  return WriteManifestedFile(root, "templates/cars.json", catalogue.dump(2) + "\n", files, error);
}

bool WriteDrivableCar(const fs::path& root, const std::string& name, const std::string& modelDir,
                      const CarModel& model, nlohmann::json& files, std::string& error) {
  const CarTuning* tuning = nullptr;
  for (const CarTuning& t : Tunings())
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
