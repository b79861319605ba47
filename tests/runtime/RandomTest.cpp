// The random-number generator: the published minimal-standard sequence,
// seeding through srnd, and self-seeding from the tick count.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/RuntimeRandom.h"
#include "standin/win32/Win32Control.h"

namespace {

// The seed is process-wide: each test starts from its own and leaves the
// previous one in place.
class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { mSaved = srnd(1); }
  void TearDown() override {
    srnd(mSaved);
    win32standin::SetTickSource(nullptr);
  }

 private:
  double mSaved = 0;
};

double RndOfSeed(int32_t seed) { return (seed & 0xFFFFF) / 1048576.0; }

TEST_F(RandomTest, TenThousandStepsFromSeedOneReachThePublishedState) {
  srnd(1);
  for (int i = 0; i < 10000; ++i) rnd();
  EXPECT_EQ(srnd(1), 1043618065.0);
}

TEST_F(RandomTest, FirstValuesAfterSeedingWithOne) {
  srnd(1);
  for (int32_t seed : {16807, 282475249, 1622650073, 984943658, 1144108930})
    EXPECT_EQ(rnd(), RndOfSeed(seed));
  srnd(1);
  EXPECT_EQ(rnd(), 0.016028404235839844);
  EXPECT_EQ(rnd(), 0.3893899917602539);
}

TEST_F(RandomTest, NextRandomGivesTheSeedItself) {
  srnd(1);
  EXPECT_EQ(NextRandom(), 16807);
  EXPECT_EQ(NextRandom(), 282475249);
}

TEST_F(RandomTest, SrndTruncatesAndGivesThePreviousSeed) {
  srnd(3.9);
  EXPECT_EQ(srnd(-3.9), 3.0);
  EXPECT_EQ(srnd(5e9), -3.0);
  EXPECT_EQ(srnd(std::numeric_limits<double>::quiet_NaN()), -2147483648.0);
  EXPECT_EQ(srnd(0), -2147483648.0);
}

TEST_F(RandomTest, NegativeAndExtremeSeedsStayInRange) {
  for (double seed : {-3.0, -2147483648.0, -1.0, 2147483646.0}) {
    srnd(seed);
    for (int i = 0; i < 1000; ++i) {
      const int32_t next = NextRandom();
      ASSERT_GE(next, 1) << seed;
      ASSERT_LE(next, 2147483647) << seed;
    }
  }
}

TEST_F(RandomTest, MultiplesOfTheModulusKeepTheLargestValue) {
  for (double seed : {2147483647.0, -2147483647.0}) {
    srnd(seed);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rnd(), 1048575 / 1048576.0) << seed;
  }
}

TEST_F(RandomTest, ValuesAreMultiplesOfTwoToTheMinus20InTheHalfOpenUnitInterval) {
  srnd(12345);
  for (int i = 0; i < 100000; ++i) {
    const double scaled = rnd() * 1048576.0;
    ASSERT_GE(scaled, 0.0);
    ASSERT_LE(scaled, 1048575.0);
    ASSERT_EQ(scaled, std::floor(scaled));
  }
  // 16807 x 613055726 mod (2^31 - 1) is 2^20, whose low 20 bits are 0.
  srnd(613055726);
  EXPECT_EQ(rnd(), 0.0);
}

DWORD TickZero() { return 0; }
DWORD TickWithTopBit() { return 0x80000005; }

TEST_F(RandomTest, UnseededGeneratorSeedsFromTheTickCountAndDiscardsSeven) {
  // A tick of 0 seeds with 1, and the top bit of the tick count is dropped.
  const struct {
    win32standin::TickSource tick;
    double sameAsSeed;
  } cases[] = {{&TickZero, 1}, {&TickWithTopBit, 5}};
  for (const auto& c : cases) {
    win32standin::SetTickSource(c.tick);
    srnd(0);
    const double first = rnd();
    srnd(c.sameAsSeed);
    for (int i = 0; i < 7; ++i) rnd();
    EXPECT_EQ(first, rnd()) << c.sameAsSeed;
  }
}

}  // namespace
