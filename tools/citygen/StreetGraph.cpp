#include "tools/citygen/StreetGraph.h"

#include <algorithm>
#include <numeric>

namespace engine::citygen {

namespace {

uint32_t Mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

Vector3 Box(Heading h, float across, float height, float along) {
  return h == Heading::North || h == Heading::South ? Vector3(across, height, along) : Vector3(along, height, across);
}

constexpr Heading cHeadings[] = {Heading::North, Heading::East, Heading::South, Heading::West};

/// Distance from a crossing's centre to the car head, back along the traffic: the crosswalk,
/// the gap to the stop line and 1 m more, so the head stands beside the first stopped car.
float HeadBack(float arm) { return arm + 0.5f * cCrosswalk + cStopGap + 1.0f; }

/// Lamp heads and approaches of one arm: traffic heading `h` meets a
/// crosswalk whose centre is `arm` metres before `centre`.
void AddArm(Crossing& c, Heading h, float arm, bool firstWay) {
  const Vector3 d = Dir(h), r = RightOf(h);
  Approach a;
  a.heading = h;
  a.carHead = static_cast<int>(c.carHeads.size());
  c.carHeads.push_back({c.centre - d * HeadBack(arm) + r * (cRoadHalf + 1.2f), YawOf(h), firstWay});
  const Vector3 walk = c.centre - d * arm;
  // Pedestrian heads at both kerbs, each facing the people waiting at the other end.
  const float reach = cRoadHalf + 2.6f;
  const int first = static_cast<int>(c.peopleHeads.size());
  c.peopleHeads.push_back({walk + r * reach, YawOf(h) + 90.0f, false});
  c.peopleHeads.push_back({walk - r * reach, YawOf(h) - 90.0f, false});
  a.peopleHeads[0] = first;
  a.peopleHeads[1] = first + 1;
  const float stopDistance = arm + 0.5f * cCrosswalk + cStopGap + 0.5f * cStopZone;
  a.stopCentre = c.centre - d * stopDistance + r * (0.5f * cRoadHalf) + Vector3(0.0f, 1.5f, 0.0f);
  a.stopSize = Box(h, cRoadHalf, 3.0f, cStopZone);
  a.crosswalkCentre = walk + Vector3(0.0f, 1.5f, 0.0f);
  a.crosswalkSize = Box(h, 2.0f * cRoadHalf, 3.0f, cCrosswalk);
  c.approaches.push_back(a);
}

bool AddCrosswalk(Crossing& c, const Vector3& at, bool alongX) {
  for (const Vector3& p : c.crosswalks)
    if (glm::length(p - at) < 0.5f) return false;
  c.crosswalks.push_back(at);
  c.crosswalkAlongX.push_back(alongX);
  return true;
}

}  // namespace

Vector3 Dir(Heading h) {
  switch (h) {
    case Heading::North: return {0.0f, 0.0f, 1.0f};
    case Heading::East: return {1.0f, 0.0f, 0.0f};
    case Heading::South: return {0.0f, 0.0f, -1.0f};
    case Heading::West: return {-1.0f, 0.0f, 0.0f};
  }
  return {0.0f, 0.0f, 1.0f};
}

Vector3 RightOf(Heading h) {
  const Vector3 d = Dir(h);
  return {d.z, 0.0f, -d.x};
}

float YawOf(Heading h) { return 90.0f * static_cast<float>(static_cast<int>(h)); }

const char* ControllerTypeName(ControllerKind kind) {
  switch (kind) {
    case ControllerKind::OneWay: return "OneWaySemaphoreSystem";
    case ControllerKind::Standard: return "StandardSemaphoreSystem";
    case ControllerKind::TogetherArrow: return "TogetherArrowSemaphoreSystem";
  }
  return "OneWaySemaphoreSystem";
}

float Hash01(uint32_t seed, uint32_t a, uint32_t b, uint32_t c) {
  const uint32_t h = Mix(Mix(Mix(Mix(seed ^ 0x9e3779b9u) ^ a) ^ (b * 0x85ebca6bu)) ^ (c * 0xc2b2ae35u));
  return static_cast<float>(h >> 8) / 16777216.0f;
}

StreetGraph BuildStreetGraph(uint32_t seed) {
  StreetGraph g;
  g.seed = seed;
  const int last = cStreets - 1;

  // The park takes one of the four central blocks.
  const int park = static_cast<int>(Hash01(seed, 1) * 4.0f) & 3;
  g.parkBlock[0] = 1 + (park & 1);
  g.parkBlock[1] = 1 + (park >> 1);

  // Four-way crossings at every interior node: standard or together-arrow, both present.
  std::vector<int> nodeCrossing(static_cast<size_t>(cStreets * cStreets), -1);
  for (int j = 1; j < last; ++j)
    for (int i = 1; i < last; ++i) {
      Crossing c;
      c.name = "Crossing_" + std::to_string(i) + "_" + std::to_string(j);
      c.kind = Hash01(seed, 2, static_cast<uint32_t>(i), static_cast<uint32_t>(j)) < 0.5f
                   ? ControllerKind::Standard
                   : ControllerKind::TogetherArrow;
      c.centre = Vector3(StreetAt(i), 0.0f, StreetAt(j));
      c.midBlock = false;
      c.northSouth = true;
      c.boxSize = Vector3(2.0f * cRoadHalf, 3.0f, 2.0f * cRoadHalf);
      nodeCrossing[static_cast<size_t>(j * cStreets + i)] = static_cast<int>(g.crossings.size());
      g.crossings.push_back(std::move(c));
    }
  auto hasKind = [&](ControllerKind k) {
    return std::any_of(g.crossings.begin(), g.crossings.end(), [k](const Crossing& c) { return c.kind == k; });
  };
  if (!hasKind(ControllerKind::Standard)) g.crossings.front().kind = ControllerKind::Standard;
  if (!hasKind(ControllerKind::TogetherArrow)) g.crossings.back().kind = ControllerKind::TogetherArrow;
  const float arm = cRoadHalf + 0.5f * cCrosswalk;
  for (Crossing& c : g.crossings) {
    for (Heading h : cHeadings) AddArm(c, h, arm, h == Heading::North || h == Heading::South);
    for (Heading h : cHeadings) AddCrosswalk(c, c.centre - Dir(h) * arm, h == Heading::North || h == Heading::South);
  }

  // Three mid-block pedestrian crossings with one-way controllers, on
  // interior streets, in three different segments chosen by the seed.
  struct Segment {
    bool northSouth;
    int street, index;
  };
  std::vector<Segment> candidates;
  for (int s = 1; s < last; ++s)
    for (int k = 0; k < last; ++k) {
      candidates.push_back({true, s, k});
      candidates.push_back({false, s, k});
    }
  std::vector<float> keys;
  for (size_t n = 0; n < candidates.size(); ++n) keys.push_back(Hash01(seed, 3, static_cast<uint32_t>(n)));
  std::vector<size_t> order(candidates.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b] || (keys[a] == keys[b] && a < b); });
  std::vector<Segment> midBlocks;
  for (size_t n = 0; n < order.size() && midBlocks.size() < 3; ++n) {
    const Segment s = candidates[order[n]];
    bool sameStreet = false;
    for (const Segment& m : midBlocks) sameStreet |= m.northSouth == s.northSouth && m.street == s.street;
    if (!sameStreet) midBlocks.push_back(s);
  }
  std::vector<int> midCrossing;
  for (const Segment& s : midBlocks) {
    Crossing c;
    const float along = 0.5f * (StreetAt(s.index) + StreetAt(s.index + 1));
    c.centre = s.northSouth ? Vector3(StreetAt(s.street), 0.0f, along) : Vector3(along, 0.0f, StreetAt(s.street));
    c.name = std::string("MidCrossing_") + (s.northSouth ? "NS_" : "EW_") + std::to_string(s.street) + "_" +
             std::to_string(s.index);
    c.kind = ControllerKind::OneWay;
    c.midBlock = true;
    c.northSouth = s.northSouth;
    c.boxSize = s.northSouth ? Vector3(2.0f * cRoadHalf, 3.0f, cCrosswalk) : Vector3(cCrosswalk, 3.0f, 2.0f * cRoadHalf);
    const Heading a = s.northSouth ? Heading::North : Heading::East, b = s.northSouth ? Heading::South : Heading::West;
    AddArm(c, a, 0.0f, true);
    AddArm(c, b, 0.0f, true);
    // The second arm's pedestrian heads repeat the first's positions: keep one pair.
    c.peopleHeads.resize(2);
    c.approaches[1].peopleHeads[0] = 1;
    c.approaches[1].peopleHeads[1] = 0;
    AddCrosswalk(c, c.centre, s.northSouth);
    midCrossing.push_back(static_cast<int>(g.crossings.size()));
    g.crossings.push_back(std::move(c));
  }

  // Lanes, node to node (split at a mid-block crossing), two each way.
  auto approachIndex = [&](int crossing, Heading h) {
    const Crossing& c = g.crossings[static_cast<size_t>(crossing)];
    for (size_t a = 0; a < c.approaches.size(); ++a)
      if (c.approaches[a].heading == h) return static_cast<int>(a);
    return -1;
  };
  for (int orientation = 0; orientation < 2; ++orientation) {
    const bool northSouth = orientation == 0;
    for (int s = 0; s < cStreets; ++s)
      for (int k = 0; k < last; ++k) {
        // Stops along the segment: its two nodes and a mid-block crossing between them, if any.
        struct Stop {
          float at;
          int crossing;
          bool node;
        };
        std::vector<Stop> stops;
        auto nodeOf = [&](int n) {
          const int i = northSouth ? s : n, j = northSouth ? n : s;
          return nodeCrossing[static_cast<size_t>(j * cStreets + i)];
        };
        stops.push_back({StreetAt(k), nodeOf(k), true});
        for (size_t m = 0; m < midBlocks.size(); ++m)
          if (midBlocks[m].northSouth == northSouth && midBlocks[m].street == s && midBlocks[m].index == k)
            stops.push_back({0.5f * (StreetAt(k) + StreetAt(k + 1)), midCrossing[m], false});
        stops.push_back({StreetAt(k + 1), nodeOf(k + 1), true});
        const float street = StreetAt(s);
        auto point = [&](float along) {
          return northSouth ? Vector3(street, 0.0f, along) : Vector3(along, 0.0f, street);
        };
        for (size_t p = 0; p + 1 < stops.size(); ++p) {
          for (int forward = 0; forward < 2; ++forward) {
            const Stop& from = forward ? stops[p] : stops[p + 1];
            const Stop& to = forward ? stops[p + 1] : stops[p];
            const Heading h = northSouth ? (forward ? Heading::North : Heading::South)
                                         : (forward ? Heading::East : Heading::West);
            const Vector3 d = Dir(h), r = RightOf(h);
            const float startClear = from.node ? cRoadHalf : 0.5f * cCrosswalk;
            const float endClear = to.node ? cRoadHalf : 0.5f * cCrosswalk;
            for (int laneIndex = 0; laneIndex < 2; ++laneIndex) {
              const float offset = laneIndex == 0 ? 1.5f * cLaneWidth : 0.5f * cLaneWidth;
              Lane lane;
              lane.from = point(from.at) + d * startClear + r * offset;
              lane.to = point(to.at) - d * endClear + r * offset;
              lane.heading = h;
              lane.laneIndex = laneIndex;
              lane.endCrossing = to.crossing;
              lane.endApproach = to.crossing >= 0 ? approachIndex(to.crossing, h) : -1;
              g.lanes.push_back(lane);
            }
          }
        }
      }
  }

  // Walking paths: one over every crosswalk of every approach, 2 m in from the kerb line.
  for (size_t ci = 0; ci < g.crossings.size(); ++ci) {
    const Crossing& c = g.crossings[ci];
    for (size_t ai = 0; ai < c.approaches.size(); ++ai) {
      const Approach& a = c.approaches[ai];
      // Mid-block crossings have one crosswalk for both approaches: the first carries the path.
      if (c.midBlock && ai > 0) continue;
      const Vector3 walk(a.crosswalkCentre.x, 0.0f, a.crosswalkCentre.z);
      const Vector3 across = RightOf(a.heading);
      const Vector3 kerb(0.0f, cKerbHeight, 0.0f);
      WalkPath w;
      w.points = {walk - across * cWalkReach + kerb, walk - across * (cRoadHalf + 0.3f) + kerb, walk - across * cRoadHalf,
                  walk + across * cRoadHalf,         walk + across * (cRoadHalf + 0.3f) + kerb, walk + across * cWalkReach + kerb};
      w.crossing = static_cast<int>(ci);
      w.approach = static_cast<int>(ai);
      g.walkPaths.push_back(std::move(w));
    }
  }

  // Traffic slots: the middle of every lane at least 30 m long, in an order
  // shuffled by the seed so that the first N spread over the whole city.
  std::vector<Slot> slots;
  for (size_t l = 0; l < g.lanes.size(); ++l) {
    const Lane& lane = g.lanes[l];
    if (glm::length(lane.to - lane.from) < 30.0f) continue;
    slots.push_back({0.5f * (lane.from + lane.to), YawOf(lane.heading), static_cast<int>(l)});
  }
  std::vector<float> slotKeys;
  for (size_t n = 0; n < slots.size(); ++n) slotKeys.push_back(Hash01(seed, 4, static_cast<uint32_t>(n)));
  std::vector<size_t> slotOrder(slots.size());
  std::iota(slotOrder.begin(), slotOrder.end(), size_t{0});
  std::sort(slotOrder.begin(), slotOrder.end(),
            [&](size_t a, size_t b) { return slotKeys[a] < slotKeys[b] || (slotKeys[a] == slotKeys[b] && a < b); });
  for (size_t n : slotOrder) {
    const Slot& s = slots[n];
    if (g.lanes[static_cast<size_t>(s.lane)].laneIndex == 0 && g.bicycleSlots.size() < 8 && n % 5 == 0)
      g.bicycleSlots.push_back({s.position + (g.lanes[static_cast<size_t>(s.lane)].to - s.position) * 0.4f, s.yaw, s.lane});
    else
      g.carSlots.push_back(s);
  }

  // Walker slots: two on each sidewalk stretch of every path, one per lane.
  for (size_t p = 0; p < g.walkPaths.size(); ++p) {
    const float reach = cWalkReach - cRoadHalf - 0.3f;
    const float at[] = {0.25f * reach, 0.7f * reach, cWalkReach * 2.0f - 0.7f * reach, cWalkReach * 2.0f - 0.25f * reach};
    const auto& pts = g.walkPaths[p].points;
    const Vector3 dir = glm::normalize(pts.back() - pts.front());
    for (int n = 0; n < 4; ++n) {
      // Lane 1 runs against point order: its distances count from the far end.
      const int lane = n % 2;
      const float d = lane ? 2.0f * cWalkReach - at[n] : at[n];
      const Heading h = g.crossings[static_cast<size_t>(g.walkPaths[p].crossing)]
                            .approaches[static_cast<size_t>(g.walkPaths[p].approach)]
                            .heading;
      g.walkerSlots.push_back({pts.front() + dir * at[n], YawOf(h) + (lane ? 270.0f : 90.0f), static_cast<int>(p), d, lane});
    }
  }
  return g;
}

}  // namespace engine::citygen
