#include "tools/content/DetMath.h"

#include <cmath>

namespace engine::content {

namespace {

constexpr double cTwoOverPi = 0.63661977236758134308;

/// Taylor series on |r| <= pi/4: the 11th-order term is below 3e-12 and the
/// 15th below 1e-17, so eight terms reach double rounding.
double SinPoly(double r) {
  const double r2 = r * r;
  double term = r, sum = r;
  for (int k = 1; k <= 8; ++k) {
    term = -term * r2 / static_cast<double>((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

double CosPoly(double r) {
  const double r2 = r * r;
  double term = 1.0, sum = 1.0;
  for (int k = 1; k <= 8; ++k) {
    term = -term * r2 / static_cast<double>((2 * k - 1) * (2 * k));
    sum += term;
  }
  return sum;
}

/// x = q * pi/2 + r with |r| <= pi/4. Two-part pi/2 keeps the reduction exact
/// enough for the angles the generators use (|x| well below 1e6).
double Reduce(double x, long long& q) {
  const double qd = std::nearbyint(x * cTwoOverPi);
  q = static_cast<long long>(qd);
  constexpr double cHalfPiHi = 1.5707963267341256;   // 33 significant bits
  constexpr double cHalfPiLo = 6.077100506506192e-11;
  return (x - qd * cHalfPiHi) - qd * cHalfPiLo;
}

}  // namespace

double DetSin(double x) {
  if (!std::isfinite(x)) return 0.0;
  long long q = 0;
  const double r = Reduce(x, q);
  switch (q & 3) {
    case 0: return SinPoly(r);
    case 1: return CosPoly(r);
    case 2: return -SinPoly(r);
    default: return -CosPoly(r);
  }
}

double DetCos(double x) {
  if (!std::isfinite(x)) return 0.0;
  long long q = 0;
  const double r = Reduce(x, q);
  switch (q & 3) {
    case 0: return CosPoly(r);
    case 1: return -SinPoly(r);
    case 2: return -CosPoly(r);
    default: return SinPoly(r);
  }
}

Quaternion DetAngleAxis(float angleDeg, const Vector3& axis) {
  const double half = static_cast<double>(angleDeg) * (3.14159265358979323846 / 360.0);
  const float s = static_cast<float>(DetSin(half));
  const float c = static_cast<float>(DetCos(half));
  return Quaternion(c, axis.x * s, axis.y * s, axis.z * s);
}

}  // namespace engine::content
