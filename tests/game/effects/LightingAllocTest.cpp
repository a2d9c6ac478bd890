// Per-frame lighting work allocates nothing: a car blinking its hazard
// lights with the head lights on while its brake and reversing lamps switch.
// Its own executable, because it replaces the global operator new and
// delete to count every allocation of the process.
#include <gtest/gtest.h>

#include "../GameDataTypes.h"
#include "../vehicle/CarFixture.h"
#include "game/effects/CarLighting.h"
#include "tests/support/CountingAllocator.h"

namespace rovan_test {
namespace {

class LightingAllocTest : public CarTest {
 protected:
  LightingAllocTest() { RegisterGameDataTypes(); }
};

TEST_F(LightingAllocTest, BlinkingAndSwitchingLampsDoNotAllocate) {
  Runway();
  Rovan::CarController& car = Car("Hatchback");
  Step();
  auto* lighting = car.GetComponent<Rovan::CarLighting>();
  ASSERT_NE(lighting, nullptr);
  lighting->SwitchMainLights();
  lighting->TurnsEnable(Rovan::TurnsStates::Alarm);  // starting the blink makes its routine once
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      if (i % 10 == 0) lighting->SetActiveBrake(i % 20 == 0);
      if (i % 15 == 0) lighting->OnChangeGear(i % 30 == 0 ? -1 : 1);
      Step();
    }
  };
  run(120);
  ASSERT_GT(gAllocations.load(), 0);  // the counting operator new is the one in use
  const long before = gAllocations.load();
  run(300);
  EXPECT_EQ(gAllocations.load() - before, 0);
  EXPECT_EQ(lighting->CurrentTurnsState(), Rovan::TurnsStates::Alarm);
}

}  // namespace
}  // namespace rovan_test
