/*
 * Builds the geometry of a generated city in metres: box buildings with windows, a street lamp,
 * flat road markings and the heights and layer weights of a park. Buildings and markings go
 * through one quad helper, where corner order decides both facing and texture direction. Parts are
 * collected in mesh builders, and the building and the lamp start new submeshes so that windows
 * and glass stay apart from the rest. The park is sampled in two separate grids, first heights and
 * then weights. The functions share no mutable state here and can be called in any order.
 */
#include "tools/citygen/CityMeshes.h"

#include <algorithm>
#include <cmath>

#include "tools/citygen/StreetGraph.h"
#include "tools/content/DetMath.h"
#include "tools/content/MeshBuilder.h"
#include "tools/content/Primitives.h"
#include "tools/content/TileNoise.h"

namespace engine::citygen {

using content::MeshBuilder;

namespace {

/// Quad p0..p3 clockwise seen from its front, uv in metres on its plane.
void Quad(MeshBuilder& b, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
  // Corner order sets the normal: reversing it turns the quad to face the other way.
  const Vector3 n = content::SafeNormalize(glm::cross(p1 - p0, p2 - p0), Vector3(0.0f, 1.0f, 0.0f));
  const Vector3 ua = content::SafeNormalize(p1 - p0, Vector3(1.0f, 0.0f, 0.0f));
  const Vector3 va = content::SafeNormalize(glm::cross(n, ua), Vector3(0.0f, 0.0f, 1.0f));
  // The second coordinate grows from p0 to p1 and the first from p0 towards p3, so on a wall
  // listed bottom to top the texture stands upright.
  auto uv = [&](const Vector3& p) { return Vector2(glm::dot(p - p0, va), glm::dot(p - p0, ua)); };
  b.AddQuad(b.AddVertex(p0, n, uv(p0)), b.AddVertex(p1, n, uv(p1)), b.AddVertex(p2, n, uv(p2)),
            b.AddVertex(p3, n, uv(p3)));
}

// Clamping first lets callers pass any ramp value: below 0 gives 0, above 1 gives 1, and 0.5 gives
// 0.5, with zero slope at both ends.
float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace

// The box is centred on x and z with its base at y = 0, and gets no underside.
MeshData MakeBuilding(const BuildingShape& s, std::string name) {
  const float x0 = -s.size.x * 0.5f, x1 = s.size.x * 0.5f, z0 = -s.size.z * 0.5f, z1 = s.size.z * 0.5f;
  const float h = s.size.y;
  MeshBuilder walls;
  Quad(walls, {x0, h, z0}, {x0, h, z1}, {x1, h, z1}, {x1, h, z0});  // roof
  Quad(walls, {x0, 0, z0}, {x0, h, z0}, {x1, h, z0}, {x1, 0, z0});  // -z
  Quad(walls, {x1, 0, z1}, {x1, h, z1}, {x0, h, z1}, {x0, 0, z1});  // +z
  Quad(walls, {x0, 0, z1}, {x0, h, z1}, {x0, h, z0}, {x0, 0, z0});  // -x
  Quad(walls, {x1, 0, z0}, {x1, h, z0}, {x1, h, z1}, {x1, 0, z1});  // +x
  // A parapet band round the roof edge, 0.6 m.
  const float p = 0.6f, e = 0.3f;
  Quad(walls, {x0 - e, h, z0 - e}, {x0 - e, h + p, z0 - e}, {x1 + e, h + p, z0 - e}, {x1 + e, h, z0 - e});
  Quad(walls, {x1 + e, h, z1 + e}, {x1 + e, h + p, z1 + e}, {x0 - e, h + p, z1 + e}, {x0 - e, h, z1 + e});
  Quad(walls, {x0 - e, h, z1 + e}, {x0 - e, h + p, z1 + e}, {x0 - e, h + p, z0 - e}, {x0 - e, h, z0 - e});
  Quad(walls, {x1 + e, h, z0 - e}, {x1 + e, h + p, z0 - e}, {x1 + e, h + p, z1 + e}, {x1 + e, h, z1 + e});
  // This lid spans the whole outline, so the mesh ends 0.6 m above size.y and reaches 0.3 m past
  // the walls on each side.
  Quad(walls, {x0 - e, h + p, z0 - e}, {x0 - e, h + p, z1 + e}, {x1 + e, h + p, z1 + e}, {x1 + e, h + p, z0 - e});

  MeshBuilder lit, dark;
  // The width cap leaves at least 45 % of the spacing as wall: spacing 2 gives 1.1 m windows,
  // spacing 4 the full 1.6 m. The 2 cm offset keeps the panes from z-fighting with the wall.
  const float winW = std::min(1.6f, s.windowSpacing * 0.55f), winH = s.floorHeight * 0.5f, proud = 0.02f;
  // Faces: origin corner, direction along the facade, outward normal, length.
  struct Face {
    Vector3 origin, along, out;
    float length;
  } faces[] = {{{x0, 0, z0}, {1, 0, 0}, {0, 0, -1}, s.size.x},
               {{x1, 0, z1}, {-1, 0, 0}, {0, 0, 1}, s.size.x},
               {{x0, 0, z1}, {0, 0, -1}, {-1, 0, 0}, s.size.z},
               {{x1, 0, z0}, {0, 0, 1}, {1, 0, 0}, s.size.z}};
  const int floors = std::max(1, static_cast<int>(h / s.floorHeight));
  for (uint32_t f = 0; f < 4; ++f) {
    const Face& face = faces[f];
    const int columns = std::max(1, static_cast<int>((face.length - 1.0f) / s.windowSpacing));
    // Centres the row of windows. A 20 m face with 3 m spacing has 6 columns and a 2.5 m margin,
    // so they sit from 2.5 to 17.5 m.
    const float margin = 0.5f * (face.length - static_cast<float>(columns - 1) * s.windowSpacing);
    // Starts at 1, so the ground storey stays blank and a one-storey building has no windows.
    for (int floor = 1; floor < floors; ++floor) {
      const float y = static_cast<float>(floor) * s.floorHeight + 0.3f * s.floorHeight;
      for (int c = 0; c < columns; ++c) {
        // The middle of the window's bottom edge, not of its area: the pane covers 0.3 to 0.8 of
        // the storey height.
        const Vector3 centre = face.origin + face.along * (margin + static_cast<float>(c) * s.windowSpacing) +
                               face.out * proud + Vector3(0.0f, y, 0.0f);
        const Vector3 a = face.along * (0.5f * winW), up(0.0f, winH, 0.0f);
        // Seen from outside, along points to the left... the winding follows the face's own quads:
        // (origin, origin + up, origin + up + along, origin + along) faces `out`.
        const bool on = Hash01(s.seed, f, static_cast<uint32_t>(floor), static_cast<uint32_t>(c)) < s.litShare;
        Quad(on ? lit : dark, centre - a, centre - a + up, centre + a + up, centre + a);
      }
    }
  }
  MeshBuilder b;
  b.Append(walls.Build("walls"));
  // Both submeshes are begun even when no window falls in them, keeping the order walls, lit, dark
  // independent of the seed.
  b.BeginSubMesh();
  if (lit.VertexCount()) b.Append(lit.Build("lit"));
  b.BeginSubMesh();
  if (dark.VertexCount()) b.Append(dark.Build("dark"));
  return b.Build(std::move(name));
}

MeshData MakeStreetLamp() {
  MeshBuilder b;
  MeshData pole = content::MakeCylinder(0.09f, 6.0f, 10);
  content::TransformMesh(pole, glm::translate(Matrix4(1.0f), Vector3(0.0f, 3.0f, 0.0f)));
  b.Append(pole);
  MeshData arm = content::MakeBox(Vector3(0.1f, 0.1f, 1.5f));
  content::TransformMesh(arm, glm::translate(Matrix4(1.0f), Vector3(0.0f, 5.95f, -0.7f)));
  b.Append(arm);
  MeshData housing = content::MakeBox(Vector3(0.45f, 0.14f, 0.7f));
  content::TransformMesh(housing, glm::translate(Matrix4(1.0f), Vector3(0.0f, 5.92f, -1.4f)));
  b.Append(housing);
  b.BeginSubMesh();
  MeshData glass = content::MakeBox(Vector3(0.36f, 0.06f, 0.6f));
  // Placed relative to the bulb point, so the glass follows if that moves.
  content::TransformMesh(glass, glm::translate(Matrix4(1.0f), StreetLampBulb() + Vector3(0.0f, 0.08f, 0.0f)));
  b.Append(glass);
  return b.Build("StreetLamp");
}

MeshData MakeCrosswalk(float roadWidth, float length) {
  MeshBuilder b;
  const float y = 0.005f, bar = 0.5f;
  // Bars and gaps are both 0.5 m wide. An 8 m road gets 8 bars spanning 7.5 m, from -3.75 to 3.75.
  const int bars = static_cast<int>((roadWidth - 0.6f) / (2.0f * bar)) + 1;
  const float start = -0.5f * static_cast<float>(bars * 2 - 1) * bar;
  for (int i = 0; i < bars; ++i) {
    const float x = start + static_cast<float>(i) * 2.0f * bar;
    Quad(b, {x, y, -0.5f * length}, {x, y, 0.5f * length}, {x + bar, y, 0.5f * length}, {x + bar, y, -0.5f * length});
  }
  return b.Build("Crosswalk");
}

MeshData MakeStopLine(float width) {
  MeshBuilder b;
  // Raised 5 mm so the paint does not z-fight with a road at y = 0.
  const float y = 0.005f;
  Quad(b, {-0.5f * width, y, -0.2f}, {-0.5f * width, y, 0.2f}, {0.5f * width, y, 0.2f}, {0.5f * width, y, -0.2f});
  return b.Build("StopLine");
}

// Resolution must be at least 2, because resolution - 1 is a divisor.
TerrainData MakeParkTerrain(float extent, float maxHeight, int resolution, int alphamapSize) {
  TerrainData d;
  d.SetResolution(resolution);
  d.SetSize(Vector3(extent, maxHeight, extent));
  const float edgeBlend = 10.0f;
  for (int z = 0; z < resolution; ++z)
    for (int x = 0; x < resolution; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(resolution - 1);
      const float v = static_cast<float>(z) / static_cast<float>(resolution - 1);
      const float edge = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v)) * extent;
      const float hills = 0.5f + 0.5f * content::TileFbm(u * 2.0f, v * 2.0f, 2, 3, 0.5f, 91u);
      // Heights fall to 0 at the border so the park meets flat ground; 5 m inside it the hills
      // have half their height, from 10 m on all of it.
      d.SetHeight(x, z, Smooth(edge / edgeBlend) * std::clamp(hills, 0.0f, 1.0f));
    }
  constexpr int cLayers = 3;
  d.SetAlphamapSize(alphamapSize, alphamapSize, cLayers);
  for (int y = 0; y < alphamapSize; ++y)
    for (int x = 0; x < alphamapSize; ++x) {
      // Weights are sampled at cell centres, unlike the heights, whose first and last samples lie
      // on the border.
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(alphamapSize);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(alphamapSize);
      const float m = extent;
      // Distances (m) to the two diagonals and to the ring path of radius 0.3 extent.
      const float d1 = std::fabs(u - v) * m * 0.7071f, d2 = std::fabs(u + v - 1.0f) * m * 0.7071f;
      const float ring = std::fabs(std::hypot(u - 0.5f, v - 0.5f) * m - 0.3f * m);
      const float path = std::min(std::min(d1, d2), ring);
      // Full strength up to 1.2 m from a path's centre line, half at 1.7 m, none from 2.2 m.
      const float dirt = 4.0f * Smooth(1.0f - (path - 1.2f) / 1.0f);
      const float pit = std::hypot(u - 0.8f, v - 0.2f) * m;
      const float sand = 5.0f * Smooth(1.0f - (pit - 7.0f) / 1.5f);
      // The constant 1 keeps the sum above zero. On a path alone dirt gets 4/5; where a path
      // crosses the sand pit, sand, dirt and grass get 0.5, 0.4 and 0.1.
      const float grass = 1.0f;
      const float sum = grass + sand + dirt;
      d.SetWeight(x, y, 0, grass / sum);
      d.SetWeight(x, y, 1, sand / sum);
      d.SetWeight(x, y, 2, dirt / sum);
    }
  return d;
}

}  // namespace engine::citygen
