#pragma once
/*
 * The car body surface: a welded grid of cross-section loops ("stations")
 * from the rear to the front, closed by a fan at each end. Each loop runs
 * from the underbody centre up the right side, over the roof and down the
 * left side, through fixed key points (wheel-arch notch, sill, belt line,
 * shoulder, glass, roof), so loop index j means the same feature at every
 * station. The generator cuts doors, glass, bonnet and boot lid as patches of
 * this grid, which makes every panel follow the body exactly.
 * Internal to the car generator (CarModel.cpp).
 */
#include <vector>

#include "tools/content/CarModel.h"

namespace engine::content {

/// Proportions of one roof style, as fractions of the length from the front.
struct RoofShape {
  float wsBase;     ///< Windscreen base (end of the bonnet).
  float wsTop;      ///< Windscreen top (front of the roof).
  float roofEnd;    ///< Rear of the roof.
  float rearBase;   ///< Bottom of the rear window.
  float tail;       ///< Tail height above the belt for hatch-type backs; < 0 for a boot deck.
  float beltFrac;   ///< Belt line height as a fraction of clearance..height.
  float noseDrop;   ///< Bonnet drop toward the nose, fraction of the body height.
  float tumble;     ///< Roof narrower than the glass base (m per side).
  int doors;        ///< Side doors per side: 1 or 2.
  float seatFrac = -1.0f;   ///< Driver's hip point; < 0: 30 % of the way from the windscreen top to the roof's end.
  float doorsEnd = -1.0f;   ///< Rear edge of the last door; < 0: just ahead of the rear wheel arch.
  float bedDepth = 0.0f;    ///< > 0: an open load bed behind the cab, its floor this far (m) below the belt.
};
const RoofShape& RoofShapeOf(RoofStyle style);

class CarBody {
 public:
  // Loop key indices on the right side; the left side mirrors them as cLoop - j.
  static constexpr int cNotchStart = 6;
  static constexpr int cNotchTop = 8;
  static constexpr int cSill = 11;
  static constexpr int cBelt = 21;
  static constexpr int cGlassBase = 24;
  static constexpr int cRoofEdge = 30;
  static constexpr int cTopCentre = 36;
  static constexpr int cLoop = 72;
  static constexpr int cStations = 90;

  explicit CarBody(const CarParams& params);

  const MeshData& Mesh() const { return mMesh; }
  const RoofShape& Shape() const { return mShape; }

  float FrontZ() const { return mFrontZ; }
  float RearZ() const { return mRearZ; }
  float StationZ(int i) const { return mStationZ[i]; }
  /// Nearest station to z.
  int StationAt(float z) const;
  /// z at a fraction of the length from the front.
  float ZAt(float fromFront) const { return mFrontZ - fromFront * mParams.length; }

  // Profile at a z (m): underbody, belt line, centre top, side half width.
  float Bottom(float z) const;
  float Belt(float z) const;
  float Top(float z) const;
  float HalfWidth(float z) const;
  float ArchRadius() const { return mArchRadius; }
  float FrontAxleZ() const { return mParams.wheelbase * 0.5f; }
  float RearAxleZ() const { return -mParams.wheelbase * 0.5f; }

  /// Welded-grid position of station i, loop index j (0..cLoop-1).
  const Vector3& At(int i, int j) const { return mMesh.Positions()[static_cast<size_t>(i) * cLoop + j]; }

  /// A closed panel over stations i0..i1 and loop indices j0..j1 (j1 < cLoop
  /// unless it wraps), outer face `outer` metres off the body and inner face
  /// `inner`, expressed relative to `pivot`.
  MeshData Patch(int i0, int i1, int j0, int j1, float outer, float inner, const Vector3& pivot,
                 std::string name) const;

 private:
  void LoopPoints(float z, std::vector<Vector3>& out) const;

  CarParams mParams;
  RoofShape mShape;
  float mFrontZ = 0.0f, mRearZ = 0.0f;
  float mArchRadius = 0.0f;
  float mBeltMid = 0.0f, mBeltNose = 0.0f, mRoofEdgeY = 0.0f;
  std::vector<float> mStationZ;
  MeshData mMesh;
};

}  // namespace engine::content
