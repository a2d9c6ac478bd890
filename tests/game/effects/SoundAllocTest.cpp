// Per-frame sound work allocates nothing: a car driving, revving through the
// engine bands, skidding and scraping, with every sound source already made.
// Its own executable, because it replaces the global operator new and
// delete to count every allocation of the process.
#include <gtest/gtest.h>

#include "SoundFixture.h"
#include "tests/support/CountingAllocator.h"

namespace rovan_test {
namespace {

TEST_F(SoundTest, FramesWithEngineTyreAndScrapeSoundsDoNotAllocate) {
  Runway();
  Rovan::CarController& car = Car("SportsCar");
  StartAndSettle(car);
  auto* sfx = car.VehicleSFX<Rovan::CarSFX>();
  ASSERT_NE(sfx, nullptr);
  car.SetIsPlayerVehicle(true);  // the wind plays too
  auto& wall = Object("Wall");
  engine::Collision scrape;
  scrape.sceneObject = &wall;
  scrape.relativeVelocity = engine::Vector3(8.0f, 0.0f, 0.0f);

  // One lap of the phases warms every source, clip upload and voice list up.
  auto drive = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      const int phase = (i / 60) % 3;
      // The scripted driver allocates when given a new command: only at a phase change.
      if (i % 60 == 0) Drive(phase == 2 ? 0.0f : 1.0f, 0.0f, phase == 1 ? 0.5f : 0.0f, phase == 2);
      if (i % 5 == 0) sfx->PlayCollisionStayAction(&car, scrape);
      Step();
    }
  };
  drive(720);
  ASSERT_GT(gAllocations.load(), 0);  // the counting operator new is the one in use
  const long before = gAllocations.load();
  drive(360);
  const long sound = gAllocations.load() - before;

  // The same frames with the sounds switched off: whatever else the frame
  // allocates is not the sounds'.
  sfx->Owner().SetActive(false);
  drive(100);
  const long quietBefore = gAllocations.load();
  drive(360);
  const long quiet = gAllocations.load() - quietBefore;
  std::printf("allocations in 360 frames: %ld with sounds, %ld without\n", sound, quiet);
  EXPECT_EQ(sound, quiet);
}

}  // namespace
}  // namespace rovan_test
