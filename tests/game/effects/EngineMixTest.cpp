// The player's engine through the real mixer (OpenAL Soft's loopback device,
// rendered in-process): silent before the engine starts, heard at idle, and
// higher in pitch at high revs, heard from the listener the car carries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "../vehicle/CarFixture.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/openal/OpenAlBackend.h"
#include "game/effects/CarSFX.h"

namespace rovan_test {
namespace {

constexpr int cRate = 48000;

class EngineMixTest : public CarTest {
 protected:
  void SetUp() override {
    // OpenAL Soft's mixer thread stalls under qemu user-mode emulation.
    if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "OpenAL is not run under user-mode emulation";
    auto b = engine::OpenAlBackend::OpenLoopback(cRate);
    if (!b) GTEST_SKIP() << "OpenAL loopback device unavailable";
    device = b.get();
    engine::AudioSystem::Install(rt, std::move(b));
  }

  /// 0.2 s of the mix after the device's gain ramp: RMS and zero crossings per second.
  struct Heard {
    float rms, crossings;
  };
  Heard Listen() {
    std::vector<float> buffer(2 * 9600);
    device->RenderSamples(buffer.data(), 2048);
    device->RenderSamples(buffer.data(), 9600);
    double sum = 0.0;
    int crossings = 0;
    float last = 0.0f;
    for (size_t i = 0; i < buffer.size(); i += 2) {
      const float mono = 0.5f * (buffer[i] + buffer[i + 1]);
      sum += double(mono) * mono;
      if ((mono >= 0.0f) != (last >= 0.0f)) ++crossings;
      last = mono;
    }
    return {static_cast<float>(std::sqrt(sum / 9600.0)), crossings / 0.2f};
  }

  engine::OpenAlBackend* device = nullptr;
};

TEST_F(EngineMixTest, EngineIsHeardAndRisesWithTheRevs) {
  Runway();
  Rovan::CarController& car = Car("Hatchback");
  car.SetIsPlayerVehicle(true);
  Step();
  auto* sfx = car.VehicleSFX<Rovan::CarSFX>();
  ASSERT_NE(sfx, nullptr);
  sfx->AddStudioListiner();
  Run(0.5f);
  EXPECT_LT(Listen().rms, 1e-4f) << "engine off: silent";

  car.StartEngine();
  Run(1.0f);
  ASSERT_TRUE(car.EngineIsOn());
  const Heard idle = Listen();
  EXPECT_GT(idle.rms, 0.02f) << "idle";

  Drive(1.0f);
  const float r = 0.7f;
  ASSERT_GE(RunUntil([&] { return car.EngineRPM() > car.MinRPM() + r * (car.MaxRPM() - car.MinRPM()); }, 5.0f), 0.0f);
  const Heard revs = Listen();
  EXPECT_GT(revs.rms, 0.02f);
  EXPECT_GT(revs.crossings, 1.5f * idle.crossings) << "idle " << idle.crossings << "/s, revs " << revs.crossings << "/s";
  std::printf("idle: rms %.3f, %.0f crossings/s; at r 0.7: rms %.3f, %.0f crossings/s\n", idle.rms, idle.crossings,
              revs.rms, revs.crossings);
}

}  // namespace
}  // namespace rovan_test
