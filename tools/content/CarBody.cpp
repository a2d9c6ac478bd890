#include "tools/content/CarBody.h"

#include <algorithm>
#include <cmath>

#include "tools/content/DetMath.h"
#include "tools/content/MeshBuilder.h"

namespace engine::content {

namespace {
constexpr double cPiD = 3.14159265358979323846;
constexpr float cShoulder = 0.03f;      // belt to glass base (m)
constexpr float cCrown = 0.035f;        // roof edge below the roof centre (m)
constexpr float cBonnetCrown = 0.015f;  // bonnet centre above its minimum (m)
constexpr float cSillLip = 0.04f;       // smallest notch height, keeps loop points apart (m)

float Smooth01(float t) {
  t = math::Clamp01(t);
  return t * t * (3.0f - 2.0f * t);
}
}  // namespace

const RoofShape& RoofShapeOf(RoofStyle style) {
  //                                 wsBase wsTop roofEnd rearBase tail  belt  nose  tumble doors
  static const RoofShape cSaloon{0.31f, 0.47f, 0.71f, 0.85f, -1.0f, 0.56f, 0.20f, 0.13f, 2};
  static const RoofShape cHatch{0.31f, 0.47f, 0.87f, 0.975f, 0.10f, 0.56f, 0.20f, 0.12f, 2};
  static const RoofShape cSuv{0.27f, 0.40f, 0.93f, 0.985f, 0.14f, 0.60f, 0.10f, 0.08f, 2};
  static const RoofShape cCoupe{0.35f, 0.55f, 0.64f, 0.87f, -1.0f, 0.55f, 0.22f, 0.14f, 1};
  // A long roof to a near-upright tailgate.
  static const RoofShape cEstate{0.31f, 0.47f, 0.92f, 0.985f, 0.26f, 0.56f, 0.20f, 0.11f, 2};
  // Short sloping nose, raked windscreen, a box to the tail; the driver sits
  // well forward, just behind the front wheels.
  static const RoofShape cVan{0.11f, 0.26f, 0.955f, 0.99f, 0.52f, 0.47f, 0.16f, 0.03f, 2, 0.33f};
  // A cab with its back window upright and a covered bed behind it at the belt
  // line; the doors end with the cab.
  static const RoofShape cPickup{0.27f, 0.40f, 0.60f, 0.625f, -1.0f, 0.60f, 0.10f, 0.06f, 2, 0.45f, 0.605f, 0.32f};
  switch (style) {
    case RoofStyle::Estate: return cEstate;
    case RoofStyle::Van: return cVan;
    case RoofStyle::Pickup: return cPickup;
    case RoofStyle::Hatchback: return cHatch;
    case RoofStyle::Suv: return cSuv;
    case RoofStyle::Coupe: return cCoupe;
    case RoofStyle::Saloon:
    default: return cSaloon;
  }
}

CarBody::CarBody(const CarParams& params) : mParams(params), mShape(RoofShapeOf(params.roof)) {
  const float L = params.length;
  const float overhangs = L - params.wheelbase;
  // z = 0 lies midway between the axles and the nose takes 53 % of the overhang. With length 4.5
  // and wheelbase 2.7 the nose is at 1.35 + 0.954 = 2.304 and the tail at -2.196.
  mFrontZ = params.wheelbase * 0.5f + 0.53f * overhangs;
  mRearZ = mFrontZ - L;
  mArchRadius = params.wheelRadius + 0.045f;
  mBeltMid = params.groundClearance + mShape.beltFrac * (params.height - params.groundClearance);
  mBeltNose = mBeltMid - mShape.noseDrop * (params.height - params.groundClearance) * 0.5f;
  // Top adds up to 2 cm of camber in mid-roof, which brings the highest point back to
  // params.height.
  mRoofEdgeY = params.height - 0.02f;

  // Stations bunch toward both ends, where the plan and profile curve fastest:
  // z(s) = rear + L (s - k sin(2 pi s) / (2 pi)), dz/ds = L (1 - k cos(2 pi s)) > 0.
  mStationZ.resize(cStations);
  for (int i = 0; i < cStations; ++i) {
    const double s = static_cast<double>(i) / (cStations - 1);
    const double k = 0.6;
    mStationZ[i] = static_cast<float>(mRearZ + L * (s - k * DetSin(2.0 * cPiD * s) / (2.0 * cPiD)));
  }
  // The ends are pinned to the exact values because BumperPath finds the end station with z ==
  // endZ, which a rounding error would defeat.
  mStationZ[0] = mRearZ;
  mStationZ[cStations - 1] = mFrontZ;

  std::vector<Vector3> positions;
  positions.reserve(static_cast<size_t>(cStations) * cLoop + 2);
  std::vector<Vector3> loop;
  for (int i = 0; i < cStations; ++i) {
    LoopPoints(mStationZ[i], loop);
    positions.insert(positions.end(), loop.begin(), loop.end());
  }
  const uint32_t rearCap = static_cast<uint32_t>(positions.size());
  positions.push_back(Vector3(0.0f, (Bottom(mRearZ) + Top(mRearZ)) * 0.5f, mRearZ));
  const uint32_t frontCap = rearCap + 1;
  positions.push_back(Vector3(0.0f, (Bottom(mFrontZ) + Top(mFrontZ)) * 0.5f, mFrontZ));

  MeshBuilder b;
  for (size_t k = 0; k < positions.size(); ++k) {
    Vector2 uv(0.5f, 0.5f);
    if (k < rearCap) {
      const size_t i = k / cLoop, j = k % cLoop;
      uv = Vector2((mStationZ[i] - mRearZ) / L, static_cast<float>(j) / cLoop);
    }
    b.AddVertex(positions[k], Vector3(0.0f, 1.0f, 0.0f), uv);
  }
  // Taking j modulo cLoop joins the last column to the first, so the loop closes without duplicate
  // vertices.
  auto idx = [](int i, int j) { return static_cast<uint32_t>(i * cLoop + (j % cLoop)); };
  for (int i = 0; i + 1 < cStations; ++i) {
    for (int j = 0; j < cLoop; ++j) {
      // Up the loop (j) then forward (i): on the right side up x forward = +x, out.
      b.AddQuad(idx(i, j), idx(i, j + 1), idx(i + 1, j + 1), idx(i + 1, j));
    }
  }
  for (int j = 0; j < cLoop; ++j) {
    // Going up the right side of the front face and seen from ahead is clockwise.
    b.AddTriangle(frontCap, idx(cStations - 1, j), idx(cStations - 1, j + 1));
    b.AddTriangle(rearCap, idx(0, j + 1), idx(0, j));
  }
  mMesh = b.Build("Body", true);
}

int CarBody::StationAt(float z) const {
  int best = 0;
  // The strict comparison keeps the lower index, the one nearer the tail, on a tie. A z beyond
  // either end gives that end's station.
  for (int i = 1; i < cStations; ++i) {
    if (std::fabs(mStationZ[i] - z) < std::fabs(mStationZ[best] - z)) best = i;
  }
  return best;
}

float CarBody::Bottom(float z) const {
  const float f = (mFrontZ - z) / mParams.length;
  // The underbody rises over the last 8 % at each end (approach and departure angles).
  const float e = math::Clamp01(1.0f - std::min(f, 1.0f - f) / 0.08f);
  // Squaring makes the rise start gently: 4 % from an end e is 0.5 and the lift 1.5 cm, against 6
  // cm at the end itself.
  return mParams.groundClearance + 0.06f * e * e;
}

float CarBody::Belt(float z) const {
  const float f = math::Clamp01((mFrontZ - z) / mParams.length);
  if (f < mShape.wsBase) {
    const float t = 1.0f - f / mShape.wsBase;
    return mBeltNose + (mBeltMid - mBeltNose) * (1.0f - t * t);
  }
  // A slight wedge: the belt climbs 3 cm toward the tail.
  return mBeltMid + 0.03f * (f - mShape.wsBase) / (1.0f - mShape.wsBase);
}

float CarBody::Top(float z) const {
  const float f = math::Clamp01((mFrontZ - z) / mParams.length);
  const float lowest = Belt(z) + cShoulder + cCrown + 0.012f;
  // The bonnet and boot deck bulge a little toward the middle of the car.
  const float side = 1.0f - std::fabs(2.0f * f - 1.0f);
  const float deck = lowest + cBonnetCrown * Smooth01(side * 4.0f);
  const RoofShape& s = mShape;
  float cab = -1.0f;
  if (f >= s.wsBase && f < s.wsTop) {
    const float base = Belt(ZAt(s.wsBase)) + cShoulder + cCrown + 0.012f + cBonnetCrown;
    const float t = (f - s.wsBase) / (s.wsTop - s.wsBase);
    cab = base + (mRoofEdgeY - base) * (1.0f - (1.0f - t) * (1.0f - t));
  } else if (f >= s.wsTop && f < s.roofEnd) {
    const float u = (f - s.wsTop) / (s.roofEnd - s.wsTop);
    cab = mRoofEdgeY + 0.02f * (1.0f - (2.0f * u - 1.0f) * (2.0f * u - 1.0f));
  } else if (f >= s.roofEnd && f < s.rearBase) {
    const float t = (f - s.roofEnd) / (s.rearBase - s.roofEnd);
    const float end = s.tail < 0.0f ? Belt(ZAt(s.rearBase)) + cShoulder + cCrown + 0.012f + cBonnetCrown
                                    : Belt(ZAt(s.rearBase)) + s.tail;
    const float shape = s.tail < 0.0f ? t * (0.5f + 0.5f * t) : t;
    cab = mRoofEdgeY + (end - mRoofEdgeY) * shape;
  } else if (f >= s.rearBase && s.tail >= 0.0f) {
    const float t = (f - s.rearBase) / (1.0f - s.rearBase);
    cab = Belt(ZAt(s.rearBase)) + s.tail - 0.03f * t;
  }
  if (s.bedDepth > 0.0f && f > s.rearBase) {
    // The load bed: its floor below the belt between the cab's back and the
    // tailgate, with sloping walls over 3 % of the length at both ends; the
    // loop's glass-to-roof span becomes the bed's side walls.
    const float in = Smooth01((f - s.rearBase) / 0.03f) * Smooth01((0.985f - f) / 0.03f);
    return deck - (deck - (Belt(z) - s.bedDepth)) * in;
  }
  return std::max(deck, cab);
}

float CarBody::HalfWidth(float z) const {
  const float w = mParams.width * 0.5f;
  // Plan corners: quarter-ellipse-like rounding over the last radius at each end.
  auto round = [](float d, float r) {
    if (d >= r) return 0.0f;
    const float t = 1.0f - d / r;
    return r * (1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t)));
  };
  // At the end face the inset equals the whole radius. For a 1.8 m wide car rf is 0.252, so the
  // front face is 0.9 - 0.252 = 0.648 m to each side.
  const float rf = std::min(0.28f, 0.14f * mParams.width), rr = std::min(0.22f, 0.11f * mParams.width);
  return w - round(mFrontZ - z, rf) - round(z - mRearZ, rr);
}

void CarBody::LoopPoints(float z, std::vector<Vector3>& out) const {
  const float yb = Bottom(z);
  const float belt = Belt(z);
  const float top = Top(z);
  const float hw = HalfWidth(z);
  const float hwLow = hw - 0.035f;
  const float hwGlass = hw - 0.05f;
  const float lowest = belt + cShoulder + cCrown + 0.012f;
  // Zero on the decks and 1 once the top is 25 cm above the lowest profile, so tumble narrows the
  // cabin but not the bonnet.
  const float cabin = math::Clamp01((top - lowest) / 0.25f);
  const float hwRoof = hwGlass - 0.02f - mShape.tumble * cabin;
  // The well's inner wall stands 35 mm inboard of the tyre. The second limit keeps it inside the
  // body side where the plan narrows toward the ends.
  const float xNotch = std::min(mParams.track * 0.5f - mParams.tyreWidth * 0.5f - 0.035f, hwLow - 0.05f);

  // Arch: a circle of mArchRadius about each wheel centre, capped below the belt.
  float sill = yb + cSillLip;
  const float axles[2] = {FrontAxleZ(), RearAxleZ()};
  for (float az : axles) {
    const float d = std::fabs(z - az);
    if (d < mArchRadius) {
      sill = std::max(sill, mParams.wheelRadius + std::sqrt(mArchRadius * mArchRadius - d * d));
    }
  }
  // Leaves at least 6 cm between sill and belt, so the side segment keeps its height above the
  // arches.
  sill = std::min(sill, belt - 0.06f);

  std::vector<Vector2> right;  // (x, y) for j = 0..cTopCentre
  right.reserve(cTopCentre + 1);
  // A segment's t = 0 point is the previous segment's last point, so just the first segment
  // includes it. A repeat would shift the later points off their key indices; as it is, right
  // holds 37 points.
  auto seg = [&](int count, auto&& fn, bool includeFirst) {
    for (int k = includeFirst ? 0 : 1; k <= count; ++k) right.push_back(fn(static_cast<float>(k) / count));
  };
  seg(cNotchStart, [&](float t) { return Vector2(xNotch * t, yb); }, true);
  seg(cNotchTop - cNotchStart, [&](float t) { return Vector2(xNotch, yb + (sill - yb) * t); }, false);
  seg(cSill - cNotchTop, [&](float t) { return Vector2(xNotch + (hwLow - xNotch) * t, sill); }, false);
  seg(cBelt - cSill, [&](float t) {
        return Vector2(hwLow + (hw - hwLow) * SinF(t * 1.5707964f), sill + (belt - sill) * t);
      }, false);
  seg(cGlassBase - cBelt, [&](float t) {
        return Vector2(hwGlass + (hw - hwGlass) * CosF(t * 1.5707964f), belt + cShoulder * SinF(t * 1.5707964f));
      }, false);
  seg(cRoofEdge - cGlassBase, [&](float t) {
        return Vector2(hwGlass + (hwRoof - hwGlass) * t, belt + cShoulder + (top - cCrown - belt - cShoulder) * t);
      }, false);
  seg(cTopCentre - cRoofEdge, [&](float t) {
        return Vector2(hwRoof * (1.0f - t), top - cCrown * (1.0f - t) * (1.0f - t));
      }, false);

  out.resize(cLoop);
  for (int j = 0; j <= cTopCentre; ++j) out[j] = Vector3(right[j].x, right[j].y, z);
  // Points 0 and cTopCentre lie on the centre line and are not mirrored: j = 37 copies right[35]
  // and j = 71 copies right[1].
  for (int j = cTopCentre + 1; j < cLoop; ++j) {
    const Vector2& p = right[cLoop - j];
    out[j] = Vector3(-p.x, p.y, z);
  }
}

MeshData CarBody::Patch(int i0, int i1, int j0, int j1, float outer, float inner, const Vector3& pivot,
                        std::string name) const {
  // Keeps at least one station interval and one loop interval, so the UV divisions below never
  // divide by zero. j1 has no upper limit because the vertex lookup wraps it.
  i0 = std::clamp(i0, 0, cStations - 2);
  i1 = std::clamp(i1, i0 + 1, cStations - 1);
  j1 = std::max(j1, j0 + 1);
  const auto normals = mMesh.Normals();
  MeshBuilder b;
  const int cols = j1 - j0 + 1;
  for (int i = i0; i <= i1; ++i) {
    for (int j = j0; j <= j1; ++j) {
      const size_t k = static_cast<size_t>(i) * cLoop + static_cast<size_t>(j % cLoop);
      b.AddVertex(mMesh.Positions()[k] - pivot, normals[k],
                  Vector2(static_cast<float>(i - i0) / (i1 - i0), static_cast<float>(j - j0) / (j1 - j0)));
    }
  }
  for (int i = 0; i < i1 - i0; ++i) {
    for (int j = 0; j < cols - 1; ++j) {
      const uint32_t p = static_cast<uint32_t>(i * cols + j);
      b.AddQuad(p, p + 1, p + 1 + static_cast<uint32_t>(cols), p + static_cast<uint32_t>(cols));
    }
  }
  return Thicken(b.Build(name), outer, inner, name);
}

}  // namespace engine::content
