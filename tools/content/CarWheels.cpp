#include "tools/content/CarParts.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/content/DetMath.h"
#include "tools/content/Extrude.h"
#include "tools/content/MeshBuilder.h"
#include "tools/content/Primitives.h"

namespace engine::content {

namespace {
constexpr double cPiD = 3.14159265358979323846;
constexpr int cWheelSegments = 32;

/// Quarter arc of profile points about (cr, cy), from angle a0 to a1 (radians).
void Arc(std::vector<ProfilePoint>& out, float cr, float cy, float radius, double a0, double a1, int steps) {
  for (int k = 0; k <= steps; ++k) {
    const double a = a0 + (a1 - a0) * k / steps;
    const float c = static_cast<float>(DetCos(a)), s = static_cast<float>(DetSin(a));
    out.push_back({cr + radius * c, cy + radius * s, Vector2(c, s)});
  }
}
}  // namespace

Matrix4 AxisYToX() {
  Matrix4 m(1.0f);
  m[0] = Vector4(0.0f, -1.0f, 0.0f, 0.0f);  // x -> -y
  m[1] = Vector4(1.0f, 0.0f, 0.0f, 0.0f);   // y -> x
  return m;
}

Matrix4 AxisYToZ() {
  Matrix4 m(1.0f);
  m[1] = Vector4(0.0f, 0.0f, 1.0f, 0.0f);   // y -> z
  m[2] = Vector4(0.0f, -1.0f, 0.0f, 0.0f);  // z -> -y
  return m;
}

WheelMeshes MakeWheel(float radius, float width, bool left, std::string_view suffix) {
  const std::string tag(suffix);
  const float half = width * 0.5f;
  const float rimRadius = radius * 0.66f;
  // Tyre cross-section counter-clockwise in (radius, axle): inner sidewall out to
  // the tread, across it, back down the outer sidewall, then the bead seat.
  const float c = std::min(half, radius - rimRadius) * 0.45f;
  std::vector<ProfilePoint> tyre;
  tyre.push_back({rimRadius, -half, {0.0f, -1.0f}});
  Arc(tyre, radius - c, -half + c, c, -cPiD * 0.5, 0.0, 4);
  Arc(tyre, radius - c, half - c, c, 0.0, cPiD * 0.5, 4);
  tyre.push_back({rimRadius, half, {0.0f, 1.0f}});
  tyre.push_back({rimRadius, half, {-1.0f, 0.0f}});
  tyre.push_back({rimRadius, -half, {-1.0f, 0.0f}});
  WheelMeshes w;
  w.tyre = Lathe(tyre, cWheelSegments, true, "Tyre_" + tag);

  // Rim: a dished disc, lip slightly over the bead so no gap shows.
  const float lip = rimRadius + 0.008f;
  const float rimHalf = half * 0.84f;
  const float dish = std::min(0.035f, rimHalf);
  const ProfilePoint rim[] = {
      {0.0f, -rimHalf, {0, -1}},          {lip, -rimHalf, {0, -1}},
      {lip, -rimHalf, {1, 0}},            {lip, rimHalf, {1, 0}},
      {lip, rimHalf, {0, 1}},             {rimRadius * 0.86f, rimHalf, {0, 1}},
      {rimRadius * 0.76f, rimHalf - dish * 0.25f, {0, 1}},  {rimRadius * 0.66f, rimHalf - dish * 0.5f, {0, 1}},
      {rimRadius * 0.56f, rimHalf - dish * 0.75f, {0, 1}},  {rimRadius * 0.46f, rimHalf - dish, {0, 1}},
      {rimRadius * 0.40f, rimHalf - dish, {0, 1}},          {rimRadius * 0.20f, rimHalf - dish, {0, 1}},
      {0.0f, rimHalf - dish, {0, 1}},
  };
  MeshData rimMesh = Lathe(rim, cWheelSegments * 2, false, "Rim_" + tag);
  // Five spokes: the disc between them sinks by up to 2.5 cm, so a turning wheel reads.
  {
    auto pos = rimMesh.EditPositions();
    const auto uvs = rimMesh.Uvs();
    for (size_t k = 0; k < pos.size(); ++k) {
      Vector3& p = pos[k];
      if (p.y < rimHalf - dish - 1e-4f) continue;  // outer face only
      const float rho = std::sqrt(p.x * p.x + p.z * p.z);
      const float band = (rho - rimRadius * 0.40f) / (rimRadius * 0.46f);
      if (band <= 0.0f || band >= 1.0f) continue;
      const float bump = static_cast<float>(DetSin(cPiD * band));
      const float spoke = static_cast<float>(DetCos(2.0 * cPiD * 5.0 * uvs[k].x));
      const float gap = math::Clamp01((0.35f - spoke) / 0.6f);
      p.y -= 0.025f * bump * gap;
    }
    rimMesh.MarkDirty();
    rimMesh.RecalculateNormals();
  }
  w.rim = std::move(rimMesh);

  // Hub: the centre cap and nut ring, standing out of the dish.
  const float hubRadius = rimRadius * 0.2f;
  const float hubLow = rimHalf - dish - 0.01f, hubHigh = rimHalf - dish + 0.03f;
  const ProfilePoint hub[] = {
      {0.0f, hubLow, {0, -1}},      {hubRadius, hubLow, {0, -1}}, {hubRadius, hubLow, {1, 0}},
      {hubRadius, hubHigh, {1, 0}}, {hubRadius, hubHigh, {0, 1}}, {0.0f, hubHigh, {0, 1}},
  };
  w.hub = Lathe(hub, 16, false, "Hub_" + tag);

  for (MeshData* m : {&w.tyre, &w.rim, &w.hub}) {
    TransformMesh(*m, AxisYToX());
    if (left) MirrorX(*m);
  }
  return w;
}

MeshData MakeSteeringWheel() {
  MeshBuilder b;
  MeshData ring = MakeTorus(0.185f, 0.016f, 40, 10, "ring");
  TransformMesh(ring, AxisYToZ());
  b.Append(ring);
  MeshData boss = MakeCylinder(0.055f, 0.05f, 20, "boss");
  TransformMesh(boss, AxisYToZ());
  b.Append(boss);
  // Three spokes: left, right and down (the 9-3-6 o'clock layout).
  const struct {
    Vector3 size, centre;
  } spokes[] = {{{0.14f, 0.03f, 0.018f}, {-0.11f, 0.0f, 0.0f}},
                {{0.14f, 0.03f, 0.018f}, {0.11f, 0.0f, 0.0f}},
                {{0.03f, 0.14f, 0.018f}, {0.0f, -0.11f, 0.0f}}};
  for (const auto& s : spokes) {
    MeshData box = MakeBox(s.size, "spoke");
    Matrix4 m(1.0f);
    m[3] = Vector4(s.centre, 1.0f);
    TransformMesh(box, m);
    b.Append(box);
  }
  return b.Build("SteeringWheel");
}

MeshData MakeGaugeCluster(float spacing) {
  MeshBuilder b;
  // The plate stands 1 cm behind the dials so their rims read against it.
  MeshData plate = MakeBox(Vector3(spacing + 0.13f, 0.12f, 0.01f), "plate");
  Matrix4 back(1.0f);
  back[3] = Vector4(0.0f, 0.0f, 0.01f, 1.0f);
  TransformMesh(plate, back);
  b.Append(plate);
  for (int i = 0; i < 2; ++i) {
    MeshData dial = MakeCylinder(0.055f, 0.008f, 32, "dial");
    Matrix4 m = AxisYToZ();
    m[3] = Vector4((i == 0 ? -0.5f : 0.5f) * spacing, 0.0f, 0.0f, 1.0f);
    TransformMesh(dial, m);
    b.Append(dial);
  }
  return b.Build("GaugeCluster");
}

MeshData MakeGaugeNeedle() {
  MeshData needle = MakeBox(Vector3(0.005f, 0.046f, 0.003f), "needle");
  Matrix4 m(1.0f);
  m[3] = Vector4(0.0f, 0.006f - 0.023f, 0.0f, 1.0f);  // from 6 mm above the pivot to 40 mm below
  TransformMesh(needle, m);
  return needle;
}

}  // namespace engine::content
