/*
 * Checks what a mesh derives from its arrays and what it shares with its copies. Tests fill
 * positions and indices through the setters, then ask for normals, bounds, submesh ranges or the
 * vertex-triangle table and compare them with hand-computed values or a fresh build. Two rules run
 * through them: rewriting positions with the same vertex count keeps storage, bounds and table,
 * and a write to one mesh must never show in another that shares its arrays.
 */
#include "engine/render/MeshData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TestMeshes.h"

namespace engine {
namespace {

TEST(MeshData, SmoothNormalsAverageSharedVerticesAndKeepSplitOnesSplit) {
  // Two triangles forming a roof ridge along z: sharing the ridge vertices gives
  // them the average normal (straight up), the eaves keep their face normals.
  MeshData shared;
  // Vertices 0 and 4 are the left eave, 1 and 2 the ridge, 3 and 5 the right eave. The slopes'
  // normals are (-h, h, 0) and (h, h, 0), so at the ridge the x parts cancel and the sum points
  // straight up.
  const Vector3 p[] = {{-1, 0, 0}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0}, {-1, 0, 1}, {1, 0, 1}};
  // Both slopes wound to face outward; vertex 1 is in two triangles of each slope.
  const uint32_t idx[] = {0, 4, 1, 1, 4, 2, 1, 5, 3, 1, 2, 5};
  shared.SetPositions(p);
  shared.SetIndices(idx);
  shared.RecalculateNormals();
  const float h = std::sqrt(0.5f);
  EXPECT_NEAR(shared.Normals()[1].y, 1.0f, 1e-5f);
  EXPECT_NEAR(shared.Normals()[1].x, 0.0f, 1e-5f);
  EXPECT_NEAR(shared.Normals()[0].x, -h, 1e-5f);
  EXPECT_NEAR(shared.Normals()[0].y, h, 1e-5f);
  EXPECT_NEAR(shared.Normals()[3].x, h, 1e-5f);

  // The box has split corners: every vertex keeps its own face's normal.
  auto box = testing::MakeBox(Vector3(2.0f));
  for (size_t i = 0; i < box->VertexCount(); ++i) {
    const Vector3 n = box->Normals()[i];
    const Vector3 outward = glm::normalize(box->Positions()[i]);
    EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
    // For a unit vector the absolute components add up to 1 only when it lies along an axis. A
    // normal averaged over a box corner would give about 1.73.
    EXPECT_NEAR(std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z), 1.0f, 1e-5f) << "vertex " << i;
    EXPECT_GT(glm::dot(n, outward), 0.0f) << "vertex " << i << " faces inward";
  }
}

TEST(MeshData, NormalsIgnoreBadTrianglesAndUnusedVerticesPointUp) {
  MeshData mesh;
  const Vector3 p[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {5, 5, 5}};
  // Index 99 is beyond the four vertices, and vertex 3 is in no triangle. The bad triangle adds
  // nothing to the normals but is still reported by Validate, and the unused vertex gets (0, 1, 0)
  // rather than a zero or NaN normal.
  const uint32_t idx[] = {0, 1, 2, 0, 1, 99};
  mesh.SetPositions(p);
  mesh.SetIndices(idx);
  mesh.RecalculateNormals();
  EXPECT_NEAR(mesh.Normals()[0].y, 1.0f, 1e-5f);
  EXPECT_EQ(mesh.Normals()[3], Vector3(0, 1, 0));
  EXPECT_NE(mesh.Validate().find("out of range"), std::string::npos);
}

TEST(MeshData, BoundsFollowRecalculationAndSkipNonFinitePositions) {
  MeshData mesh;
  // One NaN component discards the whole point. If its y and z were still used, the minimum z
  // would be 0 instead of 3.
  const Vector3 p[] = {{-1, 2, 3}, {4, -5, 6}, {NAN, 0, 0}};
  mesh.SetPositions(p);  // new count: bounds are recomputed
  EXPECT_EQ(mesh.Bounds().Min(), Vector3(-1, -5, 3));
  EXPECT_EQ(mesh.Bounds().Max(), Vector3(4, 2, 6));

  // Same-count rewrite keeps the box until asked, then recomputes it.
  const Vector3 moved[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  mesh.SetPositions(moved);
  EXPECT_EQ(mesh.Bounds().Max(), Vector3(4, 2, 6));
  mesh.RecalculateBounds();
  EXPECT_EQ(mesh.Bounds().Min(), Vector3(0, 0, 0));
  EXPECT_EQ(mesh.Bounds().Max(), Vector3(2, 2, 2));

  MeshData empty;
  // Without positions the box collapses to zero size instead of keeping inverted or infinite
  // limits.
  empty.RecalculateBounds();
  EXPECT_EQ(empty.Bounds().Size(), Vector3(0.0f));
}

TEST(MeshData, SameCountRewriteReusesStorageAndBumpsVersion) {
  auto mesh = testing::MakeBox(Vector3(1.0f));
  // Comparing this address after the rewrite shows that the new positions went into the existing
  // buffer.
  const Vector3* storage = mesh->Positions().data();
  const uint64_t before = mesh->Version();
  std::vector<Vector3> dented(mesh->Positions().begin(), mesh->Positions().end());
  dented[0] *= 0.5f;
  mesh->SetPositions(dented);
  EXPECT_EQ(mesh->Positions().data(), storage);
  EXPECT_GT(mesh->Version(), before);
  EXPECT_EQ(mesh->Positions()[0], dented[0]);

  const uint64_t afterSet = mesh->Version();
  mesh->EditPositions()[1] = Vector3(9.0f);
  // Writing through EditPositions is paired with MarkDirty, and the version is checked once both
  // have been called.
  mesh->MarkDirty();
  EXPECT_GT(mesh->Version(), afterSet);
}

TEST(MeshData, SubMeshesAndValidation) {
  MeshData mesh;
  const Vector3 p[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}};
  mesh.SetPositions(p);
  const uint32_t a[] = {0, 1, 2};
  const uint32_t b[] = {2, 1, 3};
  mesh.SetIndices(a);
  EXPECT_EQ(mesh.SubMeshCount(), 1u);
  mesh.AddSubMesh(b);
  ASSERT_EQ(mesh.SubMeshCount(), 2u);
  // The first submesh takes index slots 0 to 2, so the second starts at 3. Asking for a submesh
  // that doesn't exist gives an empty range.
  EXPECT_EQ(mesh.GetSubMesh(1).indexStart, 3u);
  EXPECT_EQ(mesh.GetSubMesh(1).indexCount, 3u);
  EXPECT_EQ(mesh.GetSubMesh(7).indexCount, 0u);
  EXPECT_EQ(mesh.Validate(), "");

  // The setter accepts a count that doesn't match the positions; the mismatch only surfaces in
  // Validate.
  const Vector3 n[] = {{0, 1, 0}};
  mesh.SetNormals(n);
  EXPECT_EQ(mesh.Validate(), "1 normals for 4 vertices");
}

TEST(MeshData, TheVertexTriangleTableIsBuiltOnceSharedByCopiesAndDroppedWithTheTopology) {
  auto box = testing::MakeBox(Vector3(2.0f));
  const auto table = box->SharedVertexTriangles();
  ASSERT_NE(table, nullptr);
  // Built separately from the cached table, as a reference for its contents.
  const MeshData::VertexTriangles fresh = box->BuildVertexTriangles();
  EXPECT_EQ(table->first, fresh.first);
  EXPECT_EQ(table->triangles, fresh.triangles);
  EXPECT_EQ(box->SharedVertexTriangles(), table) << "built again";

  // A copy (a deformable instance) reads the same table; a dent rewriting
  // the positions keeps it, a change of triangles or vertex count drops it.
  MeshData copy(*box);
  EXPECT_EQ(copy.SharedVertexTriangles(), table);
  std::vector<Vector3> moved(copy.Positions().begin(), copy.Positions().end());
  moved[0].x += 0.1f;
  copy.SetPositions(moved);
  EXPECT_EQ(copy.SharedVertexTriangles(), table);

  struct Change {
    const char* what;
    void (*apply)(MeshData&);
  };
  // The vertex count case removes the last vertex but leaves the indices as they were, so the
  // rebuild has to cope with indices that may now be out of range.
  const Change changes[] = {
      {"SetIndices", [](MeshData& m) { const uint32_t t[] = {0, 1, 2}; m.SetIndices(t); }},
      {"AddSubMesh", [](MeshData& m) { const uint32_t t[] = {2, 1, 0}; m.AddSubMesh(t); }},
      {"vertex count", [](MeshData& m) { std::vector<Vector3> p(m.Positions().begin(), m.Positions().end() - 1); m.SetPositions(p); }},
      {"Clear", [](MeshData& m) { m.Clear(); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    // Each change starts from a new copy that still shares the table; on a reused mesh an earlier
    // change would already have dropped it.
    MeshData m(*box);
    c.apply(m);
    const auto rebuilt = m.SharedVertexTriangles();
    EXPECT_NE(rebuilt, table);
    const MeshData::VertexTriangles expected = m.BuildVertexTriangles();
    EXPECT_EQ(rebuilt->first, expected.first);
    EXPECT_EQ(rebuilt->triangles, expected.triangles);
  }
  EXPECT_EQ(box->SharedVertexTriangles(), table) << "the copies' changes reached the original";
}

TEST(MeshData, ACopySharesUvsColoursAndIndicesUntilEitherSideRewritesThem) {
  auto box = testing::MakeBox(Vector3(2.0f));
  const std::vector<Vector4> white(box->VertexCount(), Vector4(1.0f));
  box->SetColors(white);
  std::vector<Vector2> grid(box->VertexCount());
  // Whole-number UVs, such as (1, 1) for vertex 5, and white colours can't be confused with the
  // 0.5 and 0.25 the writers store, so a leaked write is visible.
  for (size_t i = 0; i < grid.size(); ++i) grid[i] = Vector2(static_cast<float>(i % 4), static_cast<float>(i / 4));
  box->SetUvs(grid);
  // Plain vectors hold the expected values, independent of storage any mesh shares.
  const std::vector<Vector2> uvs(box->Uvs().begin(), box->Uvs().end());
  const std::vector<Vector4> colours(box->Colors().begin(), box->Colors().end());
  const std::vector<uint32_t> indices(box->Indices().begin(), box->Indices().end());
  ASSERT_FALSE(uvs.empty());
  ASSERT_FALSE(indices.empty());

  struct Writer {
    const char* what;
    void (*write)(MeshData&);
  };
  const Writer writers[] = {
      {"uvs", [](MeshData& m) { std::vector<Vector2> u(m.VertexCount(), Vector2(0.5f)); m.SetUvs(u); }},
      {"colours", [](MeshData& m) { std::vector<Vector4> c(m.VertexCount(), Vector4(0.25f)); m.SetColors(c); }},
      {"triangles", [](MeshData& m) { const uint32_t t[] = {2, 1, 0}; m.SetIndices(t); }},
      {"a submesh", [](MeshData& m) { const uint32_t t[] = {0, 2, 1}; m.AddSubMesh(t); }},
      {"everything cleared", [](MeshData& m) { m.Clear(); }},
  };
  // Both directions matter: the mesh written to has to detach whether it is the source or the
  // copy.
  for (const bool writeCopy : {true, false}) {
    for (const Writer& w : writers) {
      SCOPED_TRACE(std::string(w.what) + (writeCopy ? " written in the copy" : " written in the original"));
      MeshData original(*box);
      MeshData copy(original);
      EXPECT_EQ(copy.Indices().data(), original.Indices().data()) << "not shared";
      EXPECT_EQ(copy.Uvs().data(), original.Uvs().data()) << "not shared";
      EXPECT_NE(copy.Positions().data(), original.Positions().data()) << "positions must be the copy's own";
      MeshData& written = writeCopy ? copy : original;
      const MeshData& kept = writeCopy ? original : copy;
      w.write(written);
      EXPECT_TRUE(std::equal(kept.Uvs().begin(), kept.Uvs().end(), uvs.begin(), uvs.end()));
      EXPECT_TRUE(std::equal(kept.Colors().begin(), kept.Colors().end(), colours.begin(), colours.end()));
      EXPECT_TRUE(std::equal(kept.Indices().begin(), kept.Indices().end(), indices.begin(), indices.end()));
      // The box has one submesh, so an AddSubMesh or Clear that leaked into the other mesh would
      // change this count.
      EXPECT_EQ(kept.SubMeshCount(), 1u);
      EXPECT_EQ(kept.Validate(), "");
    }
  }
}

}  // namespace
}  // namespace engine
