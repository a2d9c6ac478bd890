/*
 * Builds cars with GenerateCar and checks the CarModel that comes back: which parts it has, the
 * shape of their meshes, where the wheels sit, and what happens to bad parameters. Parts are
 * reached by looping over car.parts or through Find and FindAll, and their meshes are judged by
 * bounds, signed volume and closedness. HashCar reduces a whole model to one number, which the
 * tests use to tell variants apart and to pin a result. Where logged errors matter, a LogCapture
 * is created before GenerateCar runs so that it sees them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "tests/tools/content/MeshChecks.h"
#include "tools/content/CarModel.h"
#include "tools/content/ContentHash.h"

namespace engine::content {
namespace {

using testing::ClosedProblem;
using testing::SignedVolume;

CarParams Style(RoofStyle roof) {
  CarParams p;
  p.roof = roof;
  return p;
}

class CarStyleTest : public ::testing::TestWithParam<RoofStyle> {};

// Each part is tallied by role and corner, then takes one of three paths: a seat point must have
// no vertices, a window is checked for the direction of its faces, and the rest must be closed
// solids. The totals are compared after the loop.
TEST_P(CarStyleTest, HasEveryPartAsAClosedOutwardSolid) {
  const RoofStyle roof = GetParam();
  const CarModel car = GenerateCar(Style(roof));
  std::map<PartRole, int> roles;
  std::set<std::string> names;
  std::map<PartRole, std::set<Corner>> corners;
  for (const CarPart& part : car.parts) {
    ++roles[part.role];
    corners[part.role].insert(part.corner);
    EXPECT_TRUE(names.insert(part.name).second) << "duplicate part " << part.name;
    if (part.role == PartRole::SeatPoint) {
      EXPECT_EQ(part.mesh.VertexCount(), 0u);
      continue;
    }
    EXPECT_EQ(part.mesh.Validate(), "") << part.name;
    if (part.role == PartRole::Window) {
      // Glass keeps only the faces seen from outside: clear from the seat.
      const CarPart* seat = car.Find("SeatPoint");
      ASSERT_NE(seat, nullptr);
      // A point on the car's centre line, 0.35 m above the seat point and 0.2 m ahead of it (+z is
      // forward), in car coordinates.
      const Vector3 inside(0.0f, seat->position.y + 0.35f, seat->position.z + 0.2f);  // mid-cabin
      const auto p = part.mesh.Positions();
      const auto idx = part.mesh.Indices();
      EXPECT_GT(idx.size(), 0u) << part.name;
      int facingIn = 0;
      for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const Vector3 n = glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
        // Vertices are relative to the part, so its position is added before comparing with the
        // cabin point. A positive dot product means the triangle's normal points towards that
        // point. For a pane at x = 0.7 with normal +x, the offset to the centre line is -0.7 and
        // the product is negative, so nothing is counted.
        facingIn += glm::dot(n, inside - (part.position + p[idx[t]])) > 0.0f;
      }
      EXPECT_EQ(facingIn, 0) << part.name;
      continue;
    }
    EXPECT_EQ(ClosedProblem(part.mesh), "") << part.name;
    // A closed mesh wound inside out would pass the check above but give a negative volume.
    EXPECT_GT(SignedVolume(part.mesh), 0.0) << part.name;
  }
  EXPECT_EQ(roles[PartRole::Interior], 2) << "the cabin and its headliner";
  // Gives 2 doors and 4 windows for a coupe, 4 doors and 6 windows for the other styles, van and
  // pickup included.
  const int doors = roof == RoofStyle::Coupe ? 2 : 4;
  EXPECT_EQ(roles[PartRole::Body], 1);
  EXPECT_EQ(roles[PartRole::Door], doors);
  EXPECT_EQ(roles[PartRole::Window], doors + 2) << "a window per door, windscreen and rear window";
  EXPECT_EQ(roles[PartRole::Bonnet], 1);
  EXPECT_EQ(roles[PartRole::BootLid], 1);
  EXPECT_EQ(roles[PartRole::Bumper], 2);
  EXPECT_EQ(roles[PartRole::HeadLamp], 2);
  EXPECT_EQ(roles[PartRole::BrakeLamp], 2);
  EXPECT_EQ(roles[PartRole::ReverseLamp], 2);
  EXPECT_EQ(roles[PartRole::Indicator], 4);
  EXPECT_EQ(roles[PartRole::SteeringWheel], 1);
  EXPECT_EQ(roles[PartRole::SeatPoint], 1);
  EXPECT_EQ(roles[PartRole::GaugeCluster], 1);
  EXPECT_EQ(roles[PartRole::GaugeNeedle], 2) << "speed and engine speed";
  const std::set<Corner> all{Corner::FL, Corner::FR, Corner::RL, Corner::RR};
  // Count and corner set together prove one part per corner: two at FL and none at FR would still
  // count 4, but leave only three corners in the set.
  for (PartRole wheel : {PartRole::WheelTyre, PartRole::WheelRim, PartRole::WheelHub, PartRole::Indicator}) {
    EXPECT_EQ(roles[wheel], 4);
    EXPECT_EQ(corners[wheel], all) << PartRoleName(wheel);
  }
  // Relies on the body being the first entry in car.parts.
  const size_t bodyVertices = car.parts.front().mesh.VertexCount();
  EXPECT_GE(bodyVertices, 4000u);
  EXPECT_LE(bodyVertices, 10000u);
}

INSTANTIATE_TEST_SUITE_P(Roofs, CarStyleTest,
                         ::testing::Values(RoofStyle::Saloon, RoofStyle::Hatchback, RoofStyle::Suv, RoofStyle::Coupe,
                                           RoofStyle::Estate, RoofStyle::Van, RoofStyle::Pickup),
                         [](const auto& info) { return std::string(RoofStyleName(info.param)); });

TEST(CarModelTest, BodyIsWeldedWithNoRepeatedPosition) {
  const CarModel car = GenerateCar(CarParams{});
  const MeshData& body = car.Find("Body")->mesh;
  std::vector<Vector3> p(body.Positions().begin(), body.Positions().end());
  // Sorting by x lets the inner loop stop early: points closer than 1e-6 overall cannot differ by
  // more than that in x. The indices in the failure message are therefore places in this sorted
  // copy, not mesh indices.
  std::sort(p.begin(), p.end(), [](const Vector3& a, const Vector3& b) { return a.x < b.x; });
  for (size_t i = 0; i < p.size(); ++i) {
    for (size_t j = i + 1; j < p.size() && p[j].x - p[i].x <= 1e-6f; ++j) {
      ASSERT_GT(glm::length(p[j] - p[i]), 1e-6f) << "vertices " << i << " and " << j << " coincide";
    }
  }
  // One shared vertex per position, so the smooth normals run across every seam.
  EXPECT_EQ(testing::WeldIds(body).back() + 1, body.VertexCount());
}

TEST(CarModelTest, WheelsSitAtTheirCentresOnTheGroundWithHubsOutside) {
  CarParams p;
  p.wheelbase = 2.7f;
  p.track = 1.5f;
  p.wheelRadius = 0.33f;
  p.tyreWidth = 0.2f;
  const CarModel car = GenerateCar(p);
  ASSERT_FLOAT_EQ(car.wheelRadius, 0.33f);
  // Indexed by CornerIndex: x is half the track (1.5 / 2 = 0.75, negative on the left), y the
  // wheel radius, z half the wheelbase (2.7 / 2 = 1.35). Halving a float loses nothing, so the
  // centres can be compared exactly.
  const Vector3 expected[4] = {{-0.75f, 0.33f, 1.35f}, {0.75f, 0.33f, 1.35f}, {-0.75f, 0.33f, -1.35f},
                               {0.75f, 0.33f, -1.35f}};
  for (const CarPart* tyre : car.FindAll(PartRole::WheelTyre)) {
    const int c = CornerIndex(tyre->corner);
    ASSERT_GE(c, 0);
    EXPECT_EQ(car.wheelCentres[c], expected[c]);
    EXPECT_EQ(tyre->position, expected[c]) << tyre->name;
    const Bounds& b = tyre->mesh.Bounds();
    EXPECT_NEAR(b.Center().y, 0.0f, 1e-4f);
    EXPECT_NEAR(b.Center().z, 0.0f, 1e-4f);
    // Half the tyre's height equals the height of its centre, so its lowest point is at 0.33 -
    // 0.33 = 0.
    EXPECT_NEAR(b.Extents().y, 0.33f, 1e-4f) << "tyre touches the ground at y = 0";
    EXPECT_NEAR(b.Size().x, 0.2f, 1e-4f);
  }
  for (const CarPart* hub : car.FindAll(PartRole::WheelHub)) {
    const bool left = hub->corner == Corner::FL || hub->corner == Corner::RL;
    EXPECT_EQ(hub->position, car.wheelCentres[CornerIndex(hub->corner)]);
    EXPECT_EQ(hub->mesh.Bounds().Center().x > 0.0f, !left) << hub->name << " faces the car's outside";
  }
  // The tyres stay inside the body's width.
  const float bodyHalf = car.Find("Body")->mesh.Bounds().Extents().x;
  // Half the track plus half the tyre width, 0.85 m, is the tyre's outer face.
  EXPECT_LE(0.75f + 0.1f, bodyHalf + 1e-4f);
}

TEST(CarModelTest, ParametersShapeTheModelAndEachGivesADistinctOne) {
  const CarParams base;
  const CarModel reference = GenerateCar(base);
  const Bounds& body = reference.Find("Body")->mesh.Bounds();
  EXPECT_NEAR(body.Size().z, base.length, 1e-4f);
  EXPECT_NEAR(body.Size().x, base.width, 1e-4f);
  EXPECT_NEAR(body.Max().y, base.height, 1e-4f);
  EXPECT_NEAR(body.Min().y, base.groundClearance, 1e-4f);

  struct Variant {
    const char* name;
    void (*apply)(CarParams&);
  } variants[] = {
      {"length", [](CarParams& p) { p.length = 4.8f; }},
      {"width", [](CarParams& p) { p.width = 1.95f; }},
      {"height", [](CarParams& p) { p.height = 1.6f; }},
      {"wheelbase", [](CarParams& p) { p.wheelbase = 2.5f; }},
      {"track", [](CarParams& p) { p.track = 1.45f; }},
      {"wheelRadius", [](CarParams& p) { p.wheelRadius = 0.36f; }},
      {"clearance", [](CarParams& p) { p.groundClearance = 0.2f; }},
      {"hatchback", [](CarParams& p) { p.roof = RoofStyle::Hatchback; }},
      {"suv", [](CarParams& p) { p.roof = RoofStyle::Suv; }},
      {"coupe", [](CarParams& p) { p.roof = RoofStyle::Coupe; }},
      {"estate", [](CarParams& p) { p.roof = RoofStyle::Estate; }},
      {"van", [](CarParams& p) { p.roof = RoofStyle::Van; }},
      {"pickup", [](CarParams& p) { p.roof = RoofStyle::Pickup; }},
      {"interior", [](CarParams& p) { p.interior = Color{0.5f, 0.4f, 0.3f, 1.0f}; }},
      {"colour", [](CarParams& p) { p.color = Color{0.1f, 0.3f, 0.8f, 1.0f}; }},
  };
  // Starts with the reference's hash, so a variant must differ from the default car and from every
  // variant before it. The two colour entries pass only if the hash covers colours too.
  std::set<uint64_t> hashes{HashCar(reference)};
  for (const Variant& v : variants) {
    CarParams p = base;
    v.apply(p);
    LogCapture log;
    const CarModel car = GenerateCar(p);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << v.name << " is a valid value";
    EXPECT_TRUE(hashes.insert(HashCar(car)).second) << v.name << " did not change the model";
  }
}

// A pickup's load bed is open: across the middle of the bed the body lies
// well below its sides' rails, while a saloon's boot deck is the top there.
TEST(CarModelTest, APickupHasAnOpenBedBehindItsCab) {
  // Takes a slice of the body 0.1 m thick, 80 % of the length behind the nose (0.8 * 5.2 = 4.16
  // m), and returns the highest vertex within 0.3 m of the centre line and the highest one further
  // out.
  auto centreAndRail = [](RoofStyle roof, float& centre, float& rail) {
    CarParams p;
    p.roof = roof;
    p.length = 5.2f;
    p.wheelbase = 3.1f;
    const CarModel car = GenerateCar(p);
    const MeshData& body = car.Find("Body")->mesh;
    const float front = body.Bounds().Max().z, z = front - 0.8f * p.length;
    centre = -1e9f, rail = -1e9f;
    for (const Vector3& v : body.Positions()) {
      if (std::fabs(v.z - z) > 0.05f) continue;
      if (std::fabs(v.x) < 0.3f) centre = std::max(centre, v.y);
      else rail = std::max(rail, v.y);
    }
  };
  float pickupCentre, pickupRail, saloonCentre, saloonRail;
  centreAndRail(RoofStyle::Pickup, pickupCentre, pickupRail);
  centreAndRail(RoofStyle::Saloon, saloonCentre, saloonRail);
  EXPECT_LT(pickupCentre, pickupRail - 0.25f) << "bed floor below the rails";
  EXPECT_GE(saloonCentre, saloonRail) << "a boot deck crowns in the middle";
}

TEST(CarModelTest, SameParametersGiveTheSameBitsOnEveryPlatform) {
  CarParams p;
  p.roof = RoofStyle::Hatchback;
  const uint64_t first = HashCar(GenerateCar(p));
  // A second run in the same process must match before the pinned value is compared. An intended
  // change to the default hatchback's model or to HashCar needs a new constant, which the failure
  // message prints in hex.
  EXPECT_EQ(HashCar(GenerateCar(p)), first);
  // Pinned: amd64 and arm64 (under qemu) must both produce exactly this.
  EXPECT_EQ(first, 0xbe1c9076051eac8dull) << std::hex << first;
}

TEST(CarModelTest, UnusableParametersAreReportedAndReplaced) {
  CarParams p;
  // NaN compares false with every number, so a plain test for too small or too large would let it
  // through.
  p.length = std::nanf("");
  p.width = -3.0f;
  p.wheelbase = 40.0f;
  p.roof = static_cast<RoofStyle>(17);
  LogCapture log;
  const CarModel car = GenerateCar(p);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "car model: length NaN is not usable; using 4.3")) << (log.Lines().empty() ? "" : log.Lines()[0].text);
  EXPECT_EQ(log.Count(LogLevel::Error, "width -3"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "wheelbase 40"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "roof style 17"), 1);
  EXPECT_EQ(car.params.length, 4.3f);
  EXPECT_EQ(car.params.width, 1.3f);
  // Uses the corrected values in car.params, since p still holds the NaN length. With a wheel
  // radius of 0.33 the limit would be 4.3 - 0.66 = 3.64 m.
  EXPECT_LE(car.params.wheelbase, car.params.length - 2.0f * car.params.wheelRadius);
  EXPECT_EQ(car.params.roof, RoofStyle::Saloon);
  EXPECT_EQ(ClosedProblem(car.Find("Body")->mesh), "");
}

}  // namespace
}  // namespace engine::content
