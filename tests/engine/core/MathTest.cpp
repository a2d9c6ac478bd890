/*
 * Fixes the conventions of the math library with small worked cases: a left-handed frame with y
 * up, angles in degrees, and Euler triples in a canonical range. The helpers compare results by
 * meaning, so that two forms of one rotation or angle count as equal, while plain equality is kept
 * for results that must be exact. Many cases feed zero vectors, NaN or out-of-range input, for
 * which the functions must return a defined value. Random numbers come from a global generator, so
 * the test using them saves and restores its state.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Format.h"
#include "engine/core/Math.h"
#include "engine/core/Noise.h"
#include "engine/core/Random.h"

using namespace engine;
using namespace engine::math;

namespace {

const Vector3 cRight(1, 0, 0), cUp(0, 1, 0), cForward(0, 0, 1);

::testing::AssertionResult NearVec(const Vector3& got, const Vector3& want, float tol = 1e-5f) {
  // Written as "within tolerance" so that a NaN distance fails the check.
  if (Distance(got, want) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << ToText(got) << " want " << ToText(want);
}

/// Same rotation (q and -q both count): what a pose comparison needs.
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tol = 1e-5f) {
  // For unit quaternions the dot product is the cosine of half the angle between them. The default
  // tolerance of 1e-5 therefore lets through about half a degree.
  if (std::fabs(Dot(a, b)) > 1.0f - tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ToText(a) << " vs " << ToText(b);
}

/// Euler triples compared as angles (359.9999 equals 0).
::testing::AssertionResult SameAngles(const Vector3& got, const Vector3& want, float tol = 1e-3f) {
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(DeltaAngle(got[i], want[i])) > tol) {
      return ::testing::AssertionFailure() << "got " << ToText(got) << " want " << ToText(want);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

// ---- Frame and rotation conventions ---------------------------------------------

TEST(MathFrame, PositiveAnglesFollowTheLeftHandedYUpFrame) {
  struct Case { const char* what; Vector3 got; Vector3 want; };
  const Case cases[] = {
      {"+90 about up turns forward to right", AngleAxis(90, cUp) * cForward, cRight},
      {"+90 about right tilts forward down", AngleAxis(90, cRight) * cForward, -cUp},
      {"+90 about forward turns right to up", AngleAxis(90, cForward) * cRight, cUp},
      {"Euler yaw 90 is the same turn", Euler(0, 90, 0) * cForward, cRight},
      {"axis length does not matter", AngleAxis(90, cUp * 5.0f) * cForward, cRight},
      {"cross(up, forward) is right", Cross(cUp, cForward), cRight},
      {"cross(forward, up) is left", Cross(cForward, cUp), -cRight},
      // q1 * q2 applies q2 first: pitch then yaw keeps the nose down; yaw then pitch keeps it right.
      {"Ry * Rx applies Rx first", AngleAxis(90, cUp) * AngleAxis(90, cRight) * cForward, -cUp},
      {"Rx * Ry applies Ry first", AngleAxis(90, cRight) * AngleAxis(90, cUp) * cForward, cRight},
  };
  for (const Case& c : cases) EXPECT_TRUE(NearVec(c.got, c.want)) << c.what;
  // The third argument is the axis that decides the sign: seen about up, forward to right is
  // positive.
  EXPECT_FLOAT_EQ(SignedAngle(cForward, cRight, cUp), 90.0f);
  EXPECT_FLOAT_EQ(SignedAngle(cForward, -cRight, cUp), -90.0f);
  EXPECT_FLOAT_EQ(SignedAngle(Vector2(1, 0), Vector2(0, 1)), 90.0f);  // 2D: counter-clockwise positive
  // A zero axis defines no turn, so the result is the identity.
  EXPECT_TRUE(SameRotation(AngleAxis(30, Vector3(0)), Identity()));
}

TEST(MathEuler, DecompositionKeepsPitchWithinNinetyDegrees) {
  struct Case { Vector3 built; Vector3 want; };
  // For {180, 210, 0}, pitch becomes 180 - 180 = 0, yaw 210 + 180 = 390 wraps to 30, and roll
  // becomes 0 + 180. In gimbal lock the leftover turn goes into y: 40 - 20 = 20 at +90 and 40 + 20
  // = 60 at -90.
  const Case cases[] = {
      {{0, 30, 180}, {0, 30, 180}},    // car on its roof, heading 30: yaw reads 30
      {{180, 210, 0}, {0, 30, 180}},   // the same pose written with pitch beyond 90
      {{-30, 45, 10}, {330, 45, 10}},  // negative pitch reported in [0, 360)
      {{10, -90, -5}, {10, 270, 355}},
      {{89, 120, 40}, {89, 120, 40}},
      {{90, 40, 0}, {90, 40, 0}},      // gimbal lock: z is 0, y carries the turn
      {{90, 40, 20}, {90, 20, 0}},     // pitch +90: only y - z is defined
      {{-90, 40, 20}, {270, 60, 0}},   // pitch -90: only y + z is defined
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Vector3 got = EulerAngles(Euler(c.built));
    EXPECT_TRUE(SameAngles(got, c.want)) << "Euler" << ToText(c.built);
    // The triple may differ from the one built, but it has to describe the same pose.
    EXPECT_TRUE(SameRotation(Euler(got), Euler(c.built))) << "Euler" << ToText(c.built);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(got[i] >= 0.0f && got[i] < 360.0f) << ToText(got);
  }
  // The roof pose built from turns: heading 30, then rolled over about its own forward axis.
  const Quaternion roof = AngleAxis(30, cUp) * AngleAxis(180, cForward);
  EXPECT_TRUE(SameAngles(EulerAngles(roof), Vector3(0, 30, 180)));
}

TEST(MathEuler, RandomRotationsRoundTrip) {
  // The generator is shared by the whole process, so its state is put back at the end; the fixed
  // seed makes a failure repeatable.
  const Random::State saved = Random::GetState();
  Random::SetSeed(7);
  for (int i = 0; i < 2000; ++i) {
    // Angles up to a full turn either way produce quaternions of both signs.
    const Quaternion q = AngleAxis(Random::Range(-360.0f, 360.0f), Random::OnUnitSphere());
    const Vector3 e = EulerAngles(q);
    // Pitch lies in [-90, 90] but is reported in [0, 360), so its negative half appears as 270 and
    // above.
    EXPECT_TRUE(e.x <= 90.0f || e.x >= 270.0f) << ToText(e);
    EXPECT_TRUE(SameRotation(Euler(e), q, 1e-5f)) << ToText(e);
  }
  Random::SetState(saved);
}

TEST(MathQuaternion, LookRotation) {
  const Quaternion r = LookRotation(cRight);
  EXPECT_TRUE(NearVec(r * cForward, cRight));
  EXPECT_TRUE(NearVec(r * cUp, cUp));
  EXPECT_TRUE(NearVec(r * cRight, -cForward));  // x = normalize(cross(up, forward))
  const Vector3 dir = Normalized(Vector3(1, -2, 3));
  // Neither argument is of unit length: LookRotation has to normalize both.
  const Quaternion tilted = LookRotation(dir * 4.0f, Vector3(0, 3, 0));
  EXPECT_TRUE(NearVec(tilted * cForward, dir));
  EXPECT_NEAR(Dot(tilted * cRight, cUp), 0.0f, 1e-6f);  // no roll
  // A zero direction gives the identity.
  EXPECT_TRUE(SameRotation(LookRotation(Vector3(0)), Identity()));
  // Up parallel to forward: roll undefined, forward still honoured, nothing NaN.
  for (const Vector3& f : {cUp, -cUp, cForward * 2.0f}) {
    const Quaternion q = LookRotation(f, f);
    // Only forward is checked, because the roll is arbitrary when up gives no direction.
    EXPECT_TRUE(NearVec(q * cForward, Normalized(f))) << ToText(f);
  }
  EXPECT_TRUE(NearVec(LookRotation(cForward, Vector3(0)) * cForward, cForward));
}

TEST(MathQuaternion, EqualityInterpolationAndTurns) {
  const Quaternion q = AngleAxis(40, Normalized(Vector3(1, 2, 3)));
  const Quaternion negated = -q;
  EXPECT_TRUE(Equal(q, q));
  EXPECT_FALSE(Equal(q, negated));  // same rotation, but not equal: glide loops compare this way
  // Angle measures the rotation and ignores the sign, unlike Equal above.
  EXPECT_FLOAT_EQ(Angle(q, negated), 0.0f);
  EXPECT_FALSE(Equal(q, AngleAxis(41, Normalized(Vector3(1, 2, 3)))));

  // Shortest path: from identity toward -(10 deg about up) goes 5 deg, not ~175.
  const Quaternion far = -AngleAxis(10, cUp);
  EXPECT_NEAR(Angle(Lerp(Identity(), far, 0.5f), AngleAxis(5, cUp)), 0.0f, 1e-2f);
  EXPECT_NEAR(Angle(Slerp(Identity(), far, 0.5f), AngleAxis(5, cUp)), 0.0f, 1e-2f);
  // The square root of a quaternion's dot product with itself is its length, so this checks that
  // Lerp normalizes its result.
  EXPECT_NEAR(std::sqrt(Dot(Lerp(Identity(), q, 0.3f), Lerp(Identity(), q, 0.3f))), 1.0f, 1e-6f);
  // t clamped: 2 reaches b, -1 stays at a.
  EXPECT_TRUE(SameRotation(Lerp(Identity(), q, 2.0f), q));
  EXPECT_TRUE(SameRotation(Slerp(Identity(), q, -1.0f), Identity()));
  EXPECT_NEAR(Angle(Identity(), Slerp(Identity(), AngleAxis(90, cUp), 0.25f)), 22.5f, 1e-3f);

  // RotateTowards steps a fixed angle and then lands exactly; a glide loop ends.
  Quaternion cur = Identity();
  const Quaternion target = AngleAxis(95, cUp);
  int steps = 0;
  // The limit of 100 makes a loop that never lands fail instead of hang.
  while (!Equal(cur, target) && steps < 100) {
    cur = RotateTowards(cur, target, 10.0f);
    ++steps;
  }
  // Nine steps of 10 reach 90 degrees, and the tenth covers the last 5 and stops on the target.
  EXPECT_EQ(steps, 10);
  EXPECT_NEAR(Angle(Identity(), RotateTowards(Identity(), target, 10.0f)), 10.0f, 1e-3f);

  EXPECT_TRUE(SameRotation(Inverse(q) * q, Identity()));
  EXPECT_TRUE(NearVec(FromToRotation(cForward, cRight) * cForward, cRight));
  // Opposite vectors have a zero cross product and so no unique axis. Any perpendicular one will
  // do, so only the turned vector is checked.
  EXPECT_TRUE(NearVec(FromToRotation(cUp, -cUp) * cUp, -cUp));  // opposite vectors
  EXPECT_TRUE(SameRotation(FromToRotation(cUp, Vector3(0)), Identity()));
}

// ---- Scalars ----------------------------------------------------------------------

TEST(MathScalar, RoundingAndWrapping) {
  struct RoundCase { float v; int round, floor, ceil; };
  // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. 1e10 does not fit an int, and
  // a plain cast would be undefined, so it saturates at the largest int.
  const RoundCase rounds[] = {
      {2.5f, 2, 2, 3},   {3.5f, 4, 3, 4},    {-2.5f, -2, -3, -2}, {2.51f, 3, 2, 3},
      {-0.5f, 0, -1, 0}, {0.5f, 0, 0, 1},    {1.5f, 2, 1, 2},     {-1.2f, -1, -2, -1},
      {7.0f, 7, 7, 7},   {1e10f, 2147483647, 2147483647, 2147483647},
  };
  for (const RoundCase& c : rounds) {
    EXPECT_EQ(RoundToInt(c.v), c.round) << c.v;
    EXPECT_EQ(FloorToInt(c.v), c.floor) << c.v;
    EXPECT_EQ(CeilToInt(c.v), c.ceil) << c.v;
  }
  // Casting NaN to int is undefined as well; the defined answer here is 0.
  EXPECT_EQ(RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);

  struct WrapCase { float t, length, repeat, pingPong; };
  // For t = -1 and length 3, Repeat gives -1 + 3 = 2. PingPong wraps over twice the length, to 5,
  // and folds back: 3 - |5 - 3| = 1.
  const WrapCase wraps[] = {
      {-1, 3, 2, 1}, {3, 3, 0, 3}, {7.5f, 2, 1.5f, 0.5f}, {-4, 3, 2, 2}, {0, 3, 0, 0}, {4, 3, 1, 2},
      {-1e-8f, 360, 0, 0},  // rounds onto length: wraps to 0, not 360
  };
  for (const WrapCase& c : wraps) {
    // This comparison allows only a few float steps, which near 0 is almost exact. PingPong gets
    // an absolute tolerance instead.
    EXPECT_FLOAT_EQ(Repeat(c.t, c.length), c.repeat) << c.t << " mod " << c.length;
    EXPECT_NEAR(PingPong(c.t, c.length), c.pingPong, 1e-6f) << c.t << " ping-pong " << c.length;
  }
  // A zero length would divide by zero; the result is 0, not NaN.
  EXPECT_EQ(Repeat(5, 0), 0.0f);

  EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(DeltaAngle(0, 180), 180);
  // 540 wraps to 180, and a half turn is reported as +180, not -180.
  EXPECT_FLOAT_EQ(DeltaAngle(0, 540), 180);
  EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 10, 5), 355);
  // The gap is only 20 degrees, so a step of 30 stops at the target.
  EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 10, 30), 10);
}

TEST(MathScalar, InterpolationSignAndApproximately) {
  EXPECT_FLOAT_EQ(Lerp(2, 4, 0.5f), 3);
  EXPECT_FLOAT_EQ(Lerp(2, 4, 1.5f), 4);  // no overshoot
  EXPECT_FLOAT_EQ(Lerp(2, 4, -1), 2);
  EXPECT_FLOAT_EQ(LerpUnclamped(2, 4, 1.5f), 5);
  struct InvCase { float a, b, v, want; };
  // With a = 2 and b = 1, v = 1.5 gives (1.5 - 2) / (1 - 2) = 0.5, while 0.5 gives 1.5 and is
  // clamped to 1.
  const InvCase inv[] = {
      {0, 10, 5, 0.5f}, {0, 10, -5, 0}, {0, 10, 20, 1},
      {3, 3, 3, 0},     {3, 3, 7, 0},  // a == b: 0, never NaN
      {2, 1, 0.5f, 1},  {2, 1, 1.5f, 0.5f}, {2, 1, 3, 0},  // a > b falls as v grows
  };
  for (const InvCase& c : inv) EXPECT_FLOAT_EQ(InverseLerp(c.a, c.b, c.v), c.want) << c.a << " " << c.b << " " << c.v;

  EXPECT_FLOAT_EQ(MoveTowards(0, 1, 2), 1);
  EXPECT_FLOAT_EQ(MoveTowards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(MoveTowards(0, -10, 3), -3);
  EXPECT_EQ(Sign(0.0f), 1.0f);
  // Negative zero compares equal to zero, so it counts as positive too.
  EXPECT_EQ(Sign(-0.0f), 1.0f);
  EXPECT_EQ(Sign(-1e-30f), -1.0f);

  struct ApproxCase { float a, b; bool want; };
  // The tolerance grows with the values: 0.5 is close enough at a million, while 0.00001 is too
  // far at 1. Near 0 only a tiny remainder passes.
  const ApproxCase approx[] = {
      {1, 1 + 1e-7f, true}, {1, 1.00001f, false}, {1e6f, 1e6f + 0.5f, true}, {1e6f, 1e6f + 2, false},
      {0, 1e-45f, true},    {0, 1e-30f, false},   {-1, 1, false},
  };
  for (const ApproxCase& c : approx) EXPECT_EQ(Approximately(c.a, c.b), c.want) << c.a << " ~ " << c.b;
}

// ---- Vectors ----------------------------------------------------------------------

TEST(MathVector, LengthsAnglesAndEquality) {
  // Vectors this short become zero instead of being scaled up into a meaningless direction.
  EXPECT_EQ(Normalized(Vector3(1e-6f, 0, 0)), Vector3(0));
  EXPECT_EQ(Normalized(Vector3(0)), Vector3(0));
  EXPECT_TRUE(NearVec(Normalized(Vector3(0, 3, 4)), Vector3(0, 0.6f, 0.8f)));
  EXPECT_TRUE(NearVec(ClampMagnitude(Vector3(0, 3, 4), 2.5f), Vector3(0, 1.5f, 2)));
  EXPECT_TRUE(NearVec(ClampMagnitude(Vector3(0, 3, 4), 10), Vector3(0, 3, 4)));
  // The distance is exactly 5, and the result has to be the target itself, so it is compared
  // without tolerance.
  EXPECT_EQ(MoveTowards(Vector3(0), Vector3(3, 4, 0), 5.0f), Vector3(3, 4, 0));  // exactly reached
  EXPECT_TRUE(NearVec(MoveTowards(Vector3(0), Vector3(3, 4, 0), 2.5f), Vector3(1.5f, 2, 0)));

  EXPECT_FLOAT_EQ(Angle(cRight, cUp), 90);
  EXPECT_FLOAT_EQ(Angle(cRight, -cRight), 180);
  // A zero vector has no direction, so the angle is defined as 0.
  EXPECT_EQ(Angle(Vector3(0), cUp), 0.0f);
  EXPECT_EQ(Angle(Vector2(0), Vector2(1, 0)), 0.0f);
  // Small angles survive (acos of a float dot would read 0 here).
  EXPECT_NEAR(Angle(cRight, Vector3(1, 1e-4f, 0)), 1e-4f * cRad2Deg, 1e-6f);
  EXPECT_FLOAT_EQ(SignedAngle(Vector2(0, 1), Vector2(1, 0)), -90);

  // The normal has length 5, so the result must not depend on it: 10 / 25 * 5 = 2 is taken off y.
  EXPECT_TRUE(NearVec(ProjectOnPlane(Vector3(1, 2, 3), Vector3(0, 5, 0)), Vector3(1, 0, 3)));
  EXPECT_TRUE(NearVec(Project(Vector3(1, 2, 3), Vector3(0, 5, 0)), Vector3(0, 2, 0)));
  EXPECT_TRUE(NearVec(Reflect(Vector3(1, -1, 0), cUp), Vector3(1, 1, 0)));

  EXPECT_TRUE(Equal(Vector3(1, 2, 3), Vector3(1, 2, 3 + 9e-6f)));   // squared distance 8.1e-11
  EXPECT_FALSE(Equal(Vector3(1, 2, 3), Vector3(1, 2, 3 + 2e-5f)));  // 4e-10
  EXPECT_TRUE(Equal(Vector2(1, 2), Vector2(1 + 5e-6f, 2)));
}

// ---- Colour, bounds, formatting, noise ------------------------------------------

TEST(MathColor, ScalingIncludesAlpha) {
  // Black has alpha 1, so halving it leaves only the alpha, at 0.5.
  EXPECT_EQ(Color::cBlack * 0.5f, (Color{0, 0, 0, 0.5f}));
  EXPECT_EQ(0.5f * Color::cWhite, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(Color::cGreen, (Color{0, 1, 0, 1}));
  EXPECT_EQ(Color::cClear, (Color{0, 0, 0, 0}));
  EXPECT_EQ(Lerp(Color::cBlack, Color::cWhite, 2.0f), Color::cWhite);
  EXPECT_EQ(Lerp(Color::cClear, Color::cRed, 0.5f), (Color{0.5f, 0, 0, 0.5f}));
  EXPECT_EQ(Color::cRed * (Color{0.5f, 1, 1, 0.25f}), (Color{0.5f, 0, 0, 0.25f}));
  // 0x80 is 128 / 255, which has no exact float, so the way back has to land on the same byte.
  EXPECT_EQ(Color::FromRgba8(0xFF8000FFu).ToRgba8(), 0xFF8000FFu);
}

TEST(MathBounds, InclusiveTestsAndWorldBoxes) {
  // The arguments are centre and full size, so this box runs from -1 to 1 on each axis.
  const Bounds a(Vector3(0), Vector3(2));
  EXPECT_TRUE(a.Intersects(Bounds(Vector3(2, 0, 0), Vector3(2))));  // touching faces
  EXPECT_FALSE(a.Intersects(Bounds(Vector3(2.01f, 0, 0), Vector3(2))));
  EXPECT_TRUE(a.Contains(Vector3(1, 1, 1)));
  EXPECT_FALSE(a.Contains(Vector3(1, 1, 1.001f)));

  Bounds b(Vector3(0), Vector3(0));
  b.Encapsulate(Vector3(2, -1, 0));
  // This box spans (-2, -1, 2) to (0, 1, 4), and the union with the earlier point and origin gives
  // the corners below.
  b.Encapsulate(Bounds(Vector3(-1, 0, 3), Vector3(2, 2, 2)));
  EXPECT_TRUE(NearVec(b.Min(), Vector3(-2, -1, 0)));
  EXPECT_TRUE(NearVec(b.Max(), Vector3(2, 1, 4)));
  // The amount is added to the full size, so each face moves out by 1.
  b.Expand(2.0f);
  EXPECT_TRUE(NearVec(b.Size(), Vector3(6, 4, 6)));
  // From the face at x = 1 to the point at 3 is 2, and 2 squared is 4.
  EXPECT_FLOAT_EQ(a.SqrDistance(Vector3(3, 0, 0)), 4);

  // A 1 x 2 x 4 box turned 90 deg about up, scaled 2 and moved: x and z swap.
  const Bounds box(Vector3(0, 0, 1), Vector3(1, 2, 4));
  // The rightmost factor applies first: scale, then turn, then move.
  Matrix4 m = glm::translate(Matrix4(1.0f), Vector3(10, 0, 0)) * glm::mat4_cast(AngleAxis(90, cUp)) *
              glm::scale(Matrix4(1.0f), Vector3(2));
  const Bounds world = TransformBounds(box, m);
  EXPECT_TRUE(NearVec(world.Center(), Vector3(12, 0, 0)));  // local (0,0,1) * 2 turned to +x
  // Scaling gives 2 x 4 x 8, and the turn swaps x and z.
  EXPECT_TRUE(NearVec(world.Size(), Vector3(8, 4, 2), 1e-4f));
  // 45 deg: the box of a unit cube grows to sqrt(2) across x and z.
  const Bounds diag = TransformBounds(Bounds(Vector3(0), Vector3(1)), glm::mat4_cast(AngleAxis(45, cUp)));
  EXPECT_TRUE(NearVec(diag.Size(), Vector3(std::sqrt(2.0f), 1, std::sqrt(2.0f))));
}

TEST(MathFormat, ValueTypesPrintAsThePlayerReadsThem) {
  EXPECT_EQ(Format("{0}", Vector2(1, 2)), "(1.00, 2.00)");
  EXPECT_EQ(Format("at {0}", Vector3(1, -2.345f, 3)), "at (1.00, -2.35, 3.00)");
  // Small negatives round to zero and must not keep their minus sign.
  EXPECT_EQ(Format("{0}", Vector3(-0.001f, 0, 1e-9f)), "(0.00, 0.00, 0.00)");
  // The order is x, y, z, w: half of 90 degrees gives sin 45 in y and cos 45 in w.
  EXPECT_EQ(Format("{0}", AngleAxis(90, cUp)), "(0.00000, 0.70711, 0.00000, 0.70711)");
  EXPECT_EQ(Format("{0}", Color::cRed), "RGBA(1.000, 0.000, 0.000, 1.000)");
  const Bounds bounds(Vector3(0, 1, 0), Vector3(2, 1, 4));
  // Built with a full size of (2, 1, 4), but the text shows half of it.
  EXPECT_EQ(Format("{0}", bounds), "Center: (0.00, 1.00, 0.00), Extents: (1.00, 0.50, 2.00)");
  EXPECT_EQ(Format("{0}", Vector2(std::numeric_limits<float>::quiet_NaN(), 1)), "(NaN, 1.00)");
}

TEST(MathNoise, PerlinIsHalfOnTheLatticeAndSmoothBetween) {
  // Integer coordinates give exactly the midpoint, including negative ones and those past the
  // period of 256.
  for (int x = -3; x <= 300; x += 7) {
    for (int y = -5; y <= 5; ++y) EXPECT_EQ(PerlinNoise(float(x), float(y)), 0.5f) << x << "," << y;
  }
  // lo and hi start at the opposite ends of the range, so the samples have to move both.
  float lo = 1, hi = 0, maxStep = 0;
  for (int i = 0; i < 400; ++i) {
    for (int j = 0; j < 400; ++j) {
      const float x = i * 0.037f - 3.0f, y = j * 0.041f + 11.0f;
      const float n = PerlinNoise(x, y);
      // ASSERT stops at the first bad sample, where EXPECT could print up to 160000 failures.
      ASSERT_TRUE(n >= 0.0f && n <= 1.0f) << x << "," << y;
      lo = std::fmin(lo, n);
      hi = std::fmax(hi, n);
      maxStep = std::fmax(maxStep, std::fabs(PerlinNoise(x + 1e-3f, y) - n));
    }
  }
  EXPECT_LT(lo, 0.2f);  // it actually varies
  EXPECT_GT(hi, 0.8f);
  EXPECT_LT(maxStep, 3e-3f);  // continuous: slope stays below ~3 per unit
  // These coordinates are exact in float, so the two results can be compared without tolerance.
  EXPECT_EQ(PerlinNoise(0.25f, 0.75f), PerlinNoise(256.25f, -255.25f));  // period 256
  EXPECT_EQ(PerlinNoise(std::numeric_limits<float>::quiet_NaN(), 1), 0.5f);
  // Off the lattice the value has to leave 0.5, so a constant function would fail.
  EXPECT_NE(PerlinNoise(0.3f, 0.7f), 0.5f);
}
