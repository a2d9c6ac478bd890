#pragma once
/*
 * The city's street graph, the one source of everything that moves in the
 * city: a square grid of two-way streets (two lanes each way, driven on the
 * right), the nodes where they meet, which nodes and mid-block points carry
 * traffic lights of which kind, the approaches of every signalled crossing
 * (stop zone and crosswalk, the lamp heads they follow), the traffic lanes
 * from node to node, the walking paths over every crosswalk, and the slots where traffic cars and pedestrians are
 * placed. citygen turns it into scene objects and writes it as data
 * (city/streets.json) so the crowd kit's lanes and paths, the crossing
 * approaches and the car slots all come from the same numbers.
 *
 * Frame: metres, x east, z north, y up; the city is centred on the origin.
 * Directions are the four travel headings; "right" of a heading d is
 * (d.z, 0, -d.x) turned so that right of +z is +x.
 * Deterministic for a seed (integer hashing only; no libm).
 */
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine::citygen {

inline constexpr int cStreets = 5;             ///< Streets in each direction.
inline constexpr float cPitch = 100.0f;        ///< Street centre to street centre (m).
inline constexpr float cRoadHalf = 7.0f;       ///< Half the carriageway (two 3.5 m lanes each way).
inline constexpr float cLaneWidth = 3.5f;
inline constexpr float cSidewalk = 4.0f;       ///< Sidewalk width round each block (m).
inline constexpr float cKerbHeight = 0.15f;    ///< Sidewalk top above the road (m).
inline constexpr float cCrosswalk = 4.0f;      ///< Crosswalk width along the street (m).
inline constexpr float cStopGap = 1.0f;        ///< Stop line before the crosswalk (m).
inline constexpr float cStopZone = 8.0f;       ///< Length of an approach's stop zone (m).

/// Street centre coordinate of street i (0..cStreets-1), the same for x and z.
inline float StreetAt(int i) { return (static_cast<float>(i) - 0.5f * static_cast<float>(cStreets - 1)) * cPitch; }
/// Outer edge of the perimeter sidewalk; the barriers stand just outside it.
inline float CityEdge() { return StreetAt(cStreets - 1) + cRoadHalf + cSidewalk; }

enum class Heading { North, East, South, West };  ///< +z, +x, -z, -x
Vector3 Dir(Heading h);
Vector3 RightOf(Heading h);
float YawOf(Heading h);  ///< degrees, clockwise from +z seen from above

enum class ControllerKind { OneWay, Standard, TogetherArrow };
const char* ControllerTypeName(ControllerKind kind);

/// One approach of a signalled crossing: traffic heading `heading` stops in
/// `stopZone` and pedestrians cross on `crosswalk` in front of it.
struct Approach {
  Heading heading;
  Vector3 stopCentre, stopSize;            ///< trigger box of the stop zone (world, y centred)
  Vector3 crosswalkCentre, crosswalkSize;  ///< trigger box of the crosswalk
  int carHead = -1;                        ///< index into Crossing::carHeads
  int peopleHeads[2] = {-1, -1};           ///< indices into Crossing::peopleHeads
};

/// A lamp head on a pole: where it stands and which way its lenses face
/// (yaw of the traffic or pedestrians it serves; the lenses look back at them).
struct Head {
  Vector3 position;
  float yaw;
  bool firstWay;  ///< car heads: served in the first way's phase
};

struct Crossing {
  std::string name;
  ControllerKind kind;
  Vector3 centre;
  bool midBlock;  ///< a pedestrian crossing on a straight street (one car way)
  bool northSouth;  ///< mid-block: the street runs north-south
  Vector3 boxSize;  ///< the controller's own trigger volume over the crossing box
  std::vector<Head> carHeads, peopleHeads;
  std::vector<Approach> approaches;
  std::vector<Vector3> crosswalks;  ///< centre of each crosswalk; stripes across its street
  std::vector<bool> crosswalkAlongX; ///< the crosswalk's stripes run along x (it crosses a north-south street)
};

/// One lane of the traffic network, as the crowd kit drives it: a street
/// stretch up to a stop line, the way straight across a crossing, or a turn
/// through it. The network covers the nine signalled four-way crossings and
/// the streets between them (the perimeter streets belong to the race route);
/// every lane has somewhere to go next, so nothing leaves it.
struct Lane {
  std::vector<Vector3> points;  ///< world, in driving order
  Heading heading;              ///< heading at its end
  int laneIndex;                ///< 0 kerb side, 1 centre side (bicycle lanes: 0)
  bool stretch;                 ///< a street stretch (car slots lie on these)
  bool onArrow = false;         ///< a turn: taken on the arrow or the green
  float speedLimit;             ///< m/s
  std::vector<int> next;        ///< lanes taken in turn at its end
  int endCrossing = -1, endApproach = -1;  ///< the approach at its end (stretches), or -1
};

/// An open walking path across one crosswalk: along the sidewalk on one
/// side, down the kerb, over the crosswalk, up the kerb and along the other
/// side. Points 2 and 3 are the crosswalk's ends at road level; the walkers
/// shuttle back and forth on its two lanes.
struct WalkPath {
  std::vector<Vector3> points;
  int crossing;  ///< the crossing whose approach governs the crosswalk
  int approach;  ///< index into that crossing's approaches
};
inline constexpr int cCrosswalkFrom = 2;  ///< crosswalk segment of every walking path: points 2 -> 3
inline constexpr float cWalkReach = 45.0f;  ///< sidewalk length of a walking path each side of the street (m)

struct Slot {
  Vector3 position;
  float yaw;
  int lane;  ///< traffic slots: index into lanes (bicycles: bicycleLanes); walkers: path index
  float distance = 0.0f;  ///< walkers: metres along their lane from its start
  int walkLane = 0;       ///< walkers: lane of the path (0 in point order, 1 against it)
};

struct StreetGraph {
  uint32_t seed = 0;
  std::vector<Crossing> crossings;
  std::vector<Lane> lanes;          ///< car lanes, two each way
  std::vector<Lane> bicycleLanes;   ///< bicycle lanes along the kerb, 0.6 m from it
  std::vector<WalkPath> walkPaths;
  std::vector<Slot> carSlots;     ///< traffic cars, on lanes, away from crossings
  std::vector<Slot> bicycleSlots;
  std::vector<Slot> walkerSlots;  ///< pedestrians, on walking paths
  int parkBlock[2] = {0, 0};      ///< block column and row of the park
};

/// Builds the graph for the seed. The interior nodes are four-way crossings
/// (standard or together-arrow controllers, both kinds present); three
/// mid-block pedestrian crossings carry one-way controllers.
StreetGraph BuildStreetGraph(uint32_t seed);

/// Deterministic integer hash to [0, 1).
float Hash01(uint32_t seed, uint32_t a, uint32_t b = 0, uint32_t c = 0);

}  // namespace engine::citygen
