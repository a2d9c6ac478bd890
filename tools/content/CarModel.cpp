/*
 * Builds a whole car as a list of named parts from a handful of dimensions. The parameters are
 * repaired first, because the body grid and every later measurement rely on their ranges. Doors,
 * glass, bonnet and a deck-type boot lid are then cut from that one grid, while bumpers, lamps,
 * wheels and the driver's fittings are built apart and placed from its profile. Each part's mesh
 * is expressed around its own position, which doubles as the hinge or turning point. Window faces
 * toward the cabin are removed last, once all the glass is in the list.
 */
#include "tools/content/CarModel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "tools/content/CarBody.h"
#include "tools/content/CarCabin.h"
#include "tools/content/CarParts.h"
#include "tools/content/DetMath.h"
#include "tools/content/Extrude.h"
#include "tools/content/MeshBuilder.h"
#include "tools/content/Primitives.h"

namespace engine::content {

// A value outside the enum falls past the switch and reads as "saloon", the same fallback that
// SanitizeCarParams applies.
std::string_view RoofStyleName(RoofStyle style) {
  switch (style) {
    case RoofStyle::Saloon: return "saloon";
    case RoofStyle::Hatchback: return "hatchback";
    case RoofStyle::Suv: return "suv";
    case RoofStyle::Coupe: return "coupe";
    case RoofStyle::Estate: return "estate";
    case RoofStyle::Van: return "van";
    case RoofStyle::Pickup: return "pickup";
  }
  return "saloon";
}

// None gives an empty string, so the result can be appended to a part name without a check.
std::string_view CornerName(Corner corner) {
  switch (corner) {
    case Corner::FL: return "FL";
    case Corner::FR: return "FR";
    case Corner::RL: return "RL";
    case Corner::RR: return "RR";
    case Corner::None: break;
  }
  return "";
}

std::string_view PartRoleName(PartRole role) {
  switch (role) {
    case PartRole::Body: return "body";
    case PartRole::Window: return "window";
    case PartRole::HeadLamp: return "headLamp";
    case PartRole::BrakeLamp: return "brakeLamp";
    case PartRole::ReverseLamp: return "reverseLamp";
    case PartRole::Indicator: return "indicator";
    case PartRole::Door: return "door";
    case PartRole::Bonnet: return "bonnet";
    case PartRole::BootLid: return "bootLid";
    case PartRole::Bumper: return "bumper";
    case PartRole::WheelTyre: return "wheelTyre";
    case PartRole::WheelRim: return "wheelRim";
    case PartRole::WheelHub: return "wheelHub";
    case PartRole::SteeringWheel: return "steeringWheel";
    case PartRole::SeatPoint: return "seatPoint";
    case PartRole::GaugeCluster: return "gaugeCluster";
    case PartRole::GaugeNeedle: return "gaugeNeedle";
    case PartRole::Interior: return "interior";
  }
  return "body";
}

// The order here fixes the layout of wheelCentres. None gives -1, which must not be used as an
// index.
int CornerIndex(Corner corner) {
  switch (corner) {
    case Corner::FL: return 0;
    case Corner::FR: return 1;
    case Corner::RL: return 2;
    case Corner::RR: return 3;
    case Corner::None: break;
  }
  return -1;
}

// The first match wins. The pointer aims into `parts`, so adding parts afterwards can leave it
// dangling; null means no part has that name.
const CarPart* CarModel::Find(std::string_view name) const {
  for (const CarPart& p : parts) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// Keeps the order of `parts`; the pointers have the same lifetime limit as the one from Find.
std::vector<const CarPart*> CarModel::FindAll(PartRole role) const {
  std::vector<const CarPart*> out;
  for (const CarPart& p : parts) {
    if (p.role == role) out.push_back(&p);
  }
  return out;
}

// Repairs the fields in order of dependence: the limits of height, wheels, wheelbase and track are
// computed from fields already repaired above them. Moving a call up would let an unchecked value
// set another field's range.
CarParams SanitizeCarParams(const CarParams& in, std::string_view context) {
  CarParams out = in;
  const CarParams def;
  auto fix = [&](float& v, float def, float lo, float hi, const char* field) {
    const float given = v;
    // A NaN or infinity becomes the default, which is still clamped below because it may not suit
    // this car's other dimensions.
    if (!std::isfinite(v)) v = def;
    // std::clamp needs lo <= hi. If the limits cross, the range shrinks to lo, so the lower limit
    // wins.
    v = std::clamp(v, lo, std::max(lo, hi));
    // Written as a negated equality so that NaN is reported too: it equals nothing, not even the
    // value that replaced it.
    if (!(given == v)) Log::Error("{0}: {1} {2} is not usable; using {3}", context, field, given, v);
  };
  fix(out.length, def.length, 2.5f, 6.5f, "length");
  fix(out.width, def.width, 1.3f, 2.6f, "width");
  fix(out.groundClearance, def.groundClearance, 0.05f, 0.5f, "groundClearance");
  // The body keeps at least 0.7 m above its clearance: a clearance of 0.5 m raises the minimum
  // height from 1.0 to 1.2 m.
  fix(out.height, def.height, std::max(1.0f, out.groundClearance + 0.7f), 2.4f, "height");
  // Wheels must fit under the arch below the belt line and leave room for the axles.
  const float belt = out.groundClearance + RoofShapeOf(out.roof).beltFrac * (out.height - out.groundClearance);
  // The limit 0.275 * length - 0.2 is the wheelbase range below solved for the radius: it is where
  // 0.45 * length meets length - 2 * (radius + 0.2), so that range cannot be empty. At 2.5 m long
  // it gives 0.4875 m. The belt term keeps the tyre's diameter plus 10.5 cm below the belt line.
  fix(out.wheelRadius, def.wheelRadius, 0.15f, std::min({0.6f, 0.275f * out.length - 0.2f, (belt - 0.105f) * 0.5f}),
      "wheelRadius");
  // A quarter of the width at most also leaves the track a usable range: at 1.3 m wide the tyre is
  // at most 0.325 m, so the track may lie between 0.78 and 0.965 m.
  fix(out.tyreWidth, def.tyreWidth, 0.1f, std::min(0.45f, 0.25f * out.width), "tyreWidth");
  // The upper limit leaves a wheel radius plus 20 cm between each axle and its end of the car.
  fix(out.wheelbase, def.wheelbase, 0.45f * out.length, out.length - 2.0f * (out.wheelRadius + 0.2f), "wheelbase");
  // At the upper limit the tyres' outer faces lie 5 mm inside the body width on each side.
  fix(out.track, def.track, 0.6f * out.width, out.width - out.tyreWidth - 0.01f, "track");
  float* channels[4] = {&out.color.r, &out.color.g, &out.color.b, &out.color.a};
  const float defs[4] = {def.color.r, def.color.g, def.color.b, def.color.a};
  const char* names[4] = {"color.r", "color.g", "color.b", "color.a"};
  for (int c = 0; c < 4; ++c) fix(*channels[c], defs[c], 0.0f, 1.0f, names[c]);
  float* trim[4] = {&out.interior.r, &out.interior.g, &out.interior.b, &out.interior.a};
  const float trimDefs[4] = {def.interior.r, def.interior.g, def.interior.b, def.interior.a};
  const char* trimNames[4] = {"interior.r", "interior.g", "interior.b", "interior.a"};
  for (int c = 0; c < 4; ++c) fix(*trim[c], trimDefs[c], 0.0f, 1.0f, trimNames[c]);
  // Pickup serves as the upper bound, so a style placed after it in the enum would be turned into
  // a saloon until this test is changed.
  if (static_cast<int>(out.roof) < 0 || static_cast<int>(out.roof) > static_cast<int>(RoofStyle::Pickup)) {
    Log::Error("{0}: roof style {1} is unknown; using saloon", context, static_cast<int>(out.roof));
    out.roof = RoofStyle::Saloon;
  }
  return out;
}

namespace {

const Color cGlass{0.06f, 0.08f, 0.10f, 0.85f};
const Color cHeadLens{0.95f, 0.95f, 0.90f, 1.0f};
const Color cBrakeLens{0.75f, 0.04f, 0.04f, 1.0f};
const Color cReverseLens{0.95f, 0.95f, 0.95f, 1.0f};
const Color cIndicatorLens{1.0f, 0.55f, 0.05f, 1.0f};
const Color cRubber{0.05f, 0.05f, 0.05f, 1.0f};
const Color cAlloy{0.72f, 0.73f, 0.75f, 1.0f};
const Color cHubGrey{0.30f, 0.30f, 0.32f, 1.0f};
const Color cTrim{0.08f, 0.08f, 0.09f, 1.0f};
const Color cGaugeFace{0.03f, 0.03f, 0.035f, 1.0f};
const Color cGaugeNeedle{1.0f, 0.32f, 0.08f, 1.0f};
constexpr float cGaugeDialSpacing = 0.13f;  // m between the two dials' centres

// Panel skins stand a few millimetres proud of the body shell.
constexpr float cPanelOuter = 0.005f, cPanelInner = 0.001f;
// The glass stands 2 mm further out than the painted panels, and its inner face keeps off the
// shell as well.
constexpr float cGlassOuter = 0.007f, cGlassInner = 0.002f;

CarPart MakePart(std::string name, PartRole role, Corner corner, const Vector3& position, const Color& color,
                 MeshData mesh) {
  CarPart p;
  p.name = std::move(name);
  p.role = role;
  p.corner = corner;
  p.position = position;
  p.color = color;
  p.mesh = std::move(mesh);
  // Reads p.name because the `name` argument has already been moved from.
  p.mesh.SetName(p.name);
  return p;
}

/// Station range [lo, hi] covering the body between two z values (either order).
void Stations(const CarBody& body, float za, float zb, int& lo, int& hi) {
  // Both ends snap to the nearest station, so a short span can collapse onto one. It is then
  // widened to a single strip, which gives Patch some area to cover.
  lo = body.StationAt(std::min(za, zb));
  hi = body.StationAt(std::max(za, zb));
  if (hi <= lo) hi = lo + 1;
}

/// Plan outline of the body at bumper height, from `fromZ` along one side,
/// across an end face and back up the other side, pushed out by `offset`.
std::vector<Vector3> BumperPath(const CarBody& body, bool front, float fromZ, float y, float offset) {
  // Collects one side's points toward the end face, adds the points across it, mirrors the side
  // back, and only then offsets the whole line. The offset needs each point's neighbours, so it
  // works from the finished raw path into a second array.
  std::vector<Vector3> raw;
  const float endZ = front ? body.FrontZ() : body.RearZ();
  const float endHalf = body.HalfWidth(endZ);
  const float side = front ? 1.0f : -1.0f;  // front: up the right side first; rear: up the left
  for (int i = 0; i < CarBody::cStations; ++i) {
    // Stations run from rear to front, so the rear bumper walks them backwards to move toward its
    // end face as well.
    const int k = front ? i : CarBody::cStations - 1 - i;
    const float z = body.StationZ(k);
    if (front ? z < fromZ : z > fromZ) continue;
    // The end station is left out because the first point across the face is that same corner; a
    // doubled point would upset the tangents below.
    if (z == endZ) break;
    raw.push_back(Vector3(side * body.HalfWidth(z), y, z));
  }
  constexpr int cAcross = 8;
  for (int k = 0; k <= cAcross; ++k) {
    // Nine points from one corner to the other: k = 0 gives side * endHalf, k = 4 the centre and k
    // = 8 the opposite corner.
    raw.push_back(Vector3(side * endHalf * (1.0f - 2.0f * k / cAcross), y, endZ));
  }
  // The last nine entries are the points across, so size - 10 is the last side point. Counting
  // down from there retraces the side from the corner to its start, with x mirrored.
  for (int i = static_cast<int>(raw.size()) - cAcross - 2; i >= 0; --i) {
    raw.push_back(Vector3(-raw[i].x, y, raw[i].z));
  }
  std::vector<Vector3> out(raw.size());
  const Vector3 up(0.0f, 1.0f, 0.0f);
  for (size_t k = 0; k < raw.size(); ++k) {
    // The direction comes from the neighbours on both sides, or from one neighbour at either end
    // of the path.
    const Vector3 t = raw[k + 1 < raw.size() ? k + 1 : k] - raw[k > 0 ? k - 1 : 0];
    // Up cross direction points outward only for this way round: +z along the right side gives +x,
    // and right to left across the front gives +z. The rear starts on the left for the same
    // reason.
    out[k] = raw[k] + SafeNormalize(glm::cross(up, t), Vector3(1, 0, 0)) * offset;
  }
  return out;
}

/// Lens (or panel) on an end face: a rounded slab facing +z at the front, -z at the rear.
CarPart EndFacePart(std::string name, PartRole role, Corner corner, const Vector3& centre, float w, float h,
                    float depth, const Color& color, bool rear) {
  // The corner radius follows the shorter side: a lens of 0.28 by 0.13 m gets 3.9 cm.
  CarPart p = MakePart(std::move(name), role, corner, centre, color,
                       MakeRoundedSlab(w, h, depth, std::min(w, h) * 0.3f, 3));
  if (rear) p.rotation = DetAngleAxis(180.0f, Vector3(0.0f, 1.0f, 0.0f));
  return p;
}

}  // namespace

CarModel GenerateCar(const CarParams& requested) {
  CarModel model;
  // Everything below reads the repaired copy, and the model stores it, so callers see the
  // dimensions that were really built.
  const CarParams params = SanitizeCarParams(requested);
  model.params = params;
  const CarBody body(params);
  const RoofShape& shape = body.Shape();
  const Color paint = params.color;
  const int L = CarBody::cLoop;

  model.parts.push_back(MakePart("Body", PartRole::Body, Corner::None, Vector3(0.0f), paint, body.Mesh()));

  // --- Doors and their windows ---
  const float archR = body.ArchRadius();
  // Doors keep 6 cm clear of the wheel arch, since a panel cut across the notch would follow its
  // shape.
  const float doorFront = body.FrontAxleZ() - archR - 0.06f;
  const float doorRear = shape.doorsEnd < 0.0f ? body.RearAxleZ() + archR + 0.06f : body.ZAt(shape.doorsEnd);
  const bool fourDoors = shape.doors == 2;
  // The front door takes 55 % of the opening when a rear door follows, otherwise 75 %. With edges
  // at 0.9 and -0.9 m and four doors, the split falls at 0.9 - 0.99 = -0.09 m.
  const float pillarB = doorFront - (fourDoors ? 0.55f : 0.75f) * (doorFront - doorRear);
  struct DoorSpan {
    float zFront, zRear;
    Corner right, left;
  };
  // The doors stop 1.5 cm either side of the split, a gap of 3 cm before their edges snap to
  // stations.
  std::vector<DoorSpan> doors{{doorFront, pillarB + 0.015f, Corner::FR, Corner::FL}};
  if (fourDoors) doors.push_back({pillarB - 0.015f, doorRear, Corner::RR, Corner::RL});

  const float glassFront = body.ZAt(shape.wsBase + 0.04f);
  const float glassRear = body.ZAt(shape.roofEnd - 0.01f);
  for (size_t d = 0; d < doors.size(); ++d) {
    const DoorSpan& span = doors[d];
    for (int s = 0; s < 2; ++s) {
      const bool right = s == 0;
      const Corner corner = right ? span.right : span.left;
      const std::string tag(CornerName(corner));
      int i0, i1;
      Stations(body, span.zRear, span.zFront, i0, i1);
      // Mirroring j to L - j reverses the order, so the two ends swap roles: 12..22 on the right
      // becomes 50..60 on the left, still with j0 below j1.
      const int j0 = right ? CarBody::cSill + 1 : L - CarBody::cBelt - 1;
      const int j1 = right ? CarBody::cBelt + 1 : L - CarBody::cSill - 1;
      // Hinge on the front edge at mid height, where a door joint would go.
      const float hingeY = 0.5f * (body.Belt(span.zFront) + body.Bottom(span.zFront));
      const Vector3 hinge((right ? 1.0f : -1.0f) * body.HalfWidth(span.zFront), hingeY, span.zFront);
      // The patch is expressed around the hinge, so turning the part about its own origin swings
      // the door on its front edge.
      model.parts.push_back(MakePart("Door_" + tag, PartRole::Door, corner, hinge, paint,
                                     body.Patch(i0, i1, j0, j1, cPanelOuter, cPanelInner, hinge, "")));

      // The door's window: the glass band above it, between the pillars.
      const float wFront = d == 0 ? std::min(span.zFront, glassFront) : span.zFront - 0.03f;
      // The outermost window edges also stop where the cabin glass ends. Between two doors each
      // window draws back 3 cm from its door's edge, which with the door gap leaves about 9 cm for
      // the pillar.
      const float wRear = doors.size() == 1 || d == 1 ? std::max(span.zRear, glassRear) : span.zRear + 0.03f;
      int g0, g1;
      Stations(body, wRear, wFront, g0, g1);
      // One loop step inside the glass base and the roof edge, leaving a painted frame: 25..29 on
      // the right, 43..47 on the left.
      const int k0 = right ? CarBody::cGlassBase + 1 : L - CarBody::cRoofEdge + 1;
      const int k1 = right ? CarBody::cRoofEdge - 1 : L - CarBody::cGlassBase - 1;
      const Vector3 centre = 0.5f * (body.At(g0, k0) + body.At(g1, k1));
      model.parts.push_back(MakePart("Window_" + tag, PartRole::Window, corner, centre, cGlass,
                                     body.Patch(g0, g1, k0, k1, cGlassOuter, cGlassInner, centre, "")));
    }
  }

  // --- Windscreen and rear window: the roof band over the sloping stations ---
  const int roofJ0 = CarBody::cRoofEdge, roofJ1 = L - CarBody::cRoofEdge;
  // Fractions of the car's length that draw each pane in from its opening: on a 4 m car the
  // windscreen starts 4.8 cm behind its base and ends 2.4 cm before the roof.
  struct GlassSpan {
    const char* name;
    float fFront, fRear;
  } glass[] = {{"Windscreen", shape.wsBase + 0.012f, shape.wsTop - 0.006f},
               {"RearWindow", shape.roofEnd + 0.01f, shape.rearBase - 0.008f}};
  for (const GlassSpan& g : glass) {
    int i0, i1;
    Stations(body, body.ZAt(g.fRear), body.ZAt(g.fFront), i0, i1);
    const Vector3 centre = 0.5f * (body.At(i0, CarBody::cTopCentre) + body.At(i1, CarBody::cTopCentre));
    model.parts.push_back(MakePart(g.name, PartRole::Window, Corner::None, centre, cGlass,
                                   body.Patch(i0, i1, roofJ0, roofJ1, cGlassOuter, cGlassInner, centre, "")));
  }

  // --- Bonnet and boot lid ---
  const int topJ0 = CarBody::cGlassBase - 1, topJ1 = L - CarBody::cGlassBase + 1;
  {
    int i0, i1;
    Stations(body, body.ZAt(shape.wsBase - 0.008f), body.ZAt(0.02f), i0, i1);
    // Uses the z of the station the edge snapped to, not the one asked for, so that the hinge lies
    // on the panel's real edge.
    const float z = body.StationZ(i0);
    const Vector3 hinge(0.0f, body.Top(z), z);  // rear edge, under the windscreen
    model.parts.push_back(MakePart("Bonnet", PartRole::Bonnet, Corner::None, hinge, paint,
                                   body.Patch(i0, i1, topJ0, topJ1, cPanelOuter, cPanelInner, hinge, "")));
  }
  const float rearHalf = body.HalfWidth(body.RearZ());
  const float rearBelt = body.Belt(body.RearZ());
  const float bumperHalfHeight = 0.12f;
  const float rearBumperY = body.Bottom(body.RearZ()) + 0.11f;
  // A negative tail means a boot deck, whose lid is cut from the grid. Other backs get a separate
  // slab on the end face. Both are named "BootLid", so a lookup works for every roof style.
  if (shape.tail < 0.0f) {
    int i0, i1;
    Stations(body, body.ZAt(0.985f), body.ZAt(shape.rearBase + 0.01f), i0, i1);
    // i1 is the forward edge; the bonnet takes i0 because it hinges at its rear edge.
    const float z = body.StationZ(i1);
    const Vector3 hinge(0.0f, body.Top(z), z);  // front edge, under the rear window
    model.parts.push_back(MakePart("BootLid", PartRole::BootLid, Corner::None, hinge, paint,
                                   body.Patch(i0, i1, topJ0, topJ1, cPanelOuter, cPanelInner, hinge, "")));
  } else {
    // Tailgate: a panel over the rear face between the lamps, hinged at its top.
    const float lo = rearBumperY + bumperHalfHeight + 0.03f, hi = body.Top(body.RearZ()) - 0.04f;
    const Vector3 centre(0.0f, 0.5f * (lo + hi), body.RearZ() - 0.004f);
    // The panel's sides lie 30 cm in from the body's, 2 cm clear of the brake lamps, whose inner
    // edges are at 0.17 + 0.11 = 0.28 m.
    model.parts.push_back(EndFacePart("BootLid", PartRole::BootLid, Corner::None, centre,
                                      2.0f * (rearHalf - 0.30f), hi - lo, 0.016f, paint, true));
  }

  // --- Bumpers ---
  const Vector2 section[] = {{-0.03f, -bumperHalfHeight}, {0.03f, -bumperHalfHeight}, {0.05f, -0.09f},
                             {0.05f, 0.09f},              {0.03f, bumperHalfHeight},  {-0.03f, bumperHalfHeight}};
  for (int end = 0; end < 2; ++end) {
    const bool front = end == 0;
    const float y = front ? body.Bottom(body.FrontZ()) + 0.11f : rearBumperY;
    // The bumper's arms begin 4 cm beyond the wheel arch, on the side toward the end of the car.
    const float from = front ? body.FrontAxleZ() + archR + 0.04f : body.RearAxleZ() - archR - 0.04f;
    const Vector3 pivot(0.0f, y, front ? body.FrontZ() : body.RearZ());
    std::vector<Vector3> path = BumperPath(body, front, from, y, 0.02f);
    // The path was built in the car frame; taking the pivot off stops the part's position from
    // being added twice.
    for (Vector3& p : path) p -= pivot;
    model.parts.push_back(MakePart(front ? "Bumper_Front" : "Bumper_Rear", PartRole::Bumper, Corner::None, pivot,
                                   cTrim, Sweep(path, section, Vector3(0.0f, 1.0f, 0.0f), 1.0f, "")));
  }

  // --- Lamps: lenses on the flat end faces ---
  const float frontHalf = body.HalfWidth(body.FrontZ());
  const float frontBelt = body.Belt(body.FrontZ());
  const float fz = body.FrontZ() + 0.004f, rz = body.RearZ() - 0.004f;
  for (int s = 0; s < 2; ++s) {
    const float sx = s == 0 ? 1.0f : -1.0f;
    const char* side = s == 0 ? "R" : "L";
    const Corner front = s == 0 ? Corner::FR : Corner::FL, rear = s == 0 ? Corner::RR : Corner::RL;
    // The head lamp's outer edge is 0.25 - 0.14 = 0.11 m in from the side and the indicator's
    // inner edge 0.105 m, so 5 mm separates them.
    model.parts.push_back(EndFacePart(std::string("HeadLamp_") + side, PartRole::HeadLamp, front,
                                      Vector3(sx * (frontHalf - 0.25f), frontBelt - 0.06f, fz), 0.28f, 0.13f, 0.02f,
                                      cHeadLens, false));
    model.parts.push_back(EndFacePart(std::string("Indicator_F") + side, PartRole::Indicator, front,
                                      Vector3(sx * (frontHalf - 0.07f), frontBelt - 0.05f, fz), 0.07f, 0.08f, 0.02f,
                                      cIndicatorLens, false));
    model.parts.push_back(EndFacePart(std::string("BrakeLamp_") + side, PartRole::BrakeLamp, rear,
                                      Vector3(sx * (rearHalf - 0.17f), rearBelt - 0.04f, rz), 0.22f, 0.12f, 0.02f,
                                      cBrakeLens, true));
    // Sits below the brake lamp: its top edge is 12 cm under the belt and the brake lamp's lower
    // edge 10 cm, a gap of 2 cm.
    model.parts.push_back(EndFacePart(std::string("ReverseLamp_") + side, PartRole::ReverseLamp, rear,
                                      Vector3(sx * (rearHalf - 0.17f), rearBelt - 0.15f, rz), 0.14f, 0.06f, 0.02f,
                                      cReverseLens, true));
    model.parts.push_back(EndFacePart(std::string("Indicator_R") + side, PartRole::Indicator, rear,
                                      Vector3(sx * (rearHalf - 0.04f), rearBelt - 0.04f, rz), 0.05f, 0.12f, 0.02f,
                                      cIndicatorLens, true));
  }

  // --- Wheels ---
  model.wheelRadius = params.wheelRadius;
  model.tyreWidth = params.tyreWidth;
  const Corner corners[4] = {Corner::FL, Corner::FR, Corner::RL, Corner::RR};
  for (Corner c : corners) {
    const bool left = c == Corner::FL || c == Corner::RL;
    const bool frontAxle = c == Corner::FL || c == Corner::FR;
    // A centre one wheel radius up makes the tyres touch y = 0, the ground level for the whole car
    // frame.
    const Vector3 centre((left ? -0.5f : 0.5f) * params.track, params.wheelRadius,
                         frontAxle ? body.FrontAxleZ() : body.RearAxleZ());
    model.wheelCentres[CornerIndex(c)] = centre;
    const std::string tag(CornerName(c));
    WheelMeshes w = MakeWheel(params.wheelRadius, params.tyreWidth, left, tag);
    // Tyre, rim and hub share one centre and corner, so they can be turned and steered together as
    // a single wheel.
    model.parts.push_back(MakePart("Tyre_" + tag, PartRole::WheelTyre, c, centre, cRubber, std::move(w.tyre)));
    model.parts.push_back(MakePart("Rim_" + tag, PartRole::WheelRim, c, centre, cAlloy, std::move(w.rim)));
    model.parts.push_back(MakePart("Hub_" + tag, PartRole::WheelHub, c, centre, cHubGrey, std::move(w.hub)));
  }

  // --- Driver: seat hip point and the steering wheel ahead of it (left-hand drive) ---
  const float driverX = -0.21f * params.width;
  // Without a fraction of its own the seat goes 30 % of the way along the roof: with the roof from
  // 0.40 to 0.70 the hip point is at 0.49 of the length.
  const float seatZ = body.ZAt(shape.seatFrac < 0.0f ? shape.wsTop + 0.3f * (shape.roofEnd - shape.wsTop) : shape.seatFrac);
  const float seatY = params.groundClearance + 0.28f * (params.height - params.groundClearance);
  CarPart wheel = MakePart("SteeringWheel", PartRole::SteeringWheel, Corner::None,
                           Vector3(driverX, seatY + 0.33f, seatZ + 0.45f), cTrim, MakeSteeringWheel());
  wheel.rotation = DetAngleAxis(22.0f, Vector3(1.0f, 0.0f, 0.0f));  // column tilts forward-down
  model.parts.push_back(std::move(wheel));
  // A marker with an empty mesh: only its position carries information, so code that walks the
  // parts must accept one without triangles.
  model.parts.push_back(
      MakePart("SeatPoint", PartRole::SeatPoint, Corner::None, Vector3(driverX, seatY, seatZ), paint, MeshData()));

  // --- In-car gauge: two dials 0.80 m ahead of the hip point and 0.50 m up. The
  // eye sits 0.62 m above the hip point, so the sight line to the dials' lower
  // edge (0.445 m) passes the tilted rim's top (about 0.52 m up, 0.38 m ahead)
  // some 2 cm above it: the dials show over the wheel. Needles sit 1 cm in
  // front of the faces, speed on the left, engine speed on the right.
  const Vector3 cluster(driverX, seatY + 0.50f, seatZ + 0.80f);
  model.parts.push_back(MakePart("GaugeCluster", PartRole::GaugeCluster, Corner::None, cluster, cGaugeFace,
                                 MakeGaugeCluster(cGaugeDialSpacing)));
  // Each needle is a part of its own, placed at its dial's centre 6.5 cm to either side, so that
  // it can turn about that point.
  for (int i = 0; i < 2; ++i) {
    const float x = (i == 0 ? -0.5f : 0.5f) * cGaugeDialSpacing;
    model.parts.push_back(MakePart(i == 0 ? "SpeedNeedle" : "RpmNeedle", PartRole::GaugeNeedle, Corner::None,
                                   cluster + Vector3(x, 0.0f, -0.01f), cGaugeNeedle, MakeGaugeNeedle()));
  }

  // --- Cabin: what the driver sees from the seat; side and end glass clear from inside ---
  const CabinFrame cabin{Vector3(driverX, seatY, seatZ), cluster, body.ZAt(shape.wsBase), body.ZAt(shape.wsTop),
                         body.ZAt(shape.roofEnd), shape.tumble};
  // The frame is filled by position and three of its values are plain z floats, so their order
  // must match CabinFrame: windscreen base, windscreen top, roof end.
  model.parts.push_back(MakeCabin(body, params, cabin));
  model.parts.push_back(MakeHeadliner(body, params, cabin));
  // A point on the car's centreline, so the windows of both sides have it on their inner side.
  const Vector3 inside(0.0f, seatY + 0.35f, seatZ + 0.2f);
  // Must follow the last window added, or that one would keep its inner faces. The test shifts
  // triangles by the part's position only, which suffices because no window here is given a
  // rotation.
  for (CarPart& part : model.parts)
    if (part.role == PartRole::Window) OpenGlassToTheCabin(part, inside);
  return model;
}

}  // namespace engine::content
