// Blinking a crossing's greens allocates nothing per frame. Its own
// executable, because it replaces the global operator new and delete to
// count every allocation of the process.
#include "TrafficFixture.h"
#include "tests/support/CountingAllocator.h"

namespace rovan_test {
namespace {

class TrafficAllocTest : public TrafficTest {};

TEST_F(TrafficAllocTest, BlinkingGreensDoNotAllocate) {
  CarHead& a = Car("A");
  CarHead& b = Car("B");
  Rovan::ViewPeopleSemaphore& people = People("People");
  Timing t;
  t.yellow = 0.5f;
  t.green = 0.5f;
  t.flickRate = 0.25f;
  t.flicks = 40;  // a 20 s blink
  Controller<Crossing<Rovan::OneWaySemaphoreSystem>>(t, {&a, &b}, {&people});
  Place();
  a.OnCarGreenChanged.Add([](bool) {});
  for (int i = 0; i < static_cast<int>(3.0f / cDt); ++i) Frame();  // into the blink, past its first ticks
  ASSERT_EQ(Show(a).substr(0, 2), "--") << "green phase";
  ASSERT_GT(gAllocations.load(), 0);  // the counting operator new is the one in use
  const long before = gAllocations.load();
  int changes = 0;
  std::string last = Show(a);
  for (int i = 0; i < static_cast<int>(10.0f / cDt); ++i) {
    Frame();
    if (Show(a) != last) ++changes;
    last = Show(a);
  }
  EXPECT_EQ(gAllocations.load() - before, 0);
  EXPECT_GE(changes, 30) << "it was blinking";
}

}  // namespace
}  // namespace rovan_test
