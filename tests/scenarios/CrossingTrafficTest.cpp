// The crossing scene's traffic. Over two full cycles of its slowest crossing:
// no traffic car's front passes a stop line on red (on yellow, too late to
// stop, it may), and every traffic car and bicycle held at a stop line moves
// on once its approach lets it go. In the same run the pedestrians: none sets
// foot on a crosswalk while its approach shows them red, and every one that
// waited at a kerb walks on once the approach lets it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "kits/crowd/Bicycle.h"
#include "kits/crowd/TrafficCar.h"
#include "kits/crowd/TrafficLane.h"
#include "kits/crowd/WalkPath.h"
#include "kits/crowd/Walker.h"
#include "tests/scenarios/TestTrackFixture.h"

namespace rovan_test {
namespace {

using engine::crowd::CrossingApproach;
using engine::crowd::LaneAgent;
using engine::crowd::TrafficLane;

constexpr float cStep = 0.02f;
// Two cycles of the standard crossing: two car phases of 16.1 s, two arrow
// phases of 8.1 s and the pedestrians' 10.1 s, twice.
constexpr float cTwoCycles = 2.0f * (2 * 16.1f + 2 * 8.1f + 10.1f);
constexpr float cYellow = 2.0f;  // the scene's yellowTime

/// What the agent's approach allows it now (as the kit reads it).
bool Allowed(const CrossingApproach& a, const TrafficLane* next) {
  if (a.roamersOnCrosswalk() > 0) return false;
  if (next && next->OnArrow) return a.arrowMoveState() || a.forwardMoveState();
  return a.forwardMoveState();
}

struct Watch {
  LaneAgent* agent = nullptr;
  bool car = false;
  const TrafficLane* lane = nullptr;
  float front = 0.0f;     // front's distance along `lane` last step
  float heldSince = -1;   // standing and held since (s), or -1
  float releasedAt = -1;  // the approach let it go at (s), while held
  int waits = 0, goes = 0, lanes = 0;
  float maxOff = 0.0f;  // farthest from its lane in plan (m)
  float minMargin = 1e9f;  // least room from its front to the stop line while held (m)
};

/// A pedestrian as the scenario follows it.
struct PedestrianWatch {
  engine::crowd::Walker* walker = nullptr;
  bool onCrosswalk = false;
  float heldSince = -1;   // waiting at a kerb since (s), or -1
  float releasedAt = -1;  // its approach let it go at (s), while it waited
  int waits = 0, goes = 0, crossings = 0;
};

/// The crosswalk of the walker's lane it is on (onIt) or the next one ahead.
const engine::crowd::LaneCrossing* CrosswalkOf(const engine::crowd::Walker& w, bool onIt) {
  const engine::crowd::PathFollower f = w.pathFollower();
  const engine::crowd::WalkPath* path = f.path.Live();
  const engine::crowd::PathLane* lane = path ? path->GetLane(f.lane) : nullptr;
  if (!lane) return nullptr;
  const float d = w.Distance();
  const engine::crowd::LaneCrossing* best = nullptr;
  float bestAhead = 1e9f;
  for (const auto& c : lane->crossings) {
    if (onIt && d >= c.start && d < c.end) return &c;
    float ahead = c.start - d;
    if (ahead < 0.0f && path->IsLoop()) ahead += lane->length;
    if (!onIt && ahead >= 0.0f && ahead < bestAhead) {
      bestAhead = ahead;
      best = &c;
    }
  }
  return best;
}

class CrossingTraffic : public ::testing::Test {
 protected:
  engine::LogCapture log{false};
  engine::Runtime rt;
};

TEST_F(CrossingTraffic, CarsStopAtRedAndEveryoneHeldMovesOnAtGreen) {
  RegisterTestTrackTypes();
  ASSERT_TRUE(LoadTestTrack(rt, ROVAN_SOURCE_ASSETS, "crossing"));
  std::vector<Watch> w;
  for (auto* c : rt.FindObjectsOfType<engine::crowd::TrafficCar>()) w.push_back({c, true});
  for (auto* b : rt.FindObjectsOfType<engine::crowd::Bicycle>()) w.push_back({b, false});
  ASSERT_EQ(w.size(), 8u) << "6 traffic cars and 2 bicycles";
  std::vector<PedestrianWatch> people;
  for (auto* p : rt.FindObjectsOfType<engine::crowd::Walker>()) people.push_back({p});
  ASSERT_EQ(people.size(), 20u) << "20 pedestrians";
  int pedestrianRedSteps = 0, pedestrianStuck = 0;

  // Per approach, since when it has forbidden going straight (s).
  std::vector<std::pair<const CrossingApproach*, float>> closedSince;
  auto closed = [&](const CrossingApproach* a, float now) -> float& {
    for (auto& e : closedSince)
      if (e.first == a) return e.second;
    closedSince.push_back({a, a->forwardMoveState() ? -1.0f : now});
    return closedSince.back().second;
  };

  int redRuns = 0, stuck = 0;
  const int steps = static_cast<int>(cTwoCycles / cStep);
  for (int i = 0; i < steps; ++i) {
    rt.RunFrame(cStep);
    const float now = (i + 1) * cStep;
    for (auto& e : closedSince) {
      const bool open = e.first->forwardMoveState() || e.first->arrowMoveState();
      if (open) e.second = -1.0f;
      else if (e.second < 0.0f) e.second = now;
    }
    for (Watch& x : w) {
      const TrafficLane* lane = x.agent->CurrentLane();
      ASSERT_NE(lane, nullptr) << x.agent->Owner().Name() << " lost its lane";
      const float front = x.agent->DistanceOnLane() + 0.5f * x.agent->Length;
      const engine::Vector3 off = x.agent->GetTransform().Position() - lane->PointAt(x.agent->DistanceOnLane());
      x.maxOff = std::max(x.maxOff, std::hypot(off.x, off.z));
      const CrossingApproach* a = lane->Approach.Live();
      if (lane != x.lane) {
        ++x.lanes;
        x.lane = lane;
        x.front = front;
        x.heldSince = x.releasedAt = -1.0f;
        continue;
      }
      if (a) {
        float& since = closed(a, now);
        // The front passes the stop line.
        if (x.front < lane->Length() && front >= lane->Length() && !Allowed(*a, x.agent->NextLane())) {
          if (x.car && since >= 0.0f && now - since > cYellow + 0.05f) {
            ++redRuns;
            ADD_FAILURE() << x.agent->Owner().Name() << " entered " << lane->Owner().Name() << "'s crossing on red at "
                          << now << " s (closed since " << since << " s)";
          }
        }
        // Held at the line: standing while the approach forbids it.
        const bool allowed = Allowed(*a, x.agent->NextLane());
        if (!allowed && x.agent->Waiting() && std::fabs(x.agent->Speed()) < 0.3f) {
          if (x.heldSince < 0.0f) ++x.waits;
          x.minMargin = std::min(x.minMargin, lane->Length() - front);
          x.heldSince = x.heldSince < 0.0f ? now : x.heldSince;
          x.releasedAt = -1.0f;
        } else if (allowed && x.heldSince >= 0.0f) {
          if (x.releasedAt < 0.0f) x.releasedAt = now;
          if (x.agent->Speed() > 1.0f) {
            ++x.goes;
            x.heldSince = x.releasedAt = -1.0f;
          } else if (now - x.releasedAt > 6.0f) {
            ++stuck;
            ADD_FAILURE() << x.agent->Owner().Name() << " held at " << lane->Owner().Name() << " since " << x.heldSince
                          << " s has not moved 6 s after its green at " << x.releasedAt << " s";
            x.heldSince = x.releasedAt = -1.0f;
          }
        }
      }
      x.front = front;
    }
    for (PedestrianWatch& p : people) {
      const engine::crowd::Walker& pw = *p.walker;
      const bool on = pw.OnCrosswalk();
      if (on && !p.onCrosswalk) {
        ++p.crossings;
        const engine::crowd::LaneCrossing* c = CrosswalkOf(pw, true);
        const CrossingApproach* a = c ? c->approach.Live() : nullptr;
        if (!a || !a->peopleMoveState()) {
          ++pedestrianRedSteps;
          ADD_FAILURE() << pw.Owner().Name() << " stepped onto a crosswalk on red at " << now << " s";
        }
      }
      p.onCrosswalk = on;
      if (pw.IsWaitingAtKerb()) {
        if (p.heldSince < 0.0f) ++p.waits;
        if (p.heldSince < 0.0f) p.heldSince = now;
        p.releasedAt = -1.0f;
      } else if (p.heldSince >= 0.0f) {
        const engine::crowd::LaneCrossing* c = CrosswalkOf(pw, pw.OnCrosswalk());
        const CrossingApproach* a = c ? c->approach.Live() : nullptr;
        if (a && a->peopleMoveState() && p.releasedAt < 0.0f) p.releasedAt = now;
        if (pw.currentSpeed() > 0.5f) {
          ++p.goes;
          p.heldSince = p.releasedAt = -1.0f;
        } else if (p.releasedAt >= 0.0f && now - p.releasedAt > 3.0f) {
          ++pedestrianStuck;
          ADD_FAILURE() << pw.Owner().Name() << " waiting since " << p.heldSince << " s has not walked on 3 s after"
                        << " its green at " << p.releasedAt << " s";
          p.heldSince = p.releasedAt = -1.0f;
        }
      }
    }
  }
  int pedestrianWaits = 0, pedestrianGoes = 0, pedestrianCrossings = 0;
  for (const PedestrianWatch& p : people) {
    pedestrianWaits += p.waits;
    pedestrianGoes += p.goes;
    pedestrianCrossings += p.crossings;
    EXPECT_GE(p.crossings, 2) << p.walker->Owner().Name() << " hardly crossed";
  }
  std::printf("pedestrians: %d crossings, waited at a kerb %d times, walked on %d times\n", pedestrianCrossings,
              pedestrianWaits, pedestrianGoes);
  EXPECT_EQ(pedestrianRedSteps, 0);
  EXPECT_EQ(pedestrianStuck, 0);
  EXPECT_GE(pedestrianWaits, 10) << "the pedestrians met red lights";
  EXPECT_GE(pedestrianGoes, pedestrianWaits - static_cast<int>(people.size())) << "all but those waiting at the end walked on";
  int waits = 0, goes = 0;
  for (const Watch& x : w) {
    std::printf("%-10s lanes %2d  held %d  moved on %d  off lane %.2f m  now on %s at %.1f m, %.1f m/s\n",
                x.agent->Owner().Name().c_str(), x.lanes, x.waits, x.goes, x.maxOff,
                x.agent->CurrentLane()->Owner().Name().c_str(), x.agent->DistanceOnLane(), x.agent->Speed());
    EXPECT_LT(x.maxOff, 0.8f) << x.agent->Owner().Name() << " left its lane";
    if (x.waits > 0) EXPECT_GT(x.minMargin, 0.2f) << x.agent->Owner().Name() << " stood on its stop line";
    waits += x.waits;
    goes += x.goes;
    EXPECT_GE(x.lanes, 4) << x.agent->Owner().Name() << " hardly got anywhere";
  }
  EXPECT_EQ(redRuns, 0);
  EXPECT_EQ(stuck, 0);
  EXPECT_GE(waits, 8) << "the traffic met red lights";
  EXPECT_GE(goes, waits - static_cast<int>(w.size())) << "all but those held at the end moved on";
  for (const auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(CrossingTraffic, ATrafficCarStopsBehindACarThatIsNoAgentAndGoesOnWhenItLeaves) {
  // The player's car parked across the eastbound lane east of crossing 1:
  // the first traffic car to come along stops behind it without touching it.
  RegisterTestTrackTypes();
  ASSERT_TRUE(LoadTestTrack(rt, ROVAN_SOURCE_ASSETS, "crossing"));
  engine::SceneObject* player = rt.FindObjectByName("Car");
  engine::SceneObject* traffic = rt.FindObjectByName("Traffic_0");
  ASSERT_TRUE(player && traffic);
  const engine::Vector3 parked(-80.0f, 0.0f, -1.75f);
  player->GetTransform().SetPositionAndRotation(parked, engine::math::LookRotation(engine::Vector3(1, 0, 0)));
  auto* agent = traffic->GetComponent<engine::crowd::TrafficCar>();
  ASSERT_NE(agent, nullptr);
  float closest = 1e9f;
  for (int i = 0; i < static_cast<int>(40.0f / cStep); ++i) {
    rt.RunFrame(cStep);
    const float gap = player->GetTransform().Position().x - traffic->GetTransform().Position().x;
    closest = std::min(closest, gap);
  }
  const engine::Vector3 moved = player->GetTransform().Position() - parked;
  EXPECT_LT(std::hypot(moved.x, moved.z), 0.1f) << "the parked car was pushed";
  EXPECT_LT(std::fabs(agent->Speed()), 0.3f) << "it waits behind";
  // Both cars are about 4.4 m long: centre to centre is one length plus the gap.
  EXPECT_GT(closest, 4.4f + 1.0f) << "it came too close";
  EXPECT_LT(closest, 4.4f + 6.0f) << "it stopped far back";
  // The parked car is taken off the road: the traffic car drives on.
  player->GetTransform().SetPosition(engine::Vector3(-80.0f, 0.0f, -20.0f));
  float fastest = 0.0f;
  for (int i = 0; i < static_cast<int>(5.0f / cStep); ++i) {
    rt.RunFrame(cStep);
    fastest = std::max(fastest, agent->Speed());
  }
  EXPECT_GT(fastest, 3.0f);
}

}  // namespace
}  // namespace rovan_test
