/*
 * Builds the primitive solids, the plane grid, road strips and a kerb, and checks their geometry
 * against counts and sizes worked out by hand. Closed shapes go through the welding and volume
 * helpers; open surfaces have no inside, so their triangles are tested for facing up instead.
 * Throughout, the front of triangle a, b, c is the side cross(b - a, c - a) points to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/tools/content/MeshChecks.h"
#include "tools/content/Primitives.h"
#include "tools/content/Road.h"

namespace engine::content {
namespace {

using testing::ClosedProblem;
using testing::InwardFaces;
using testing::SignedVolume;

// One row of the solid table. The mesh is held as a function, so it is built inside the running
// test and not while the table is being registered.
struct SolidCase {
  const char* name;
  std::function<MeshData()> make;
  size_t vertices;
  size_t triangles;
  Vector3 size;
  // False for the torus: faces around its hole rightly point toward the centroid, which
  // InwardFaces would count as wrong.
  bool convex;
};

class SolidTest : public ::testing::TestWithParam<SolidCase> {};

TEST_P(SolidTest, ClosedOutwardWithRightCountsBoundsUvsAndNormals) {
  const SolidCase& c = GetParam();
  const MeshData mesh = c.make();
  EXPECT_EQ(mesh.Validate(), "");
  EXPECT_EQ(mesh.VertexCount(), c.vertices);
  EXPECT_EQ(mesh.Indices().size() / 3, c.triangles);
  // Needs the welding by position: a box's 24 vertices are 8 corners with three copies each, so by
  // raw index its faces share no edges.
  EXPECT_EQ(ClosedProblem(mesh), "");
  // A closed, consistently wound mesh can still be inside out; the sign of the volume tells the
  // two apart.
  EXPECT_GT(SignedVolume(mesh), 0.0);
  if (c.convex) {
    EXPECT_EQ(InwardFaces(mesh), 0);
  }
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(mesh.Bounds().Size()[k], c.size[k], 1e-5f) << "axis " << k;
    EXPECT_NEAR(mesh.Bounds().Center()[k], 0.0f, 1e-5f) << "axis " << k;
  }
  for (const Vector2& uv : mesh.Uvs()) {
    ASSERT_TRUE(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f) << uv.x << ", " << uv.y;
  }
  // Vertex normals are unit and on the front side of every triangle they belong to.
  const auto p = mesh.Positions();
  const auto n = mesh.Normals();
  const auto idx = mesh.Indices();
  for (size_t t = 0; t < idx.size(); t += 3) {
    // Left unnormalised because the sign of the dot product is all that counts. A zero-area
    // triangle gives 0 and fails the strict comparison.
    const Vector3 face = glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
    for (int k = 0; k < 3; ++k) {
      ASSERT_NEAR(glm::length(n[idx[t + k]]), 1.0f, 1e-4f);
      ASSERT_GT(glm::dot(face, n[idx[t + k]]), 0.0f) << "triangle " << t / 3;
    }
  }
}

// Triangle counts follow from the segment arguments. The sphere has 24 segments and 12 rings: ten
// middle rings of 48 triangles plus two pole rings of 24 make 528. The torus has no poles, so 2 *
// 32 * 12 = 768, and its width is 2 * (0.5 + 0.1) = 1.2. The capsule's 2.0 is its whole height,
// round ends included.
INSTANTIATE_TEST_SUITE_P(
    Primitives, SolidTest,
    ::testing::Values(
        SolidCase{"Box", [] { return MakeBox(Vector3(1, 2, 3)); }, 24, 12, {1, 2, 3}, true},
        SolidCase{"Cylinder", [] { return MakeCylinder(0.5f, 1.0f, 24); }, 148, 96, {1, 1, 1}, true},
        SolidCase{"Sphere", [] { return MakeSphere(0.5f, 24, 12); }, 323, 528, {1, 1, 1}, true},
        SolidCase{"Capsule", [] { return MakeCapsule(0.5f, 2.0f, 24, 6); }, 348, 576, {1, 2, 1}, true},
        SolidCase{"Torus", [] { return MakeTorus(0.5f, 0.1f, 32, 12); }, 396, 768, {1.2f, 0.2f, 1.2f}, false},
        SolidCase{"Slab", [] { return MakeRoundedSlab(0.4f, 0.2f, 0.05f, 0.05f, 4); }, 122, 80, {0.4f, 0.2f, 0.05f},
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaneGridTest, CountsBoundsUvsAndEveryFaceUp) {
  // Four by two cells need 5 * 3 = 15 shared vertices, and two triangles, or six indices, per
  // cell.
  const MeshData plane = MakePlaneGrid(8.0f, 4.0f, 4, 2);
  EXPECT_EQ(plane.VertexCount(), 15u);
  EXPECT_EQ(plane.Indices().size(), 4u * 2u * 6u);
  EXPECT_EQ(plane.Bounds().Size(), Vector3(8.0f, 0.0f, 4.0f));
  const auto p = plane.Positions();
  const auto idx = plane.Indices();
  for (size_t t = 0; t < idx.size(); t += 3) {
    const Vector3 n = glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
    EXPECT_GT(n.y, 0.0f);
  }
  // Checking the first and last vertex also fixes the order in which the grid is laid out.
  EXPECT_EQ(plane.Uvs().front(), Vector2(0.0f, 0.0f));
  EXPECT_EQ(plane.Uvs().back(), Vector2(1.0f, 1.0f));
}

/// Every triangle of the submesh faces straight up; returns their count.
size_t CheckFacesUp(const MeshData& mesh, size_t subMesh) {
  // Walks just this submesh's index range. An empty range returns 0 with nothing checked, so the
  // returned count shows whether there were triangles at all.
  const SubMesh r = mesh.GetSubMesh(subMesh);
  const auto p = mesh.Positions();
  const auto idx = mesh.Indices();
  for (uint32_t t = r.indexStart; t < r.indexStart + r.indexCount; t += 3) {
    const Vector3 n = glm::normalize(glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]));
    // 0.9999 allows a tilt of about 0.8 degrees. A zero-area triangle normalises to NaN, which
    // fails the comparison as well.
    EXPECT_GT(n.y, 0.9999f) << "submesh " << subMesh << " triangle " << (t - r.indexStart) / 3;
  }
  return r.indexCount / 3;
}

TEST(RoadTest, StraightRoadHasEdgeLinesAndDashesAboveAnUpFacingSurface) {
  const Vector3 line[] = {{0, 0, 0}, {0, 0, 100}};
  RoadSettings s;  // 7 m, two lanes, 3 m dashes every 9 m
  const MeshData road = MakeRoadStrip(line, s);
  EXPECT_EQ(road.Validate(), "");
  ASSERT_EQ(road.SubMeshCount(), 2u);
  EXPECT_EQ(CheckFacesUp(road, 0), 2u);
  // Two solid edge lines plus ceil(100 / 9) = 12 dashes, two triangles each.
  EXPECT_EQ(CheckFacesUp(road, 1), (2u + 12u) * 2u);
  EXPECT_NEAR(road.Bounds().Size().x, 7.0f, 1e-5f);
  // Reached through the indices, because the position array also holds the road surface's
  // vertices.
  const SubMesh marks = road.GetSubMesh(1);
  for (uint32_t k = marks.indexStart; k < marks.indexStart + marks.indexCount; ++k) {
    const Vector3 v = road.Positions()[road.Indices()[k]];
    EXPECT_FLOAT_EQ(v.y, s.markingLift);
    // The outermost paint is an edge line centred edgeInset inside the 3.5 m half width, reaching
    // half a marking width further out.
    EXPECT_LE(std::fabs(v.x), 3.5f - s.edgeInset + s.markingWidth * 0.5f + 1e-5f);
  }
}

TEST(RoadTest, SkidPadRingStaysBetweenItsRadiiAndFacesUp) {
  RoadSettings s;
  s.width = 10.0f;
  s.lanes = 1;
  const MeshData ring = MakeRoadStrip(CirclePath(Vector3(0.0f), 50.0f, 128), s);
  CheckFacesUp(ring, 0);
  CheckFacesUp(ring, 1);
  for (const Vector3& v : ring.Positions()) {
    const float r = std::sqrt(v.x * v.x + v.z * v.z);
    // Mitred corners of a 128-gon reach a little past the nominal edge.
    EXPECT_GT(r, 45.0f - 0.01f);
    // Half the 10 m width either side of radius 50 gives 45 and 55. A mitre at a corner stretches
    // the 5 m offset to 5 / cos(pi / 128), about 5.0015, which both tolerances cover.
    EXPECT_LT(r, 55.0f + 0.02f);
  }
}

TEST(RoadTest, KerbIsAClosedSolidOfTheGivenSize) {
  // The 45 degree bend makes the closed check cover a joint between segments as well as the two
  // end caps.
  const Vector3 line[] = {{0, 0, 0}, {0, 0, 10}, {5, 0, 15}};
  KerbSettings s;
  const MeshData kerb = MakeKerb(line, s);
  EXPECT_EQ(ClosedProblem(kerb), "");
  EXPECT_GT(SignedVolume(kerb), 0.0);
  EXPECT_NEAR(kerb.Bounds().Max().y, s.height, 1e-5f);
  // The path lies at y = 0, so the solid must reach from sink below it to height above it.
  EXPECT_NEAR(kerb.Bounds().Min().y, -s.sink, 1e-5f);
}

}  // namespace
}  // namespace engine::content
