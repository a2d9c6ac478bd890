/*
 * Checks the engine's random draws: the limits of the integer and float ranges, the lengths of the
 * vector draws, and that one seed gives one stream down to the bit. The generator's state is
 * shared, so the fixture saves it, seeds with a fixed value and restores it after the test. The
 * statistical checks therefore see the same draws on each run.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Random.h"

using namespace engine;

namespace {

/// Draws from a fixed seed and puts the shared stream back afterwards.
class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the seeding, or TearDown would restore the test's stream instead of the
    // earlier one.
    mSaved = Random::GetState();
    Random::SetSeed(1234);
  }
  void TearDown() override { Random::SetState(mSaved); }

 private:
  Random::State mSaved{};
};

}  // namespace

TEST_F(RandomTest, IntegerRangeExcludesHiAndDegenerateRangesGiveLo) {
  EXPECT_EQ(Random::Range(0, 0), 0);
  EXPECT_EQ(Random::Range(5, 3), 5);
  EXPECT_EQ(Random::Range(-2, -2), -2);
  int counts[3] = {};
  for (int i = 0; i < 30000; ++i) {
    const int r = Random::Range(0, 2);
    ASSERT_TRUE(r == 0 || r == 1) << r;
    ++counts[r];
    ASSERT_EQ(Random::Range(0, 1), 0);
  }
  EXPECT_NEAR(counts[0], 15000, 600);  // ~5 sigma
  std::vector<int> hist(6, 0);
  for (int i = 0; i < 60000; ++i) {
    const int r = Random::Range(-3, 3);
    ASSERT_TRUE(r >= -3 && r < 3) << r;
    // Shifts -3..2 onto the slots 0..5.
    ++hist[r + 3];
  }
  // 60000 draws over six values average 10000 each with a standard deviation of about 91, so 500
  // allows more than five of them.
  for (int h : hist) EXPECT_NEAR(h, 10000, 500);
  for (int i = 0; i < 1000; ++i) {  // full int span: no overflow
    // The width of this span, 4294967295, does not fit in an int.
    const int r = Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    ASSERT_LT(r, std::numeric_limits<int>::max());
  }
}

TEST_F(RandomTest, FloatDrawsStayInTheirClosedRanges) {
  double sum = 0;
  for (int i = 0; i < 20000; ++i) {
    const float v = Random::Value();
    ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
    sum += v;
    const float r = Random::Range(-2.0f, 3.0f);
    ASSERT_TRUE(r >= -2.0f && r <= 3.0f) << r;
    const float back = Random::Range(3.0f, -2.0f);  // reversed arguments
    ASSERT_TRUE(back >= -2.0f && back <= 3.0f) << back;
    const Vector3 in = Random::InsideUnitSphere();
    ASSERT_LE(math::SqrMagnitude(in), 1.0f);
    const Vector3 on = Random::OnUnitSphere();
    ASSERT_NEAR(math::Magnitude(on), 1.0f, 1e-6f);
    ASSERT_LE(math::SqrMagnitude(Random::InsideUnitCircle()), 1.0f);
  }
  // The mean of 20000 uniform draws has a standard deviation of about 0.002, so 0.01 is nearly
  // five of them.
  EXPECT_NEAR(sum / 20000, 0.5, 0.01);
  EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
}

TEST_F(RandomTest, SameSeedSameStreamOnEveryPlatform) {
  Random::SetSeed(42);
  EXPECT_EQ(Random::Seed(), 42u);
  std::vector<float> first;
  for (int i = 0; i < 100; ++i) first.push_back(Random::Value() + float(Random::Range(0, 10)));
  Random::SetSeed(42);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(first[i], Random::Value() + float(Random::Range(0, 10))) << i;
  Random::SetSeed(43);
  EXPECT_NE(first[0], Random::Value() + float(Random::Range(0, 10)));

  // Pinned outputs: a change here means recorded runs and --seed replays no longer reproduce,
  // and on arm64 it means the stream differs from amd64.
  Random::SetSeed(42);
  // A braced list is evaluated from left to right, which fixes the order of the three draws; as
  // function arguments their order would be unspecified.
  const uint32_t raw[] = {Random::NextUInt(), Random::NextUInt(), Random::NextUInt()};
  const float value = Random::Value();
  const int index = Random::Range(0, 1000);
  const Vector3 dir = Random::OnUnitSphere();
  // Reference values of xoshiro128** seeded through SplitMix64; float results compared bit for bit.
  EXPECT_EQ(raw[0], 1776835114u);
  EXPECT_EQ(raw[1], 4165204688u);
  EXPECT_EQ(raw[2], 17111135u);
  EXPECT_EQ(std::bit_cast<uint32_t>(value), 0x3f0a1f1fu);  // 9051934 / (2^24 - 1)
  EXPECT_EQ(index, 650);
  EXPECT_EQ(std::bit_cast<uint32_t>(dir.x), 0x3ee88285u);
  EXPECT_EQ(std::bit_cast<uint32_t>(dir.y), 0x3f6263cdu);
  EXPECT_EQ(std::bit_cast<uint32_t>(dir.z), 0x3dddc3bau);
}
