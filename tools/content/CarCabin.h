#pragma once
/*
 * The cabin as the driver sees it. The body shell's faces point outward, so
 * from the seat they are back faces and vanish: without an interior the
 * driver looks through the floor at the road and the front tyres. Internal
 * to GenerateCar.
 */
#include "tools/content/CarBody.h"
#include "tools/content/CarModel.h"

namespace engine::content {

struct CabinFrame {
  Vector3 seat;     ///< Driver's hip point, car frame (m).
  Vector3 cluster;  ///< Centre of the in-car gauge's faces, car frame (m).
  float wsBaseZ;    ///< z of the windscreen's base and top, and of the roof's rear end.
  float wsTopZ;
  float roofEndZ;
  float tumble;     ///< Roof narrower than the glass base (m per side).
};

/// Dashboard (a lower block from the floor to the belt ahead of the driver
/// and a hood over the gauge whose rear face carries it), floor and door
/// cards: closed boxes in one mesh, in the car frame (the part sits at the
/// origin). Only + - * / and sqrt: bit-identical
/// on every platform.
CarPart MakeCabin(const CarBody& body, const CarParams& params, const CabinFrame& frame);

/// The closed roof from inside: a thin shell under the roof panel that comes
/// down over the windscreen's top, and the A pillars from the dashboard's top
/// into it. Car frame, one mesh; crash damage leaves it alone (`deforms`
/// false). Same rules as MakeCabin.
CarPart MakeHeadliner(const CarBody& body, const CarParams& params, const CabinFrame& frame);

/// Drops the window's faces that look into the cabin (its inner skin and
/// inward edge walls), so glass tinted from outside is clear from the seat:
/// from inside only the outer skin remains, seen from behind and culled.
/// `inside` is a point in the cabin, car frame.
void OpenGlassToTheCabin(CarPart& window, const Vector3& inside);

}  // namespace engine::content
