#pragma once
/*
 * The car model generator: from a handful of dimensions and a roof style it
 * builds every visual part a car needs, as plain meshes with poses and roles.
 * The car template turns a CarModel into its object tree (one child per part,
 * wheel visuals under the wheel colliders); contentgen writes models to files.
 *
 * Car frame: x right, y up, z forward (the engine's); origin on the ground,
 * centred between the wheels left-right and between the axles front-back.
 * Front axle at z = +wheelbase / 2. The driver sits on the left (x < 0).
 *
 * Every part's mesh is in the part's own frame; `position` and `rotation`
 * place that frame in the car frame. Body panels (body, doors, bonnet, boot
 * lid, bumpers) share the paint colour. The body is one welded mesh (each
 * position appears once), so a dent moving one vertex moves every triangle
 * around it. Wheel meshes have the axle along x with the outer face toward
 * the car's outside (+x on the right, -x on the left), so wheel spin is a
 * rotation about the part's local x.
 */
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/MeshData.h"

namespace engine::content {

enum class RoofStyle { Saloon, Hatchback, Suv, Coupe, Estate, Van, Pickup };

/// Front-left, front-right, rear-left, rear-right. None for parts without a corner.
enum class Corner { None, FL, FR, RL, RR };

enum class PartRole {
  Body,
  Window,
  HeadLamp,
  BrakeLamp,
  ReverseLamp,
  Indicator,
  Door,
  Bonnet,
  BootLid,
  Bumper,
  WheelTyre,
  WheelRim,
  WheelHub,
  SteeringWheel,
  SeatPoint,
  GaugeCluster,  ///< Dial faces of the in-car gauge behind the steering wheel.
  GaugeNeedle,   ///< A needle of that gauge; its frame origin is the pivot, the needle points down (-y).
  Interior,      ///< Dashboard, floor, door cards, pillars and roof lining seen from the seat.
};

std::string_view RoofStyleName(RoofStyle style);
std::string_view CornerName(Corner corner);
std::string_view PartRoleName(PartRole role);

/// Driver's eye above the seat's hip point (m): where the first-person camera sits.
inline constexpr float cDriverEyeAboveSeat = 0.62f;

struct CarParams {
  float length = 4.3f;          ///< Bumper to bumper (m), 2.5..6.5.
  float width = 1.80f;          ///< Body width without mirrors (m), 1.3..2.6.
  float height = 1.45f;         ///< Ground to roof (m), 1.0..2.4.
  float wheelbase = 2.65f;      ///< Axle to axle (m); clamped to fit the body.
  float track = 1.55f;          ///< Wheel centre to wheel centre across (m); clamped inside the body.
  float wheelRadius = 0.32f;    ///< Tyre outer radius (m), 0.2..0.6.
  float tyreWidth = 0.21f;      ///< Tread width (m), 0.1..0.45.
  float groundClearance = 0.15f;///< Ground to underbody (m), 0.05..0.5.
  RoofStyle roof = RoofStyle::Saloon;
  Color color{0.70f, 0.08f, 0.06f, 1.0f};  ///< Paint.
  Color interior{0.11f, 0.11f, 0.12f, 1.0f};  ///< Cabin trim: dashboard, floor, door cards, pillars, lining.
};

/// Every field finite and inside its range, wheelbase and track fitting the
/// body. Each value that had to change is logged (naming the field, the given
/// and the used value); `context` names the caller or file in those lines.
CarParams SanitizeCarParams(const CarParams& params, std::string_view context = "car model");

struct CarPart {
  std::string name;                 ///< Unique in the model: "Body", "Door_FL", "HeadLamp_R", ...
  PartRole role = PartRole::Body;
  Corner corner = Corner::None;     ///< Doors, wheels, lamps, windows on a side.
  Vector3 position{0.0f};           ///< Part frame origin in the car frame (m).
  Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Color color = Color::cWhite;      ///< Suggested material colour.
  MeshData mesh;                    ///< Empty for the seat point.
  bool deforms = true;              ///< false: crash damage leaves its mesh as built.
};

struct CarModel {
  CarParams params;                   ///< The sanitised parameters it was built from.
  std::vector<CarPart> parts;         ///< Body first; order fixed for given parameters.
  std::array<Vector3, 4> wheelCentres{};  ///< FL, FR, RL, RR, car frame (m).
  float wheelRadius = 0.0f;           ///< m
  float tyreWidth = 0.0f;             ///< m

  /// First part with the name, or nullptr.
  const CarPart* Find(std::string_view name) const;
  /// All parts with the role, in model order.
  std::vector<const CarPart*> FindAll(PartRole role) const;
};

/// Builds the model. Deterministic: the same parameters give bit-identical
/// meshes on every platform. Bad parameters are sanitised (and logged) first.
CarModel GenerateCar(const CarParams& params);

/// Index of a corner in the wheel arrays: FL 0, FR 1, RL 2, RR 3; -1 for None.
int CornerIndex(Corner corner);

}  // namespace engine::content
