/*
 * Friction curve evaluation and validation, with the reciprocals computed once so that later
 * evaluations need no division.
 */
#include "engine/physics/WheelFriction.h"

#include <cmath>

namespace engine {

// Builds a temporary prepared curve on every call, so it pays for the divisions each time.
float WheelFrictionCurve::Evaluate(float slip) const {
  wheel::PreparedCurve p;
  p.Prepare(*this);
  float value, slope;
  p.Evaluate(std::fabs(slip), value, slope);
  return value;
}

// The strict slip ordering keeps the divisors in Prepare above zero.
bool WheelFrictionCurve::IsValid() const {
  return std::isfinite(extremumSlip) && std::isfinite(extremumValue) && std::isfinite(asymptoteSlip) &&
         std::isfinite(asymptoteValue) && std::isfinite(stiffness) && extremumSlip > 0.0f &&
         asymptoteSlip > extremumSlip && extremumValue >= 0.0f && asymptoteValue >= 0.0f && stiffness >= 0.0f;
}

namespace wheel {

// Expects a curve that passes IsValid. Slips 0.4 and 0.8 give asymptoteU 2, invFallU 1 and
// invFallWidth 2.5.
void PreparedCurve::Prepare(const WheelFrictionCurve& c) {
  extremumSlip = c.extremumSlip;
  invExtremumSlip = 1.0f / c.extremumSlip;
  extremumValue = c.extremumValue;
  asymptoteValue = c.asymptoteValue;
  asymptoteSlip = c.asymptoteSlip;
  invFallWidth = 1.0f / (c.asymptoteSlip - c.extremumSlip);
  stiffness = c.stiffness;
  asymptoteU = c.asymptoteSlip / c.extremumSlip;
  invFallU = c.extremumSlip / (c.asymptoteSlip - c.extremumSlip);
}

}  // namespace wheel
}  // namespace engine
