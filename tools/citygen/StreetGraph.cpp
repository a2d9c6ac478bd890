#include "tools/citygen/StreetGraph.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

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


/// The traffic network over the interior nodes (1 .. cStreets-2 each way):
/// lanes at the given offsets right of the street centre (index 0 first).
/// Stretches run from 12 m past one crossing's centre (beyond its far
/// crosswalk) to the stop line of the next, split at a mid-block crossing;
/// at a crossing each lane goes straight on where the street goes on, the
/// kerb lane also turns right and the centre lane left (a lane with neither
/// takes whichever turn there is). Turns are quadratic curves between the
/// two lane lines.
void BuildTraffic(StreetGraph& g, const std::vector<int>& nodeCrossing, const std::vector<int>& midCrossing, const std::vector<float>& offsets, float limit,
                  std::vector<Lane>& out) {
  const int lo = 1, hi = cStreets - 2;
  const float stop = cRoadHalf + cCrosswalk + cStopGap;  // stop line from a four-way crossing's centre
  const int lanes = static_cast<int>(offsets.size());
  auto interior = [&](int i, int j) { return i >= lo && i <= hi && j >= lo && j <= hi; };
  auto step = [](Heading h, int& i, int& j) {
    const Vector3 d = Dir(h);
    i += static_cast<int>(d.x);
    j += static_cast<int>(d.z);
  };
  auto rightOf = [](Heading h) { return static_cast<Heading>((static_cast<int>(h) + 1) % 4); };
  auto leftOf = [](Heading h) { return static_cast<Heading>((static_cast<int>(h) + 3) % 4); };
  auto approachOf = [&](int crossing, Heading h) {
    const Crossing& c = g.crossings[static_cast<size_t>(crossing)];
    for (size_t a = 0; a < c.approaches.size(); ++a)
      if (c.approaches[a].heading == h) return static_cast<int>(a);
    return -1;
  };
  auto key = [&](int i, int j, Heading h, int l) { return ((j * cStreets + i) * 4 + static_cast<int>(h)) * lanes + l; };
  const size_t keys = static_cast<size_t>(cStreets * cStreets * 4 * lanes);
  std::vector<int> starting(keys, -1), ending(keys, -1);

  // Stretches, with the mid-block crossings that split them.
  for (int j = lo; j <= hi; ++j)
    for (int i = lo; i <= hi; ++i)
      for (Heading h : cHeadings) {
        int ni = i, nj = j;
        step(h, ni, nj);
        if (!interior(ni, nj)) continue;
        const Vector3 a(StreetAt(i), 0.0f, StreetAt(j)), b(StreetAt(ni), 0.0f, StreetAt(nj));
        const Vector3 d = Dir(h), r = RightOf(h);
        // Along-street positions of the stops between a and b: a mid-block crossing, if any.
        std::vector<std::pair<float, int>> cuts;
        for (int m : midCrossing) {
          const Vector3 rel = g.crossings[static_cast<size_t>(m)].centre - a;
          const float along = glm::dot(rel, d), side = std::fabs(glm::dot(rel, r));
          if (side < 0.1f && along > 0.0f && along < cPitch) cuts.push_back({along, m});
        }
        for (int l = 0; l < lanes; ++l) {
          const Vector3 o = r * offsets[static_cast<size_t>(l)];
          float from = stop;
          int previous = -1;
          for (size_t k = 0; k <= cuts.size(); ++k) {
            const bool last = k == cuts.size();
            const float to = last ? cPitch - stop : cuts[k].first - 0.5f * cCrosswalk - cStopGap;
            const int crossing = last ? nodeCrossing[static_cast<size_t>(nj * cStreets + ni)] : cuts[k].second;
            Lane lane{{a + d * from + o, a + d * to + o}, h, l, true, false, limit, {}, crossing, approachOf(crossing, h)};
            const int id = static_cast<int>(out.size());
            out.push_back(lane);
            if (previous >= 0) out[static_cast<size_t>(previous)].next.push_back(id);
            else starting[static_cast<size_t>(key(i, j, h, l))] = id;
            if (!last) {
              // Straight over the mid-block crosswalk.
              const float after = cuts[k].first + 0.5f * cCrosswalk + cStopGap;
              Lane across{{a + d * to + o, a + d * after + o}, h, l, false, false, limit, {}, -1, -1};
              out[static_cast<size_t>(id)].next.push_back(static_cast<int>(out.size()));
              previous = static_cast<int>(out.size());
              out.push_back(across);
              from = after;
            } else {
              ending[static_cast<size_t>(key(ni, nj, h, l))] = id;
            }
          }
        }
      }

  // Through every crossing: straight on and the turns, each linked to the stretch it leads into.
  for (int j = lo; j <= hi; ++j)
    for (int i = lo; i <= hi; ++i)
      for (Heading h : cHeadings)
        for (int l = 0; l < lanes; ++l) {
          const int in = ending[static_cast<size_t>(key(i, j, h, l))];
          if (in < 0) continue;
          const Vector3 c(StreetAt(i), 0.0f, StreetAt(j));
          const Vector3 d = Dir(h), r = RightOf(h);
          const Vector3 entry = c - d * stop + r * offsets[static_cast<size_t>(l)];
          auto exitTo = [&](Heading to, int lane) { return starting[static_cast<size_t>(key(i, j, to, lane))]; };
          auto curve = [&](Heading to, int lane, float speed) {
            const int s = exitTo(to, lane);
            if (s < 0) return false;
            const Vector3 exit = out[static_cast<size_t>(s)].points.front();
            // Control point: where the entry lane's line meets the exit lane's
            // (the exit runs across d, so its distance along d is the same all along it).
            const Vector3 control = entry + d * glm::dot(exit - entry, d);
            Lane turn{{}, to, lane, false, true, speed, {s}, -1, -1};
            for (int k = 0; k <= 8; ++k) {
              const float t = static_cast<float>(k) / 8.0f;
              turn.points.push_back((1 - t) * (1 - t) * entry + 2 * (1 - t) * t * control + t * t * exit);
            }
            out[static_cast<size_t>(in)].next.push_back(static_cast<int>(out.size()));
            out.push_back(turn);
            return true;
          };
          const int straight = exitTo(h, l);
          if (straight >= 0) {
            Lane across{{entry, out[static_cast<size_t>(straight)].points.front()}, h, l, false, false, limit, {straight}, -1, -1};
            out[static_cast<size_t>(in)].next.push_back(static_cast<int>(out.size()));
            out.push_back(across);
          }
          const bool kerb = l == 0, centre = l == lanes - 1 && lanes > 1;
          bool turned = false;
          if (kerb) turned |= curve(rightOf(h), 0, 5.0f);
          if (centre) turned |= curve(leftOf(h), lanes - 1, 6.0f);
          if (straight < 0 && !turned) {
            if (!curve(rightOf(h), 0, 5.0f)) curve(leftOf(h), lanes - 1, 6.0f);
          }
        }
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

  BuildTraffic(g, nodeCrossing, midCrossing, {1.5f * cLaneWidth, 0.5f * cLaneWidth}, 12.0f, g.lanes);
  BuildTraffic(g, nodeCrossing, midCrossing, {cRoadHalf - 0.6f}, 5.5f, g.bicycleLanes);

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

  // Traffic slots: 40 % along every street stretch of 30 m or more, in an
  // order shuffled by the seed so that the first N spread over the city.
  auto slotsOn = [&](const std::vector<Lane>& lanes, uint32_t salt, std::vector<Slot>& out) {
    std::vector<Slot> slots;
    for (size_t l = 0; l < lanes.size(); ++l) {
      const Lane& lane = lanes[l];
      if (!lane.stretch || glm::length(lane.points.back() - lane.points.front()) < 30.0f) continue;
      slots.push_back({lane.points.front() + 0.4f * (lane.points.back() - lane.points.front()), YawOf(lane.heading),
                       static_cast<int>(l)});
    }
    std::vector<float> keys;
    for (size_t n = 0; n < slots.size(); ++n) keys.push_back(Hash01(seed, salt, static_cast<uint32_t>(n)));
    std::vector<size_t> order(slots.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return keys[x] < keys[y] || (keys[x] == keys[y] && x < y); });
    for (size_t n : order) out.push_back(slots[n]);
  };
  slotsOn(g.lanes, 4, g.carSlots);
  slotsOn(g.bicycleLanes, 7, g.bicycleSlots);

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
