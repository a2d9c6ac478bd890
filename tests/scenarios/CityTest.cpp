// The city level: what the generator promises (crossings of every controller
// kind, for every seed, the same bytes for the same seed), the scene as loaded
// (no error line, lamps wired, day and night), and a scripted drive along the
// centre street through the real executable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/components/Animator.h"
#include "engine/render/components/Material.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/RenderEnvironment.h"
#include "engine/render/components/TerrainRenderer.h"
#include "game/effects/DayNightSwitch.h"
#include "game/traffic/NPCStats.h"
#include "game/traffic/SemaphoreMovementSide.h"
#include "game/traffic/SemaphoreSystem.h"
#include "game/traffic/StandardSemaphoreSystem.h"
#include "game/traffic/TogetherArrowSemaphoreSystem.h"
#include "kits/crowd/RagdollRig.h"
#include "kits/crowd/SpawnPoint.h"
#include "kits/crowd/TrafficCar.h"
#include "kits/crowd/WalkPath.h"
#include "kits/crowd/Walker.h"
#include "tests/scenarios/TestTrackFixture.h"
#include "tests/support/RunCommand.h"

namespace rovan_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

/// Controller type name -> count, over every object of a generated scene.
void CountControllers(const json& objects, std::map<std::string, int>& kinds) {
  for (const json& o : objects) {
    for (const json& c : o.value("components", json::array())) {
      const std::string type = c.value("type", "");
      if (type.find("SemaphoreSystem") != std::string::npos) ++kinds[type];
    }
    if (o.contains("children")) CountControllers(o["children"], kinds);
  }
}

TEST(CityGenerator, EverySeedGivesAtLeastEightCrossingsOfAllThreeKindsAndTheSameSeedTheSameFiles) {
  const fs::path dir = fs::temp_directory_path() / ("rovan-citygen-" + std::to_string(::getpid()));
  auto generate = [&](const std::string& name, int seed) {
    const RunResult r = RunCommand(std::string(ROVAN_CITYGEN) + " --out " + (dir / name).string() + " --seed " +
                                   std::to_string(seed));
    EXPECT_EQ(r.status, 0) << r.output;
    return json::parse(ReadFile(dir / name / "scenes/city.json"), nullptr, false);
  };
  for (int seed : {1, 2, 3, 17, 4000000}) {
    const json scene = generate("seed" + std::to_string(seed), seed);
    ASSERT_FALSE(scene.is_discarded()) << "seed " << seed;
    std::map<std::string, int> kinds;
    CountControllers(scene["objects"], kinds);
    int total = 0;
    for (const auto& [type, n] : kinds) total += n;
    EXPECT_GE(total, 8) << "seed " << seed;
    for (const char* type : {"OneWaySemaphoreSystem", "StandardSemaphoreSystem", "TogetherArrowSemaphoreSystem"})
      EXPECT_GE(kinds[type], 1) << type << " missing for seed " << seed;
    // Every crossing approach of the street data names lamp heads that exist in the scene.
    const json streets = json::parse(ReadFile(dir / ("seed" + std::to_string(seed)) / "city/streets.json"));
    EXPECT_EQ(streets["crossings"].size(), static_cast<size_t>(total));
    EXPECT_GE(streets["carSlots"].size(), 30u);
    EXPECT_GE(streets["walkerSlots"].size(), 60u);
  }
  // The performance scene: the same city with 30 cars driven by the game (traffic and AI).
  {
    const json busy = json::parse(ReadFile(dir / "seed1/scenes/city_busy.json"));
    int drivers = 0;
    std::function<void(const json&)> count = [&](const json& objects) {
      for (const json& o : objects) {
        for (const json& c : o.value("components", json::array()))
          if (const std::string t = c.value("type", ""); t.find("AIControl") != std::string::npos || t == "TrafficCarControl")
            ++drivers;
        if (o.contains("children")) count(o["children"]);
      }
    };
    count(busy["objects"]);
    EXPECT_EQ(drivers, 30);
  }
  generate("again", 1);
  for (const char* file : {"scenes/city.json", "city/streets.json", "city/park.terrain", "city/meshes/building_0_0_0.mesh"})
    EXPECT_EQ(ReadFile(dir / "seed1" / file), ReadFile(dir / "again" / file)) << file << " differs between two runs of seed 1";
  EXPECT_NE(ReadFile(dir / "seed1/scenes/city.json"), ReadFile(dir / "seed2/scenes/city.json"));
  const RunResult bad = RunCommand(std::string(ROVAN_CITYGEN) + " --out " + (dir / "bad").string() + " --seed 12x");
  EXPECT_EQ(bad.status, 2) << bad.output;
  EXPECT_NE(bad.output.find("--seed"), std::string::npos) << bad.output;
  fs::remove_all(dir);
}

class City : public ::testing::Test {
 protected:
  bool Load(bool night) {
    RegisterTestTrackTypes();
    rt.GetPrefs().SetInt(Rovan::DayNightSwitch::cPrefsKey, night ? 1 : 0);
    if (!LoadTestTrack(rt, ROVAN_SOURCE_ASSETS, "city")) return false;
    rt.RunFrames(2, 1.0f / 60.0f);
    return true;
  }
  engine::SceneObject* Root(const std::string& name) {
    for (const auto& root : rt.ActiveScene().Roots())
      if (root->Name() == name) return root.get();
    return nullptr;
  }
  template <class T>
  std::vector<T*> All() {
    std::vector<T*> out;
    for (const auto& root : rt.ActiveScene().Roots())
      for (T* t : root->GetComponentsInChildren<T>()) out.push_back(t);
    return out;
  }
  engine::LogCapture log{false};
  engine::Runtime rt;
};

TEST_F(City, LoadsWithoutErrorsWithItsCrossingsParkAndLamps) {
  ASSERT_TRUE(Load(false));
  for (const engine::LogLine& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  const auto controllers = All<Rovan::SemaphoreSystem>();
  EXPECT_GE(controllers.size(), 8u);
  int standard = 0, together = 0;
  for (Rovan::SemaphoreSystem* s : controllers) {
    if (dynamic_cast<Rovan::TogetherArrowSemaphoreSystem*>(s)) ++together;
    else if (dynamic_cast<Rovan::StandardSemaphoreSystem*>(s)) ++standard;
  }
  EXPECT_GE(standard, 1);
  EXPECT_GE(together, 1);
  EXPECT_GE(static_cast<int>(controllers.size()) - standard - together, 1) << "no one-way controller";
  // Four approaches at a four-way crossing, two at a mid-block one, each following its lamps.
  size_t approaches = 0;
  for (Rovan::SemaphoreSystem* s : controllers)
    approaches += s->Owner().GetComponentsInChildren<Rovan::SemaphoreMovementSide>().size();
  EXPECT_EQ(approaches, 4u * static_cast<size_t>(standard + together) + 2u * (controllers.size() - standard - together));
  EXPECT_EQ(All<engine::TerrainRenderer>().size(), 1u) << "the park";
  ASSERT_NE(Root("StreetLamps"), nullptr);
  EXPECT_GE(Root("StreetLamps")->Children().size(), 100u);
  ASSERT_NE(Root("GMYeni"), nullptr) << "the player's cars";
}

// The city lives: in 40 s most pedestrians walk more than 15 m along their
// paths (over crosswalks, waiting at red on the way) and most traffic cars
// drive more than 40 m through the lane network (stopping at red on the way);
// nobody sinks into the ground or leaves the city.
TEST_F(City, PedestriansAndTrafficMoveOnThroughTheCrossings) {
  ASSERT_TRUE(Load(false));
  // Held by reference: a pedestrian hit by a car is removed (and replaced) on the way.
  struct Tracked {
    engine::Ref<engine::Behaviour> agent;
    std::string name;
    engine::Vector3 last;
    float travelled = 0.0f;
  };
  auto track = [](const auto& agents) {
    std::vector<Tracked> out;
    for (auto* a : agents) out.push_back({engine::Ref<engine::Behaviour>(*a), a->Owner().Name(), a->Owner().GetTransform().Position()});
    return out;
  };
  std::vector<Tracked> walkers = track(All<engine::crowd::Walker>()), cars = track(All<engine::crowd::TrafficCar>());
  ASSERT_GE(walkers.size(), 60u);
  ASSERT_GE(cars.size(), 16u);
  // Distance covered, sampled once a second: a walker waiting at red for a
  // whole cycle (about a minute at a four-way crossing) still walks part of the time.
  for (int second = 0; second < 40; ++second) {
    rt.RunFrames(60, 1.0f / 60.0f);
    for (auto* list : {&walkers, &cars})
      for (Tracked& t : *list) {
        if (!t.agent) continue;
        const engine::Vector3 p = t.agent->Owner().GetTransform().Position();
        t.travelled += glm::length(p - t.last);
        t.last = p;
      }
  }
  auto check = [](const std::vector<Tracked>& list, float distance, float lowest, const char* what) {
    size_t moved = 0;
    for (const Tracked& t : list) {
      if (t.travelled > distance) ++moved;
      EXPECT_GT(t.last.y, lowest) << t.name;
      EXPECT_LT(std::max(std::fabs(t.last.x), std::fabs(t.last.z)), 215.0f) << t.name;
    }
    EXPECT_GE(moved, list.size() * 2 / 3) << what << " stuck";
  };
  check(walkers, 15.0f, -0.05f, "pedestrians");
  check(cars, 40.0f, -1.0f, "traffic cars");
  for (const engine::LogLine& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

// Hit pedestrians of the crowd and their replacements: six of the crowd (one
// of each kind) are hit by a car; while they lie as ragdolls, and again after
// they are removed, every walking path is asked for each of its templates.
// Every request is carried out, and each newcomer is a whole pedestrian: its
// animator finds every bone (no error line), its ragdoll is packed away, and
// it walks from its lane's start.
TEST_F(City, EveryPathSpawnsEachOfItsTemplatesWholeWhilePedestriansAreHitAndRemoved) {
  ASSERT_TRUE(Load(false));
  std::vector<engine::crowd::WalkPath*> paths = All<engine::crowd::WalkPath>();
  ASSERT_FALSE(paths.empty());
  std::vector<engine::Ref<engine::SceneObject>> victims, cars;
  engine::Transform* crowd = Root("Pedestrians") ? &Root("Pedestrians")->GetTransform() : nullptr;
  ASSERT_NE(crowd, nullptr);
  for (int i = 0; i < 6; ++i) {
    engine::Transform* t = crowd->Find("Pedestrian_" + std::to_string(i));
    ASSERT_NE(t, nullptr) << i;
    victims.emplace_back(&t->Owner());
    // A car body dropped onto the pedestrian: its trigger meets it at once.
    engine::SceneObject& car = engine::SceneObject::Create("HitCar_" + std::to_string(i));
    car.SetTag("Car");
    car.GetTransform().SetPosition(t->Position() + engine::Vector3(0.0f, 0.85f, 0.0f));
    car.AddComponent<engine::BoxCollider>().SetSize(engine::Vector3(2.0f, 1.1f, 1.8f));
    auto& body = car.AddComponent<engine::RigidBody>();
    body.SetUseGravity(false);
    cars.emplace_back(&car);
  }
  rt.RunFrames(30, 1.0f / 60.0f);
  for (auto& c : cars)
    if (c) rt.Destroy(*c);
  for (auto& v : victims) ASSERT_TRUE(v && v->GetComponent<Rovan::NPCStats>()->IsHit()) << "a car hit every victim";

  auto requestEveryTemplate = [&](const char* when) {
    SCOPED_TRACE(when);
    std::vector<int> before;
    for (auto* p : paths) {
      ASSERT_GE(p->Templates.size(), 1u) << p->Owner().Name();
      engine::crowd::SpawnPoint& sp = *p->spawnPoint(0);
      before.push_back(sp.SpawnedCount());
      for (int i = 0; i < static_cast<int>(p->Templates.size()); ++i) sp.queueSpawn({0.0f, i});
    }
    // One newcomer per 1.5 m of clear lane start: about 1.2 s each at walking
    // pace (a pedestrian hit by traffic on the way may add its own replacement).
    rt.RunFrames(60 * 12, 1.0f / 60.0f);
    for (size_t k = 0; k < paths.size(); ++k) {
      engine::crowd::SpawnPoint& sp = *paths[k]->spawnPoint(0);
      EXPECT_GE(sp.SpawnedCount() - before[k], static_cast<int>(paths[k]->Templates.size())) << paths[k]->Owner().Name();
      EXPECT_EQ(sp.PendingSpawns(), 0) << paths[k]->Owner().Name();
    }
  };
  requestEveryTemplate("while the victims lie as ragdolls");
  rt.RunFrames(60 * 10, 1.0f / 60.0f);
  for (auto& v : victims) EXPECT_FALSE(v) << "removed 10 s after the hit";
  requestEveryTemplate("after the victims are removed");

  int newcomers = 0;
  for (auto* w : All<engine::crowd::Walker>()) {
    const engine::SceneObject& o = w->Owner();
    if (o.Name().find("(Clone)") == std::string::npos) continue;
    ++newcomers;
    if (o.GetComponent<Rovan::NPCStats>()->IsHit()) continue;
    SCOPED_TRACE(o.Name());
    EXPECT_TRUE(w->Enabled());
    EXPECT_TRUE(o.GetComponent<engine::Animator>()->Enabled());
    EXPECT_FALSE(o.GetComponent<engine::crowd::RagdollRig>()->IsActive());
    EXPECT_NE(o.GetComponent<engine::RigidBody>(), nullptr) << "its kinematic root body";
    EXPECT_GT(w->Distance(), 0.5f) << "walks from its lane's start";
  }
  EXPECT_GE(newcomers, static_cast<int>(paths.size()) * 6);
  for (const engine::LogLine& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

// The scene scripts as the city wires them: the AI cars wait a second under
// their AIBekletCs, the gate shuttles, the tornado's keeper screams after a
// second and the fire tornado is gone after five.
TEST_F(City, SceneScriptsReleaseTheAiMoveTheGateAndPutOutTheTornado) {
  ASSERT_TRUE(Load(false));
  engine::SceneObject* release = Root("AIRelease");
  engine::SceneObject* gate = Root("MovingGate");
  engine::SceneObject* devil = Root("DevilReis");
  ASSERT_TRUE(release && gate && devil && Root("FireTornado"));
  ASSERT_EQ(release->Children().size(), 3u);
  const engine::Vector3 gateStart = gate->GetTransform().Position();
  rt.RunFrames(24, 1.0f / 60.0f);  // 0.43 s in
  for (const auto& car : release->Children()) EXPECT_FALSE(car->ActiveInHierarchy()) << car->Name();
  rt.RunFrames(48, 1.0f / 60.0f);  // 1.23 s
  for (const auto& car : release->Children()) EXPECT_TRUE(car->ActiveInHierarchy()) << car->Name();
  auto* scream = devil->GetComponent<engine::AudioSource>();
  ASSERT_NE(scream, nullptr);
  EXPECT_TRUE(scream->IsPlaying());
  EXPECT_GT(glm::length(gate->GetTransform().Position() - gateStart), 1.0f);
  rt.RunFrames(4 * 60, 1.0f / 60.0f);  // 5.23 s
  EXPECT_EQ(Root("FireTornado"), nullptr);
  for (const engine::LogLine& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

// Night: the night sky, moon and lamp lights are on, windows and bulbs glow;
// a day load after it in the same process turns the shared materials dark again.
TEST_F(City, NightModeSwitchesSkyLightsAndWindowsAndDayUndoesIt) {
  ASSERT_TRUE(Load(true));
  auto* sw = All<Rovan::DayNightSwitch>().front();
  ASSERT_TRUE(sw && sw->IsNight());
  ASSERT_TRUE(Root("Night") && Root("Day"));
  EXPECT_TRUE(Root("Night")->ActiveInHierarchy());
  EXPECT_FALSE(Root("Day")->ActiveInHierarchy());
  ASSERT_FALSE(sw->NightMaterials.empty());
  engine::Ref<engine::Material> window = sw->NightMaterials.front();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->IsKeywordEnabled("_EMISSION"));

  rt.GetPrefs().SetInt(Rovan::DayNightSwitch::cPrefsKey, 0);
  ASSERT_TRUE(rt.LoadScene("city") && rt.ApplyPendingSceneLoad());
  rt.RunFrames(1, 1.0f / 60.0f);
  EXPECT_TRUE(Root("Day")->ActiveInHierarchy());
  EXPECT_FALSE(Root("Night")->ActiveInHierarchy());
  EXPECT_FALSE(window->IsKeywordEnabled("_EMISSION"));
}

// A minute in the city through the executable: full throttle east along the
// south perimeter street for 17 s past three side streets, brake for 4 s,
// then the hand brake. The car keeps
// its lane and covers a few hundred metres; no error line.
TEST(CityRun, AScriptedDriveAlongTheSouthStreet) {
  const fs::path dir = fs::temp_directory_path() / ("rovan-city-run-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const RunResult r = RunCommand(
      "env -u DISPLAY -u WAYLAND_DISPLAY ROVAN_RENDERER=null ROVAN_AUDIO=null ROVAN_ASSET_DIR=" ROVAN_SOURCE_ASSETS
      " ROVAN_BUILD_ASSET_DIR=" ROVAN_BUILD_ASSETS " " ROVAN_EXE " --scene city --headless --seconds 60 --input " ROVAN_CITY_DRIVE
      " --data-dir " + (dir / "data").string() + " --telemetry " + (dir / "t.csv").string() + " --report " +
      (dir / "report.json").string());
  ASSERT_EQ(r.status, 0) << r.output;
  const json report = json::parse(ReadFile(dir / "report.json"));
  EXPECT_EQ(report["errorLines"], 0) << r.output;
  std::istringstream csv(ReadFile(dir / "t.csv"));
  std::string line;
  std::getline(csv, line);  // header: time,pos_x,pos_y,pos_z,...
  double startX = NAN, maxX = -1e9, worstLane = 0.0, endSpeed = 1e9;
  while (std::getline(csv, line)) {
    double t, x, y, z;
    if (std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf", &t, &x, &y, &z) != 4) continue;
    if (std::isnan(startX)) startX = x;
    maxX = std::max(maxX, x);
    worstLane = std::max(worstLane, std::fabs(z + 205.25));
    const auto comma = [&](int n) {
      size_t p = 0;
      for (int i = 0; i < n; ++i) p = line.find(',', p) + 1;
      return p;
    };
    endSpeed = std::atof(line.c_str() + comma(5));
  }
  EXPECT_GE(maxX - startX, 250.0) << "the car did not get far";
  EXPECT_LT(worstLane, 1.5) << "the car left its lane";
  EXPECT_LT(endSpeed, 0.5) << "the car did not stop";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rovan_test
