// Walking, queueing at a kerb and crossing allocate nothing per frame. Its
// own executable, because it replaces the global operator new and delete to
// count every allocation of the process.
#include "CrowdFixture.h"
#include "tests/support/CountingAllocator.h"

namespace engine::crowd::test {
namespace {

class WalkerAllocTest : public CrowdTest {};

TEST_F(WalkerAllocTest, WalkingWaitingAndCrossingDoNotAllocate) {
  TestApproach& light = Approach("Approach");
  WalkPath& path = Path("Block", {{0, 0, 0}, {0, 0, 12}, {12, 0, 12}, {12, 0, 0}}, 2, true, {{1, 2, &light.Owner()}});
  std::vector<Walker*> walkers;
  for (int i = 0; i < 24; ++i) walkers.push_back(&Pedestrian("P" + std::to_string(i), path, i % 2, 2.0f * i));
  Run(2.0f);
  ASSERT_GT(gAllocations.load(), 0);  // the counting operator new is the one in use
  const long before = gAllocations.load();
  int waited = 0;
  for (int cycle = 0; cycle < 3; ++cycle) {
    light.people = !light.people;
    for (int i = 0; i < static_cast<int>(5.0f / cDt); ++i) {
      Frame();
      for (const Walker* w : walkers) waited += w->IsWaitingAtKerb();
    }
  }
  EXPECT_EQ(gAllocations.load() - before, 0);
  EXPECT_GT(waited, 0) << "some walkers waited at the kerb";
}

}  // namespace
}  // namespace engine::crowd::test
