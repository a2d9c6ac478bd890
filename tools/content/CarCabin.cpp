#include "tools/content/CarCabin.h"

#include <algorithm>

#include "tools/content/MeshBuilder.h"

namespace engine::content {

namespace {

/// A hexahedron from its eight corners, corner i = (i & 1 ? +x : -x, i & 2 ? +y : -y,
/// i & 4 ? +z : -z) in a frame of positive orientation; each face flat, wound outward.
void AddHex(MeshBuilder& b, const Vector3 c[8]) {
  static constexpr int cFaces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3},
                                       {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
  for (const auto& f : cFaces) {
    const Vector3 n = SafeNormalize(glm::cross(c[f[1]] - c[f[0]], c[f[3]] - c[f[0]]), Vector3(0.0f, 1.0f, 0.0f));
    const uint32_t a = b.AddVertex(c[f[0]], n, Vector2(0, 0));
    const uint32_t bb = b.AddVertex(c[f[1]], n, Vector2(1, 0));
    const uint32_t cc = b.AddVertex(c[f[2]], n, Vector2(1, 1));
    const uint32_t d = b.AddVertex(c[f[3]], n, Vector2(0, 1));
    b.AddQuad(a, bb, cc, d);
  }
}

/// Axis-aligned box between two corners.
void AddBox(MeshBuilder& b, const Vector3& lo, const Vector3& hi) {
  Vector3 c[8];
  for (int i = 0; i < 8; ++i) c[i] = Vector3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
  AddHex(b, c);
}

/// The two A pillars, mirrored in x: from the right pillar's foot to its head,
/// 7 cm across (x) and 6 cm along the car (z), leaning back with the glass.
void AddPillars(MeshBuilder& b, const Vector3& footR, const Vector3& headR) {
  for (const float s : {-1.0f, 1.0f}) {
    const Vector3 foot(s * footR.x, footR.y, footR.z), head(s * headR.x, headR.y, headR.z);
    Vector3 c[8];
    for (int i = 0; i < 8; ++i) {
      const Vector3& end = i & 2 ? head : foot;
      c[i] = end + Vector3(i & 1 ? 0.035f : -0.035f, 0.0f, i & 4 ? 0.03f : -0.03f);
    }
    AddHex(b, c);
  }
}

}  // namespace

CarPart MakeCabin(const CarBody& body, const CarParams& params, const CabinFrame& f) {
  MeshBuilder b;
  const float wall = 0.06f;  // shell to trim (m)
  const float floorY = params.groundClearance + 0.07f;
  float rearZ = std::max(f.seat.z - 1.1f, body.RearAxleZ() + body.ArchRadius());
  // A cab with an open bed behind it ends at its back wall.
  if (body.Shape().bedDepth > 0.0f) rearZ = std::max(rearZ, body.ZAt(body.Shape().rearBase) + 0.05f);
  const float dashRearZ = f.cluster.z + 0.025f;  // the gauge faces sit just in front of it
  const float dashFrontZ = std::max(f.wsBaseZ, dashRearZ + 0.15f);
  auto halfInside = [&](float z) { return body.HalfWidth(z) - wall; };

  // Lower dashboard: floor to just under the belt, from the driver's knees to
  // the windscreen base; it hides the engine bay and the front wheels.
  const float beltY = std::min(body.Belt(dashRearZ), body.Belt(dashFrontZ)) - 0.01f;
  const float dashHalf = std::min(halfInside(dashRearZ), halfInside(dashFrontZ));
  AddBox(b, Vector3(-dashHalf, floorY, dashRearZ), Vector3(dashHalf, beltY, dashFrontZ));

  // Hood over the gauge: up to a little above the dials, forward until the
  // windscreen comes down to it.
  const float hoodTop = f.cluster.y + 0.085f;
  if (hoodTop > beltY + 0.01f) {
    float hoodFront = dashRearZ + 0.04f;
    while (hoodFront < dashFrontZ && body.Top(hoodFront + 0.02f) > hoodTop + 0.04f) hoodFront += 0.02f;
    AddBox(b, Vector3(-dashHalf, beltY - 0.01f, dashRearZ), Vector3(dashHalf, hoodTop, hoodFront));
  }

  // Floor, over the whole cabin.
  const float floorHalf = std::min(halfInside(rearZ), halfInside(dashFrontZ));
  // A few millimetres clear of the other boxes: each stays its own closed solid.
  AddBox(b, Vector3(-floorHalf, floorY - 0.03f, rearZ), Vector3(floorHalf, floorY - 0.004f, dashFrontZ - 0.004f));

  // Door cards: the inside of each side from the floor to the belt.
  const float cardHalf = std::min(halfInside(rearZ), halfInside(dashRearZ));
  const float cardTop = std::min(body.Belt(rearZ), body.Belt(dashRearZ)) - 0.01f;
  for (const float s : {-1.0f, 1.0f}) {
    const float outer = s * cardHalf, inner = s * (cardHalf - 0.035f);
    AddBox(b, Vector3(std::min(outer, inner), floorY + 0.004f, rearZ + 0.004f),
           Vector3(std::max(outer, inner), cardTop, dashRearZ - 0.004f));
  }

  // The roof lining and A pillar boxes below are built but not drawn (their
  // triangles are dropped at the end; MakeHeadliner makes the ones shown):
  // crash damage takes the mean of every dentable vertex as the car's centre,
  // and these vertices keep that centre, and so the crash response, in place.
  const uint32_t undrawnFrom = b.VertexCount();
  // Roof lining under the roof between the windscreen top and the roof's end.
  // The roof is crowned and falls toward both ends: the lining sits under
  // its lowest point over the lining's span and keeps inside the crown's fall
  // toward the sides (about 10 cm), so no corner shows through the roof.
  const float liningFront = f.wsTopZ - 0.12f, liningRear = f.roofEndZ + 0.12f;
  const float roofMid = 0.5f * (f.wsTopZ + f.roofEndZ);
  const float liningY = std::min({body.Top(liningFront), body.Top(liningRear), body.Top(roofMid)}) - 0.08f;
  const float liningHalf = 0.7f * (halfInside(roofMid) - f.tumble);
  if (liningHalf > 0.1f && liningFront > liningRear) {
    AddBox(b, Vector3(-liningHalf, liningY, liningRear), Vector3(liningHalf, liningY + 0.02f, liningFront));
  }

  // A pillars: from the belt at the windscreen base up to the roof's front corner.
  const Vector3 footR(halfInside(f.wsBaseZ) - 0.01f, body.Belt(f.wsBaseZ), f.wsBaseZ);
  const Vector3 headR(halfInside(f.wsTopZ) - f.tumble - 0.06f, body.Top(f.wsTopZ) - 0.14f, f.wsTopZ - 0.03f);
  AddPillars(b, footR, headR);

  CarPart cabin;
  cabin.name = "Cabin";
  cabin.role = PartRole::Interior;
  cabin.color = params.interior;
  cabin.mesh = b.Build("Cabin");
  const auto tris = cabin.mesh.Indices();  // one submesh
  std::vector<uint32_t> drawn;
  drawn.reserve(tris.size());
  for (size_t t = 0; t + 2 < tris.size(); t += 3)
    if (tris[t] < undrawnFrom && tris[t + 1] < undrawnFrom && tris[t + 2] < undrawnFrom)
      drawn.insert(drawn.end(), {tris[t], tris[t + 1], tris[t + 2]});
  cabin.mesh.SetIndices(drawn);
  return cabin;
}

CarPart MakeHeadliner(const CarBody& body, const CarParams& params, const CabinFrame& f) {
  MeshBuilder b;
  // The dashboard's top and half width as MakeCabin builds them.
  const float beltY = std::min(body.Belt(f.cluster.z + 0.025f), body.Belt(std::max(f.wsBaseZ, f.cluster.z + 0.175f))) - 0.01f;
  const float dashHalf = std::min(body.HalfWidth(f.cluster.z + 0.025f), body.HalfWidth(std::max(f.wsBaseZ, f.cluster.z + 0.175f))) - 0.06f;
  // Headliner: a shell under the roof that follows the body grid across the
  // roof band (roof edge to roof edge), 3 to 5 cm below the skin, from the
  // roof's rear end forward over the windscreen's upper part. The body's roof
  // faces point up, so from the seat they are culled and the driver would see
  // the sky through them; the shell's lower face looks down into the cabin.
  // Forward of the roof it hangs down inside the glass as the header band,
  // until the glass falls to cHeaderRise (rise over run from the eye):
  // from the seat the top of the view is the lining, the road below stays clear.
  const Vector3 eye = f.seat + Vector3(0.0f, cDriverEyeAboveSeat, 0.0f);
  const float cHeaderRise = 0.36f;  // about 20 degrees above level
  const int roofJ0 = CarBody::cRoofEdge, roofJ1 = CarBody::cLoop - CarBody::cRoofEdge;
  const int liningRear = std::min(body.StationAt(f.roofEndZ) + 1, CarBody::cStations - 2);
  int liningFront = std::max(body.StationAt(f.wsTopZ), liningRear + 1);
  // Forward, station by station, to the first one whose lining is no higher
  // than cHeaderRise seen from the eye.
  while (liningFront + 1 < CarBody::cStations) {
    const Vector3& top = body.At(liningFront, CarBody::cTopCentre);
    const float run = top.z - eye.z;
    if (run > 0.0f && top.y - 0.05f - eye.y <= cHeaderRise * run) break;
    ++liningFront;
  }
  b.Append(body.Patch(liningRear, liningFront, roofJ0, roofJ1, -0.03f, -0.05f, Vector3(0.0f), ""));

  // A pillars: inside the windscreen's side edges, from the dashboard's top
  // (their foot sunk 2 cm into it) up into the headliner at the roof's front
  // corner, so each reads as one frame with the dash and the roof rail.
  const int wsBaseStation = body.StationAt(f.wsBaseZ);
  const int wsTopStation = body.StationAt(f.wsTopZ);
  const Vector3& glassBase = body.At(wsBaseStation, CarBody::cGlassBase);
  const Vector3& roofCorner = body.At(wsTopStation, roofJ0);
  const Vector3 footR(std::min(glassBase.x - 0.05f, dashHalf - 0.04f), beltY - 0.02f, glassBase.z - 0.03f);
  const Vector3 headR(roofCorner.x - 0.05f, roofCorner.y - 0.04f, roofCorner.z + 0.01f);
  AddPillars(b, footR, headR);

  CarPart headliner;
  headliner.name = "Headliner";
  headliner.role = PartRole::Interior;
  headliner.color = params.interior;
  headliner.deforms = false;
  headliner.mesh = b.Build("Headliner");
  return headliner;
}

void OpenGlassToTheCabin(CarPart& window, const Vector3& inside) {
  MeshData& m = window.mesh;
  const auto p = m.Positions();
  const auto tris = m.Indices();  // glass is one submesh
  std::vector<uint32_t> kept;
  kept.reserve(tris.size());
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    const Vector3 &a = p[tris[t]], &bb = p[tris[t + 1]], &c = p[tris[t + 2]];
    const Vector3 n = glm::cross(bb - a, c - a);
    const Vector3 toInside = inside - (window.position + (a + bb + c) / 3.0f);
    if (glm::dot(n, toInside) > 0.0f) continue;  // faces the cabin
    kept.insert(kept.end(), {tris[t], tris[t + 1], tris[t + 2]});
  }
  m.SetIndices(kept);
}

}  // namespace engine::content
