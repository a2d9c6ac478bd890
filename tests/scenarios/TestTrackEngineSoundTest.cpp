// The test track with the synthesised engine chosen ("EngineSound" = 1): the
// player's car sounds through the engine-sound kit while CarSFX keeps its
// recorded sources (silenced); the kit hears the car's state every frame,
// the throttle released through a whole gear change, the interior set in the
// first-person view; a car without a driver stays silent until a car change
// gives it one. With recorded loops (the default) the bridges stand aside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/camera/CameraController.h"
#include "game/camera/CameraPreset.h"
#include "game/effects/CarSFX.h"
#include "game/effects/EngineSoundBridge.h"
#include "game/player/GameController.h"
#include "game/vehicle/CarController.h"
#include "kits/enginesound/EngineSound.h"
#include "tests/scenarios/TestTrackFixture.h"

namespace rovan_test {
namespace {

using engine::enginesound::EngineSound;

constexpr float cStep = 0.02f;

class TestTrackEngineSound : public ::testing::Test {
 protected:
  void Load(int choice) {
    RegisterTestTrackTypes();
    rt.GetPrefs().SetInt(Rovan::EngineSoundSetting::cKey, choice);
    ASSERT_TRUE(LoadTestTrack(rt, ROVAN_SOURCE_ASSETS)) << "test_track did not load";
    Step();
    gc = Rovan::GameController::Instance().Live();
    ASSERT_NE(gc, nullptr);
  }
  void Step(int n = 1) { rt.RunFrames(n, cStep); }
  void Key(engine::KeyCode k, bool down) { engine::InputSystem::Of(rt).Inject(engine::InputEvent::KeyEvent(k, down)); }
  static Rovan::EngineSoundBridge* BridgeOf(Rovan::CarController* car) {
    return car ? car->GetComponentInChildren<Rovan::EngineSoundBridge>(engine::Inactive::Include) : nullptr;
  }
  static engine::SceneObject* OwnEngine(Rovan::CarController* car) {
    engine::Transform* t = car->GetTransform().Find("Sounds/EngineSource");
    return t ? &t->Owner() : nullptr;
  }

  engine::LogCapture log{false};
  engine::Runtime rt;
  Rovan::GameController* gc = nullptr;
};

TEST_F(TestTrackEngineSound, ThePlayersCarSoundsThroughTheKitFedEveryFrame) {
  Load(Rovan::EngineSoundSetting::Synthesised);
  Rovan::CarController* car = gc->PlayerCar1.Live();
  ASSERT_NE(car, nullptr);
  Rovan::EngineSoundBridge* bridge = BridgeOf(car);
  ASSERT_NE(bridge, nullptr);
  Step(3);
  ASSERT_TRUE(bridge->IsStarted()) << "started 0.01 s after the car got its driver";
  ASSERT_EQ(bridge->EngineSounds().size(), 2u);
  EngineSound* outside = bridge->EngineSounds()[0].Live();
  EngineSound* inside = bridge->EngineSounds()[1].Live();
  EXPECT_TRUE(outside->Enabled() && inside->Enabled());
  EXPECT_EQ(outside->maxRpm, car->MaxRPM());
  EXPECT_EQ(outside->topSpeedKmh, 300.0f);
  EXPECT_EQ(bridge->ActiveSoundSet(), 0) << "the chase view hears the exterior set";
  // Both Parts on one car: CarSFX made its three sources, in the holder the bridge silenced.
  auto* sfx = car->VehicleSFX<Rovan::CarSFX>();
  ASSERT_NE(sfx, nullptr);
  EXPECT_EQ(sfx->EngineSources().size(), 3u);
  ASSERT_NE(OwnEngine(car), nullptr);
  EXPECT_FALSE(OwnEngine(car)->ActiveSelf()) << "the recorded loops and the kit never play together";
  for (const auto& s : sfx->EngineSources()) EXPECT_FALSE(s->IsPlaying());

  // Full throttle through the first gear changes: every frame the kit hears
  // the car's rpm and speed, and the throttle released for the whole change.
  // (The engine's start sequence sets its rpm after the frame's updates, so
  // checks begin once it runs.)
  Key(engine::KeyCode::W, true);
  int on = 0;
  for (int i = 0; i < 200 && on < 10; ++i) {
    Step();
    on = car->EngineIsOn() ? on + 1 : 0;
  }
  ASSERT_EQ(on, 10) << "the engine started";
  int shiftingFrames = 0, drivingFrames = 0;
  for (int frame = 0; frame < 400; ++frame) {
    Step();
    ASSERT_EQ(outside->rpm, car->EngineRPM()) << frame;
    ASSERT_EQ(outside->speedKmh, car->SpeedInHour()) << frame;
    ASSERT_EQ(outside->shifting, car->InChangeGear()) << frame;
    ASSERT_FALSE(outside->reversing);
    if (car->EngineLoad() == 0.0f) continue;
    if (car->InChangeGear()) {
      ++shiftingFrames;
      ASSERT_FALSE(outside->throttle) << "frame " << frame << ": released during the change";
    } else {
      ++drivingFrames;
      ASSERT_TRUE(outside->throttle) << frame;
    }
  }
  Key(engine::KeyCode::W, false);
  EXPECT_GT(shiftingFrames, 3);
  EXPECT_GT(drivingFrames, 100);
  EXPECT_TRUE(outside->Source()->IsPlaying());
  EXPECT_GT(outside->FramesRendered(), 48000) << "the synthesis ran";
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
}

TEST_F(TestTrackEngineSound, TheFirstPersonViewSwapsToTheInteriorSetInTheSameFrame) {
  Load(Rovan::EngineSoundSetting::Synthesised);
  Rovan::CarController* car = gc->PlayerCar1.Live();
  Rovan::EngineSoundBridge* bridge = BridgeOf(car);
  ASSERT_NE(bridge, nullptr);
  Step(3);
  auto* camera = rt.FindObjectOfType<Rovan::CameraController>();
  ASSERT_NE(camera, nullptr);
  EngineSound* outside = bridge->EngineSounds()[0].Live();
  EngineSound* inside = bridge->EngineSounds()[1].Live();
  // Through every view twice: the set follows the view kind in the frame it changes.
  int insideViews = 0, outsideViews = 0;
  for (size_t i = 0; i < 2 * camera->CameraPresets.size(); ++i) {
    camera->SetNextCamera();
    Step();
    const bool first = camera->ActivePreset() && camera->ActivePreset()->IsFirstPerson;
    (first ? insideViews : outsideViews) += 1;
    EXPECT_EQ(bridge->ActiveSoundSet(), first ? 1 : 0) << "view " << camera->ActivePresetIndex();
    EXPECT_EQ(inside->Owner().ActiveSelf(), first);
    EXPECT_EQ(outside->Owner().ActiveSelf(), !first);
    EXPECT_EQ(inside->Source()->IsPlaying(), first);
    EXPECT_EQ(outside->Source()->IsPlaying(), !first);
  }
  EXPECT_GT(insideViews, 0);
  EXPECT_GT(outsideViews, 0);
}

TEST_F(TestTrackEngineSound, ACarWithoutADriverStaysSilentUntilACarChangeGivesItOne) {
  Load(Rovan::EngineSoundSetting::Synthesised);
  Step(10);
  Rovan::CarController* first = gc->PlayerCar1.Live();
  Rovan::CarController* waiting = nullptr;
  for (Rovan::CarController* c : rt.FindObjectsOfType<Rovan::CarController>())
    if (c != first && !c->CarControl() && BridgeOf(c)) waiting = c;
  ASSERT_NE(waiting, nullptr) << "a parked car without a driver";
  Rovan::EngineSoundBridge* bridge = BridgeOf(waiting);
  EXPECT_FALSE(bridge->IsStarted());
  for (const auto& e : bridge->EngineSounds()) EXPECT_FALSE(e->Enabled());
  ASSERT_TRUE(OwnEngine(waiting)->ActiveSelf()) << "its recorded sources are left alone";

  // N until the waiting car is the player's: its bridge starts, the one left behind stops.
  for (int i = 0; i < 6 && gc->PlayerCar1.Live() != waiting; ++i) {
    Key(engine::KeyCode::N, true);
    Step();
    Key(engine::KeyCode::N, false);
    Step(5);
  }
  ASSERT_EQ(gc->PlayerCar1.Live(), waiting);
  EXPECT_TRUE(bridge->IsStarted());
  EXPECT_TRUE(bridge->EngineSounds()[0]->Enabled());
  EXPECT_FALSE(OwnEngine(waiting)->ActiveSelf());
  Rovan::EngineSoundBridge* left = BridgeOf(first);
  EXPECT_FALSE(left->IsStarted()) << "the car left behind has no driver";
  for (const auto& e : left->EngineSounds()) EXPECT_FALSE(e->Enabled());
}

TEST_F(TestTrackEngineSound, WithRecordedLoopsTheBridgesStandAside) {
  Load(Rovan::EngineSoundSetting::RecordedLoops);
  Step(10);
  for (Rovan::CarController* c : rt.FindObjectsOfType<Rovan::CarController>()) {
    Rovan::EngineSoundBridge* bridge = BridgeOf(c);
    if (!bridge) continue;
    EXPECT_FALSE(bridge->Enabled()) << c->Owner().Name();
    for (EngineSound* e : bridge->GetComponentsInChildren<EngineSound>(engine::Inactive::Include))
      EXPECT_FALSE(e->Enabled()) << c->Owner().Name();
    EXPECT_TRUE(OwnEngine(c)->ActiveSelf());
  }
}

// The demo controller: two prepared sets (kit components 0-1 and 2-3) and
// their bridges; a button switches the pair, the bridge and the button
// colours, the slider drives the pair's aggressiveness, the drop-down the
// off-load mode of every component; a set that does not exist is an error.
TEST(EngineSoundDemo, SwitchesSetsAndBridgesFromItsControls) {
  RegisterTestTrackTypes();
  engine::Runtime rt;
  engine::LogCapture log(false);
  engine::SceneObject& root = engine::SceneObject::Create("Demo");
  std::vector<EngineSound*> sounds;
  for (int i = 0; i < 4; ++i) {
    engine::SceneObject& o = engine::SceneObject::Create("Sound" + std::to_string(i));
    o.GetTransform().SetParent(&root.GetTransform(), false);
    sounds.push_back(&o.AddComponent<EngineSound>());
  }
  std::vector<Rovan::EngineSoundBridge*> bridges;
  for (int i = 0; i < 2; ++i) {
    engine::SceneObject& o = engine::SceneObject::Create("Bridge" + std::to_string(i));
    o.GetTransform().SetParent(&root.GetTransform(), false);
    bridges.push_back(&o.AddComponent<Rovan::EngineSoundBridge>());
  }
  std::vector<engine::ui::Image*> buttons;
  for (int i = 0; i < 2; ++i) buttons.push_back(&engine::SceneObject::Create("Button").AddComponent<engine::ui::Image>());
  auto& slider = engine::SceneObject::Create("Slider").AddComponent<engine::ui::Slider>();
  auto& offload = engine::SceneObject::Create("Offload").AddComponent<engine::ui::Dropdown>();
  auto& demo = root.AddComponent<Rovan::EngineSoundDemo>();
  for (auto* b : buttons) demo.carSoundButtons.emplace_back(b);
  demo.aggressivenessSlider.Reset(&slider);
  demo.currentSoundpakcIDandCam = 2;
  rt.RunFrames(2, cStep);

  const engine::Color green(0.0f, 1.0f, 0.0f, 1.0f), white(1.0f, 1.0f, 1.0f, 1.0f);
  for (int a : {2, 0}) {
    if (a == 0) demo.ChangeCarSound(0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sounds[i]->Enabled(), i == a || i == a + 1) << "set " << a << ", sound " << i;
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(bridges[i]->Enabled(), i == a / 2) << "set " << a << ", bridge " << i;
      EXPECT_EQ(buttons[i]->GetColor(), i == a / 2 ? green : white) << "set " << a << ", button " << i;
    }
    slider.SetValue(0.25f * (a + 1));
    rt.RunFrames(1, cStep);
    EXPECT_EQ(sounds[a]->aggressiveness, slider.Value());
    EXPECT_EQ(sounds[a + 1]->aggressiveness, slider.Value());
  }
  EXPECT_EQ(demo.currentSoundpakcIDandCam, 0);
  offload.SetOptions({"Prerecorded", "Simulated"});
  offload.SetValue(1);
  demo.ChangeOffload(&offload);
  for (EngineSound* e : sounds) EXPECT_EQ(e->offload, engine::enginesound::OffloadMode::Simulated);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
  demo.ChangeCarSound(12);  // the default index, with only two sets
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  EXPECT_EQ(demo.currentSoundpakcIDandCam, 0) << "nothing changed";
}

}  // namespace
}  // namespace rovan_test
