// The synthesis routine allocates nothing per buffer: through rpm sweeps,
// lift-offs with pops in both modes, gear changes and reversing.
#include <gtest/gtest.h>

#include <vector>

#include "kits/enginesound/EngineSynth.h"
#include "tests/support/CountingAllocator.h"

namespace engine::enginesound {
namespace {

TEST(EngineSynthAlloc, RenderingAllocatesNothing) {
  EngineVoice v;
  v.cylinders = 8;
  v.firingOrder = {1, 8, 4, 3, 6, 5, 7, 2};
  v.banks = {0, 1, 0, 1, 0, 1, 0, 1};
  EngineSynth s;
  s.Configure(v, 48000);
  std::vector<float> buffer(512);
  EngineInputs in;
  const long before = gAllocations.load();
  for (int b = 0; b < 2000; ++b) {
    in.rpm = 800.0f + 50.0f * static_cast<float>(b % 120);
    in.throttle = (b / 40) % 2 == 0;
    in.shifting = b % 97 < 5;
    in.reversing = b > 1500;
    in.offload = b % 2 ? OffloadMode::Simulated : OffloadMode::Prerecorded;
    in.speedKmh = static_cast<float>(b % 200);
    s.SetInputs(in);
    s.Render(buffer.data(), 512);
  }
  EXPECT_EQ(gAllocations.load() - before, 0);
  EXPECT_GT(s.Pops(), 0) << "the run popped, so the pop paths ran";
}

}  // namespace
}  // namespace engine::enginesound
