#pragma once
/*
 * Part builders of the car generator that do not depend on the body grid:
 * wheels (tyre, rim, hub) and the steering wheel. Internal to GenerateCar.
 */
#include "tools/content/CarModel.h"

namespace engine::content {

/// Tyre, rim and hub for one wheel in the wheel frame (axle along x, outer face
/// toward +x); `left` mirrors them so the outer face points to -x.
struct WheelMeshes {
  MeshData tyre, rim, hub;
};
WheelMeshes MakeWheel(float radius, float width, bool left, std::string_view suffix);

/// Rim of radius ~0.19 m in the local xy plane, column along +z (away from the driver).
MeshData MakeSteeringWheel();

/// The in-car gauge's faces: two dials of radius 0.055 m `spacing` apart along
/// x on a shallow backing plate, facing -z (the driver), centred on the origin.
MeshData MakeGaugeCluster(float spacing);

/// A needle 4 cm long and 5 mm wide pointing down (-y) from its pivot at the
/// origin, with a 6 mm tail above it.
MeshData MakeGaugeNeedle();

/// Matrix taking a lathe's +y axis to +x (a rotation of -90 degrees about z).
Matrix4 AxisYToX();
/// Matrix taking +y to +z (a rotation of +90 degrees about x).
Matrix4 AxisYToZ();

}  // namespace engine::content
