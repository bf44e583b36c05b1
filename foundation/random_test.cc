#include "foundation/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "foundation/date_time.h"
#include "foundation/values.h"

namespace {

// The table is filled with the first 250 congruential values from the seed; only their top bit
// (and the staircase words 3, 10, ...) change afterwards.
TEST(VYNRandomTest, SeedOneFillsTheTableWithTheCongruentialSequence) {
  VYNRandom random(VYNString("20260101000000"));
  random.Seed(1);
  EXPECT_EQ(0u, random.Position());
  EXPECT_EQ(16807u, random.Word(0) & 0x7FFFFFFFu);
  EXPECT_EQ(282475249u, random.Word(1) & 0x7FFFFFFFu);
  EXPECT_EQ(1622650073u, random.Word(2) & 0x7FFFFFFFu);
  // Word 3 is the first staircase word: its top bit is forced on, the rest kept.
  EXPECT_EQ(984943658u | 0x80000000u, random.Word(3));
  // The seed drew 500 values; the minimal standard generator's 10000th value from 1 is a
  // published check of the multiplier, the modulus and Schrage's reduction.
  uint32_t value = 0;
  for (int i = 500; i < 10000; ++i) value = random.NextCongruential();
  EXPECT_EQ(1043618065u, value);
}

// Word 7j + 3 keeps bits below 31 - j, has bit 31 - j set and the j bits above it cleared.
TEST(VYNRandomTest, StaircaseWordsAreLinearlyIndependent) {
  VYNRandom random(VYNString("20260101000000"));
  for (uint32_t seed : {1u, 12345u, 0x7FFFFFFEu}) {
    random.Seed(seed);
    for (uint32_t j = 0; j < 32; ++j) {
      uint32_t word = random.Word(7 * j + 3);
      uint32_t lead = 0x80000000u >> j;
      EXPECT_EQ(lead, word & (lead | ~(0xFFFFFFFFu >> j))) << "seed " << seed << " j " << j;
    }
  }
}

TEST(VYNRandomTest, PartnersAndWrap) {
  static const struct {
    uint32_t position;
    uint32_t partner;
  } kCases[] = {{0, 103}, {146, 249}, {147, 0}, {249, 102}};
  for (const auto& c : kCases) {
    EXPECT_EQ(c.partner, VYNRandom::Partner(c.position)) << "position " << c.position;
  }

  // Each value is word p xor its partner as they stand at that moment, so after the first 147
  // draws the partners are words that were already changed. Over two and a half turns.
  VYNRandom random(VYNString("20260101000000"));
  random.Seed(42);
  for (uint32_t i = 0; i < 625; ++i) {
    uint32_t p = random.Position();
    ASSERT_EQ(i % 250, p);
    uint32_t want = random.Word(p) ^ random.Word(VYNRandom::Partner(p));
    ASSERT_EQ(want, random.Next()) << "draw " << i;
    ASSERT_EQ(want, random.Word(p)) << "draw " << i;
  }
}

// Generators made in the same second start from the same seed: the hash of the stamp text.
TEST(VYNRandomTest, SameStampTextGivesSameSequence) {
  VYNRandom a(VYNString("20020307170509"));
  VYNRandom b(VYNString("20020307170509"));
  VYNRandom c(VYNString("20020307170510"));
  VYNRandom d(VYNString("19990101000000"));
  d.Seed(VYNIdentifier("20020307170509", true).Hash());
  bool differs_from_c = false;
  for (int i = 0; i < 1000; ++i) {
    uint32_t value = a.Next();
    ASSERT_EQ(value, b.Next()) << "draw " << i;
    ASSERT_EQ(value, d.Next()) << "draw " << i;
    differs_from_c |= value != c.Next();
  }
  EXPECT_TRUE(differs_from_c);
}

// Construction seeds from the clock's stamp text: two generators made while the clock shows the
// same second agree.
TEST(VYNRandomTest, ConstructionSeedsFromTheClock) {
  VYNNowSource before = VYNSetNowSource([] { return VYNDateTime(3, 7, 2002, 17, 5, 9); });
  VYNString stamp = VYNRandom::CurrentStampText();
  VYNRandom a;
  VYNRandom b;
  VYNSetNowSource(before);
  EXPECT_STREQ("20020307170509", stamp.CString());
  VYNRandom want(VYNString("20020307170509"));
  for (int i = 0; i < 300; ++i) {
    uint32_t value = want.Next();
    ASSERT_EQ(value, a.Next()) << "draw " << i;
    ASSERT_EQ(value, b.Next()) << "draw " << i;
  }
}

// Threads drawing from one shared generator at once get exactly the values of the one sequence,
// none lost or repeated.
TEST(VYNSharedRandomTest, ConcurrentDrawsShareOneSequence) {
  const VYNString stamp("20260312170509");
  VYNSharedRandom shared(stamp);
  constexpr int kThreads = 4;
  constexpr int kDraws = 5000;
  std::vector<std::vector<uint32_t>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&shared, &drawn, t] {
      for (int i = 0; i < kDraws; ++i) {
        uint32_t pair[2];
        shared.Fill(pair, 2);
        drawn[t].push_back(pair[0]);
        drawn[t].push_back(pair[1]);
        drawn[t].push_back(shared.Next());
      }
    });
  }
  for (auto& thread : threads) thread.join();

  std::vector<uint32_t> all;
  for (const auto& values : drawn) all.insert(all.end(), values.begin(), values.end());
  VYNRandom reference(stamp);
  std::vector<uint32_t> want;
  for (size_t i = 0; i < all.size(); ++i) want.push_back(reference.Next());
  std::sort(all.begin(), all.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(want, all);
}

TEST(VYNSharedRandomTest, ProcessWideGeneratorsAreDistinctObjects) {
  EXPECT_NE(&VYNCipherRandom(), &VYNQuizKeyRandom());
  EXPECT_NE(&VYNQuizKeyRandom(), &VYNQuizQuestionRandom());
  EXPECT_EQ(&VYNCipherRandom(), &VYNCipherRandom());
  EXPECT_LT(VYNQuizQuestionRandom().Below(7), 7u);
}

}  // namespace
