// Car step cost: the CarController's own fixed step against the whole car step.
//
// 200 Hatchback templates (engine, five-speed automatic, ABS and TCS on) drive
// circles at part throttle on a flat runway of 100 m tiles, 12 m apart, through
// the real Runtime frame loop. After a 3 s warm-up (engines started, cars
// rolling in gear):
//   Controller/cars           every car's CarController::OnFixedStep called
//                             directly, 100 rounds, no physics step in between:
//                             engine, gearbox, brakes, steering and assists,
//                             with the wheels' own step and the tyre sub-steps
//                             left out (the controller only writes commands to
//                             them). Counter ctrl_ns: ns per car-step.
//   CarStep/cars/substeps     100 whole frames of one fixed step each
//                             (physics, wheel colliders with `substeps` tyre
//                             sub-steps, Wheel and CarController steps, then
//                             the update, the render walk on the null backend
//                             and the audio frame), split by the runtime's own
//                             phase timer (Runtime::LastFrameProfile); then 100
//                             in the same world with the controllers disabled
//                             (the wheels keep their last commands); then the
//                             peer: one Bullet btRaycastVehicle per car on a box
//                             ground, same count and spacing. Counters per
//                             car and step (us): frame_us (whole frame),
//                             car_us (the fixed step: physics + wheels + car
//                             logic, no rendering), update_us, render_us (the
//                             render walk alone), audio_us (sound), rcv_us
//                             (the peer), ratio = car_us / rcv_us (aim
//                             <= 2.0), wheels_us (the fixed step with the
//                             controllers off) and ctrl_share =
//                             (car_us - wheels_us) / car_us.
//   Parked/cars               the same fleet parked (engine off, hand brake
//                             on) once every body sleeps: car_us and render_us per car and
//                             step, and asleep, the share of sleeping bodies;
//                             min_us, car_us of the fastest of the 30 windows
//                             (the figure to compare on a loaded machine).
//                             Aim: car_us <= 0.2.
//   SoundStep/cars            100 whole frames with the cars' sounds on, then
//                             100 with their "Sounds" objects inactive.
//                             Counters per car-frame (us): with_us,
//                             without_us, sound_us and sound_share.
// Controller and CarStep report kph, the fleet's mean speed at the end (the cars are rolling).
// Aim: ctrl_ns well under 1000.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/RaycastVehicleBaseline.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/null/NullAudioBackend.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/components/RenderSystem.h"
#include "game/GameTypes.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/ScriptedCarControl.h"
#include "game/vehicle/Wheel.h"

using namespace engine;

namespace {

constexpr float cDt = 0.02f;
constexpr int cWarmupSteps = 150;
constexpr int cSteps = 100;
constexpr float cSpacing = 12.0f;  // m between cars
constexpr const char* cCar = "generated/templates/Hatchback.json";

struct Fleet {
  std::unique_ptr<Runtime> rt;
  std::vector<Rovan::CarController*> cars;
};

/// `count` cars on a runway, warmed up; empty cars when the template is missing.
Fleet MakeFleet(int count, int substeps, bool parked = false) {
  static const bool registered = [] {
    // What the game registers: the settings load the player rig templates
    // (UI, camera, input types) along with the cars.
    Rovan::RegisterGameTypes();
    return true;
  }();
  (void)registered;
  Fleet f;
  f.rt = std::make_unique<Runtime>();
  Runtime& rt = *f.rt;
  rt.Assets().SetRoot(ROVAN_SOURCE_ASSETS);
  RenderSystem::Of(rt);  // mesh loaders, null backend
  AudioSystem::Install(rt, std::make_unique<NullAudioBackend>());  // the cars' sounds, without a device
  const int columns = 20;
  const int rows = (count + columns - 1) / columns;
  SceneObject& ground = rt.ActiveScene().CreateObject("Runway");
  ground.GetTransform().SetPosition(Vector3(0, -0.5f, 0));
  // 100 m tiles: one long box loses the rays' precision.
  for (int x = -2; x < 2; ++x)
    for (int z = -1; z < (rows * cSpacing) / 100 + 2; ++z) {
      auto& box = ground.AddComponent<BoxCollider>();
      box.SetSize(Vector3(100, 1, 100));
      box.SetCenter(Vector3(50.0f + 100.0f * static_cast<float>(x), 0, 50.0f + 100.0f * static_cast<float>(z)));
    }
  auto* tmpl = rt.Assets().Load<Template>(cCar);
  if (!tmpl) {
    Log::Error("{0} is missing: contentgen did not run", cCar);
    return f;
  }
  for (int i = 0; i < count; ++i) {
    SceneObject* o = Instantiate(*tmpl);
    o->GetTransform().SetPosition(Vector3((static_cast<float>(i % columns) - columns / 2) * cSpacing, 0.0f,
                                          static_cast<float>(i / columns) * cSpacing));
    auto* car = o->GetComponent<Rovan::CarController>();
    auto& driver = o->AddComponent<Rovan::ScriptedCarControl>();
    // Part throttle with a little steer: slow circles that stay on the runway;
    // parked: engine off, hand brake on.
    if (parked) {
      driver.Hold({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true, false});
    } else {
      driver.Hold({0.0f, 0.35f, 0.0f, 0.3f, 0.0f, false, false});
    }
    car->SetCarControl(&driver);
    for (auto& w : car->Wheels)
      if (Rovan::Wheel* wheel = w.Live()) wheel->WheelCollider()->ConfigureSubsteps(40.0f, substeps, substeps);
    f.cars.push_back(car);
  }
  rt.RunFrames(25, cDt);
  if (!parked)
    for (auto* car : f.cars) car->StartEngine();
  rt.RunFrames(cWarmupSteps, cDt);
  return f;
}

/// Mean speed of the fleet: shows the cars are rolling, not parked or fallen through.
double MeanKph(const Fleet& f) {
  double sum = 0.0;
  for (const Rovan::CarController* car : f.cars) sum += car->CurrentSpeed() * 3.6;
  return f.cars.empty() ? 0.0 : sum / static_cast<double>(f.cars.size());
}

void Controller(benchmark::State& state) {
  Fleet f = MakeFleet(static_cast<int>(state.range(0)), 20);
  if (f.cars.empty()) {
    state.SkipWithError("no car template");
    return;
  }
  double ns = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int s = 0; s < cSteps; ++s)
      for (Rovan::CarController* car : f.cars) car->OnFixedStep();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ns = seconds / (static_cast<double>(f.cars.size()) * cSteps) * 1e9;
    state.SetIterationTime(seconds);
  }
  state.counters["ctrl_ns"] = ns;
  state.counters["kph"] = MeanKph(f);
}

void CarStep(benchmark::State& state) {
  Fleet f = MakeFleet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (f.cars.empty()) {
    state.SkipWithError("no car template");
    return;
  }
  const double n = static_cast<double>(f.cars.size()) * cSteps;
  // Per car and step (us): milliseconds summed over the frames x 1000 / n.
  const double toUs = 1e3 / n;
  FrameProfile sum{}, off{};
  double rcv = 0.0;
  for (auto _ : state) {
    for (auto* c : f.cars) c->SetEnabled(true);
    sum = {};
    for (int i = 0; i < cSteps; ++i) {
      f.rt->RunFrame(cDt);
      const FrameProfile& p = f.rt->LastFrameProfile();
      sum.totalMs += p.totalMs;
      sum.fixedMs += p.fixedMs;
      sum.updateMs += p.updateMs;
      sum.renderMs += p.renderMs;
      sum.audioMs += p.audioMs;
    }
    for (auto* c : f.cars) c->SetEnabled(false);
    off = {};
    for (int i = 0; i < cSteps; ++i) {
      f.rt->RunFrame(cDt);
      off.fixedMs += f.rt->LastFrameProfile().fixedMs;
    }
    rcv = rovan_bench::RaycastVehicleStepUs(static_cast<int>(f.cars.size()), cSpacing);
    state.SetIterationTime(sum.fixedMs * 1e-3);
  }
  const double car = sum.fixedMs * toUs, wheels = off.fixedMs * toUs;
  state.counters["frame_us"] = sum.totalMs * toUs;
  state.counters["car_us"] = car;
  state.counters["update_us"] = sum.updateMs * toUs;
  state.counters["render_us"] = sum.renderMs * toUs;
  state.counters["audio_us"] = sum.audioMs * toUs;
  state.counters["rcv_us"] = rcv;
  state.counters["ratio"] = rcv > 0.0 ? car / rcv : 0.0;
  state.counters["wheels_us"] = wheels;
  state.counters["ctrl_share"] = car > 0.0 ? (car - wheels) / car : 0.0;
  state.counters["kph"] = MeanKph(f);
}

/// Parked cars: engine off, hand brake on, settled until every body sleeps
/// (or 20 s more). Counters per car
/// and step (us): car_us (the fixed step, as in CarStep), render_us (the
/// render walk), and asleep, the share of the cars' bodies Bullet has put to
/// sleep. Aim: car_us <= 0.2.
void Parked(benchmark::State& state) {
  Fleet f = MakeFleet(static_cast<int>(state.range(0)), 20, true);
  if (f.cars.empty()) {
    state.SkipWithError("no car template");
    return;
  }
  // Settling takes its time (the body must be still for the sleep delay after
  // the suspension has come to rest): wait until every car sleeps, up to 20 s.
  auto asleepCount = [&f] {
    int asleep = 0;
    for (const Rovan::CarController* car : f.cars) asleep += car->RB() && car->RB()->IsSleeping();
    return asleep;
  };
  for (int i = 0; i < 1000 && asleepCount() < static_cast<int>(f.cars.size()); ++i) f.rt->RunFrame(cDt);
  const double toUs = 1e3 / (static_cast<double>(f.cars.size()) * cSteps);
  double fixedMs = 0.0, renderMs = 0.0, minMs = 1e30;
  for (auto _ : state) {
    fixedMs = renderMs = 0.0;
    for (int i = 0; i < cSteps; ++i) {
      f.rt->RunFrame(cDt);
      fixedMs += f.rt->LastFrameProfile().fixedMs;
      renderMs += f.rt->LastFrameProfile().renderMs;
    }
    minMs = std::min(minMs, fixedMs);
    state.SetIterationTime(fixedMs * 1e-3);
  }
  state.counters["min_us"] = minMs * toUs;
  const int asleep = asleepCount();
  state.counters["car_us"] = fixedMs * toUs;
  state.counters["render_us"] = renderMs * toUs;
  state.counters["asleep"] = static_cast<double>(asleep) / static_cast<double>(f.cars.size());
  state.counters["kph"] = MeanKph(f);
}

/// The cars' sounds: frames with every car's "Sounds" object active against
/// the same frames with them inactive. Counters per car-frame (us): with_us,
/// without_us, sound_us (the difference: VehicleSFX/CarSFX updates and the
/// audio system's voices) and sound_share of with_us.
void SoundStep(benchmark::State& state) {
  Fleet f = MakeFleet(static_cast<int>(state.range(0)), 20);
  if (f.cars.empty()) {
    state.SkipWithError("no car template");
    return;
  }
  std::vector<SceneObject*> sounds;
  for (auto* c : f.cars)
    if (Transform* t = c->GetTransform().Find("Sounds")) sounds.push_back(&t->Owner());
  const double n = static_cast<double>(f.cars.size()) * cSteps;
  double with = 0.0, without = 0.0;
  for (auto _ : state) {
    for (auto* o : sounds) o->SetActive(true);
    f.rt->RunFrames(5, cDt);
    auto t0 = std::chrono::steady_clock::now();
    f.rt->RunFrames(cSteps, cDt);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    with = seconds / n * 1e6;
    for (auto* o : sounds) o->SetActive(false);
    f.rt->RunFrames(5, cDt);
    t0 = std::chrono::steady_clock::now();
    f.rt->RunFrames(cSteps, cDt);
    without = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n * 1e6;
    state.SetIterationTime(seconds);
  }
  state.counters["with_us"] = with;
  state.counters["without_us"] = without;
  state.counters["sound_us"] = with - without;
  state.counters["sound_share"] = (with - without) / with;
}

}  // namespace

BENCHMARK(Controller)->Arg(200)->ArgName("cars")->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(CarStep)
    ->ArgsProduct({{200}, {20, 100}})
    ->ArgNames({"cars", "substeps"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3);

BENCHMARK(Parked)->Arg(200)->ArgName("cars")->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);
BENCHMARK(SoundStep)->Arg(40)->ArgName("cars")->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);

BENCHMARK_MAIN();
