// The test track's sounds: the player's car carries the audio listener, and
// it moves to the next car on N (the game controller's SetNextCar) and to a
// restored car on F2; the player's engine plays once started.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/AssetDatabase.h"
#include "game/effects/CarSFX.h"
#include "game/player/GameController.h"
#include "game/vehicle/CarController.h"
#include "tests/scenarios/TestTrackFixture.h"

namespace rovan_test {
namespace {

constexpr float cStep = 0.02f;

class TestTrackSound : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTrackTypes();
    ASSERT_TRUE(LoadTestTrack(rt, ROVAN_SOURCE_ASSETS)) << "test_track did not load";
    Step();
    gc = Rovan::GameController::Instance().Live();
    ASSERT_NE(gc, nullptr);
  }
  void Step(int n = 1) { rt.RunFrames(n, cStep); }

  /// The car whose object carries the heard listener; also checks that no other car has one.
  Rovan::CarController* HeardCar() {
    engine::AudioListener* heard = engine::AudioSystem::Of(rt).ActiveListener();
    Rovan::CarController* found = nullptr;
    for (Rovan::CarController* car : rt.FindObjectsOfType<Rovan::CarController>()) {
      auto* l = car->GetComponent<engine::AudioListener>();
      if (!l) continue;
      EXPECT_EQ(found, nullptr) << "two cars carry a listener";
      EXPECT_EQ(l, heard) << car->Owner().Name() << "'s listener is not the one heard";
      found = car;
    }
    return found;
  }

  engine::LogCapture log{false};
  engine::Runtime rt;
  Rovan::GameController* gc = nullptr;
};

TEST_F(TestTrackSound, TheListenerRidesInThePlayersCar) {
  ASSERT_NE(gc->PlayerCar1.Live(), nullptr);
  EXPECT_EQ(HeardCar(), gc->PlayerCar1.Live());
  for (int i = 0; i < 4; ++i) {
    Rovan::CarController* before = gc->PlayerCar1.Live();
    gc->SetNextCar();
    Step();
    EXPECT_NE(gc->PlayerCar1.Live(), before);
    EXPECT_EQ(HeardCar(), gc->PlayerCar1.Live()) << "after N #" << i + 1;
  }
  gc->TryRestoreCar();
  Step();
  EXPECT_EQ(HeardCar(), gc->PlayerCar1.Live()) << "after F2";
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(TestTrackSound, ThePlayersEngineSoundsOnceStarted) {
  Rovan::CarController* car = gc->PlayerCar1.Live();
  ASSERT_NE(car, nullptr);
  auto* sfx = car->VehicleSFX<Rovan::CarSFX>();
  ASSERT_NE(sfx, nullptr);
  ASSERT_EQ(sfx->EngineSources().size(), 3u);
  Step(10);
  if (!car->EngineIsOn()) car->StartEngine();
  Step(60);
  ASSERT_TRUE(car->EngineIsOn());
  const engine::AudioSource* low = sfx->EngineSources()[0].Live();
  EXPECT_TRUE(low->IsPlaying());
  EXPECT_GE(low->Pitch(), sfx->EnginePitchAt(0.0f) * 0.999f);
  EXPECT_GT(engine::AudioSystem::Of(rt).ActiveVoices(), 0);
}

// Every car on the track idling holds more loops than there are voices; an
// impact of the player's car still sounds (its sounds rank first, and an
// impact at the listener is heard more than any far engine), a faint knock of
// a car 100 m off does not.
TEST_F(TestTrackSound, ThePlayersImpactGetsAVoiceWhenEveryVoiceIsBusy) {
  engine::AudioSystem& audio = engine::AudioSystem::Of(rt);
  audio.SetVoiceLimit(8);
  std::vector<Rovan::CarController*> cars = rt.FindObjectsOfType<Rovan::CarController>();
  ASSERT_GE(cars.size(), 4u);
  Step(10);
  for (Rovan::CarController* c : cars)
    if (!c->EngineIsOn()) c->StartEngine();
  Step(100);
  ASSERT_EQ(audio.ActiveVoices(), 8) << "the engines fill every voice";
  Rovan::CarController* player = gc->PlayerCar1.Live();
  Rovan::CarController* far = nullptr;
  for (Rovan::CarController* c : cars)
    if (!c->IsPlayerVehicle() && engine::math::Magnitude(c->GetTransform().Position() - player->GetTransform().Position()) > 100.0f)
      far = c;
  ASSERT_NE(far, nullptr);
  engine::AudioClip* impact = rt.Assets().Load<engine::AudioClip>("generated/sounds/impact_heavy.wav");
  ASSERT_NE(impact, nullptr);
  struct Case {
    Rovan::CarController* car;
    float volume;
    bool heard;
  };
  // 0.75: a 15 m/s impact against a divider of 20; 0.02: a tap.
  for (const Case& c : {Case{far, 0.02f, false}, Case{player, 0.75f, true}}) {
    engine::AudioSource* other = c.car->VehicleSFX<Rovan::VehicleSFX>()->OtherEffectsSource.Live();
    ASSERT_NE(other, nullptr);
    const int64_t refused = audio.VoicesRefused();
    other->PlayOneShot(impact, c.volume);
    EXPECT_EQ(other->IsPlaying(), c.heard) << c.car->Owner().Name();
    EXPECT_EQ(audio.VoicesRefused() - refused, c.heard ? 0 : 1) << c.car->Owner().Name();
  }
  EXPECT_GE(audio.VoicesStolen(), 1);
  std::printf("%zu cars idling on 8 voices: %lld voices taken from quieter sounds, %lld sounds refused\n", cars.size(),
              static_cast<long long>(audio.VoicesStolen()), static_cast<long long>(audio.VoicesRefused()));
}

}  // namespace
}  // namespace rovan_test
