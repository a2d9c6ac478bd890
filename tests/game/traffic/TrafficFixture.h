#pragma once
// A crossing built in code: lamp heads made of one mesh renderer per lamp
// (slot 1 the shared glass material), a controller with its timing set the
// way the scene editor would, and a frame loop of 1/64 s so the phase
// boundaries fall exactly on frames.
#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderTypes.h"
#include "game/traffic/GameTrafficTypes.h"
#include "game/traffic/StandardSemaphoreSystem.h"
#include "game/traffic/TogetherArrowSemaphoreSystem.h"

namespace rovan_test {

/// Opens the editor fields of a controller to the test, as the scene editor sees them.
template <class Base>
struct Crossing : Base {
  using Base::allPeopleLights;
  using Base::firstWayCarLights;
  using Base::flickRate;
  using Base::greenTime;
  using Base::maxFlickCount;
  using Base::peopleTime;
  using Base::redTime;
  using Base::yellowTime;
};
template <class Base>
struct TwoWayCrossing : Crossing<Base> {
  using Base::arrowTime;
  using Base::blockFirstWay;
  using Base::secondWayCarLights;
};
struct CarHead : Rovan::ViewCarSemaphore {
  using Rovan::ViewCarSemaphore::mshY;
};

struct Timing {
  float yellow = 2, green = 10, red = 1, people = 8, flickRate = 0.5f, arrow = 4;
  int flicks = 3;
};

class TrafficTest : public GameTest {
 protected:
  static constexpr float cDt = 1.0f / 64.0f;

  TrafficTest() {
    Rovan::RegisterGameTrafficTypes();
    body = &rt.Assets().Create<engine::Material>();
    glass = &rt.Assets().Create<engine::Material>();
  }

  engine::MeshRenderer& LampRenderer(engine::SceneObject& head, const char* name) {
    auto& r = Object(name, &head).AddComponent<engine::MeshRenderer>();
    r.SetSharedMaterials({engine::Ref<engine::Material>(body), engine::Ref<engine::Material>(glass)});
    return r;
  }
  /// A car head, left inactive (not yet created) when active is false.
  CarHead& Car(const std::string& name, bool active = true) {
    engine::SceneObject& o = Object(name);
    o.SetActive(false);
    CarHead& h = o.AddComponent<CarHead>();
    h.mshR = &LampRenderer(o, "R");
    h.mshY = &LampRenderer(o, "Y");
    h.mshG = &LampRenderer(o, "G");
    h.mshA = &LampRenderer(o, "A");
    o.SetActive(active);
    return h;
  }
  Rovan::ViewPeopleSemaphore& People(const std::string& name) {
    engine::SceneObject& o = Object(name);
    o.SetActive(false);
    auto& h = o.AddComponent<Rovan::ViewPeopleSemaphore>();
    h.mshR = &LampRenderer(o, "R");
    h.mshG = &LampRenderer(o, "G");
    o.SetActive(true);
    return h;
  }

  template <class C>
  C& Controller(const Timing& t, std::vector<CarHead*> first, std::vector<Rovan::ViewPeopleSemaphore*> people) {
    engine::SceneObject& o = Object("Crossing");
    o.SetActive(false);
    C& c = o.AddComponent<C>();
    c.yellowTime = t.yellow;
    c.greenTime = t.green;
    c.redTime = t.red;
    c.peopleTime = t.people;
    c.flickRate = t.flickRate;
    c.maxFlickCount = t.flicks;
    for (CarHead* h : first) c.firstWayCarLights.emplace_back(h);
    for (auto* p : people) c.allPeopleLights.emplace_back(p);
    pending = &o;
    return c;
  }
  /// Activates the controller built last: its creation step runs now.
  void Place() {
    if (pending) pending->SetActive(true);
    pending = nullptr;
  }

  static bool Lit(const engine::Ref<engine::MeshRenderer>& r) {
    const engine::Material* m = r->SharedMaterials()[1].Live();
    return m && m->IsKeywordEnabled(engine::cEmissionKeyword);
  }
  /// "RYGA" with a '-' for every dark lamp.
  static std::string Show(CarHead& h) {
    return std::string{Lit(h.mshR) ? 'R' : '-', Lit(h.mshY) ? 'Y' : '-', Lit(h.mshG) ? 'G' : '-',
                       Lit(h.mshA) ? 'A' : '-'};
  }
  static std::string Show(Rovan::ViewPeopleSemaphore& h) {
    return std::string{Lit(h.mshR) ? 'R' : '-', Lit(h.mshG) ? 'G' : '-'};
  }

  void Frame() { rt.RunFrame(cDt); }
  float Now() const { return static_cast<float>(rt.FramesRun()) * cDt; }

  engine::Material* body = nullptr;
  engine::Material* glass = nullptr;
  engine::SceneObject* pending = nullptr;
};

}  // namespace rovan_test
