// Known answers of the string hash and the seeded generator: worlds are built from them, so any
// change to these values changes every world and must fail here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <string>

#include "engine/core/context.hpp"
#include "engine/core/hash.hpp"
#include "engine/core/rng.hpp"

namespace {

TEST(StableHash, MatchesFrozenValues) {
  struct Row {
    const char* text;
    uint32_t hash;
  };
  const Row rows[] = {
      {"", 2166136261u},               // the FNV-1a offset basis
      {"a", 3826002220u},              // the published FNV-1a 32 value 0xe40c292c
      {"bugs:-3:12345", 185012961u},   // a negative index keeps its minus sign...
      {"bugs:3:12345", 1948802156u},   // ...and so hashes another text
      {"ore_choice:0", 494146573u},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(eng::stable_hash(r.text), r.hash);
  }
}

TEST(StableHash, HashesUtf8BytesNotCharacters) {
  // "é" is two bytes in UTF-8; hashing must see both.
  EXPECT_NE(eng::stable_hash("\xC3\xA9"), eng::stable_hash("\xC3"));
  EXPECT_EQ(eng::stable_hash(std::string_view("a\0b", 3)), eng::stable_hash(std::string("a\0b", 3)));
  EXPECT_NE(eng::stable_hash(std::string_view("a\0b", 3)), eng::stable_hash("ab"));
}

TEST(Rng, FirstValuesOfSeedOneAreFrozen) {
  eng::Rng r(1);
  const std::array<uint32_t, 6> expected{2919710556u, 60701350u, 4120798428u, 2496251806u, 3936300877u, 2546867797u};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.next_u32(), expected[i]);
  }
  eng::Rng f(1);
  EXPECT_DOUBLE_EQ(f.randf(), 0.67979808173716516);
  EXPECT_DOUBLE_EQ(f.randf(), 0.95944788919426904);
  eng::Rng i(42);
  const std::array<int64_t, 6> ints{5, -4, -4, 5, 1, -5};
  for (int64_t want : ints) EXPECT_EQ(i.randi_range(-5, 5), want);
}

TEST(Rng, ReseedingRestartsTheSequence) {
  eng::Rng a(77);
  uint32_t first = a.next_u32();
  a.next_u32();
  a.seed(77);
  EXPECT_EQ(a.next_u32(), first);
  eng::Rng b(78);
  EXPECT_NE(b.next_u32(), first);
}

TEST(Rng, RandfStaysInUnitInterval) {
  eng::Rng r(5);
  double lo = 1, hi = 0;
  for (int i = 0; i < 100000; ++i) {
    double v = r.randf();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, 0.001);
  EXPECT_GT(hi, 0.999);
}

TEST(Rng, RandiRangeReachesBothEndsAndNeverLeaves) {
  struct Row {
    int64_t a, b;
  };
  const Row rows[] = {{0, 1}, {-3, 3}, {5, 5}, {10, 0}, {-1, -4}, {INT64_MIN, INT64_MAX}, {0, (int64_t(1) << 40)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.a) + ".." + std::to_string(row.b));
    eng::Rng r(9);
    int64_t lo = std::min(row.a, row.b), hi = std::max(row.a, row.b);
    bool saw_lo = false, saw_hi = false;
    for (int i = 0; i < 20000; ++i) {
      int64_t v = r.randi_range(row.a, row.b);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      saw_lo |= v == lo;
      saw_hi |= v == hi;
    }
    if (uint64_t(hi) - uint64_t(lo) < 100) {
      EXPECT_TRUE(saw_lo);
      EXPECT_TRUE(saw_hi);
    }
  }
}

TEST(Rng, SwappedRangeDrawsLikeTheOrderedOne) {
  eng::Rng a(3), b(3);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.randi_range(7, -2), b.randi_range(-2, 7));
}

TEST(Rng, SmallRangeIsUnbiased) {
  // Three buckets over 300k draws: each near 100k. A modulo or truncation bug on a range that
  // does not divide 2^32 shows up as a lopsided count only for large ranges, so also check a
  // range of 3 * 2^30, where a plain modulo would favour the first third twice over.
  eng::Rng r(11);
  std::array<int, 3> counts{};
  for (int i = 0; i < 300000; ++i) ++counts[size_t(r.randi_range(0, 2))];
  for (int c : counts) EXPECT_NEAR(c, 100000, 1500);

  std::array<int, 3> thirds{};
  const int64_t third = int64_t(1) << 30;
  for (int i = 0; i < 300000; ++i) ++thirds[size_t(r.randi_range(0, 3 * third - 1) / third)];
  for (int c : thirds) EXPECT_NEAR(c, 100000, 1500);
}

TEST(Rng, RandfRangeSpansTheRange) {
  eng::Rng r(4);
  for (int i = 0; i < 1000; ++i) {
    double v = r.randf_range(-2.5, 4.0);
    ASSERT_GE(v, -2.5);
    ASSERT_LT(v, 4.0);
  }
  EXPECT_DOUBLE_EQ(r.randf_range(3.0, 3.0), 3.0);
}

TEST(Rng, ShuffleIsAPermutationFixedBySeed) {
  std::vector<int> v(20);
  std::iota(v.begin(), v.end(), 0);
  auto a = v, b = v;
  eng::Rng ra(8), rb(8);
  ra.shuffle(a);
  rb.shuffle(b);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, v);
  auto sorted = a;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, v);
  std::vector<int> empty, one{1};
  ra.shuffle(empty);
  ra.shuffle(one);
  EXPECT_EQ(one, std::vector<int>{1});
}

TEST(Rng, ShuffleOfThreeIsUniform) {
  eng::Rng r(21);
  std::map<std::vector<int>, int> seen;
  for (int i = 0; i < 60000; ++i) {
    std::vector<int> v{0, 1, 2};
    r.shuffle(v);
    ++seen[v];
  }
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& [perm, count] : seen) EXPECT_NEAR(count, 10000, 500);
}

TEST(Rng, ContextGeneratorFollowsEntropySeed) {
  eng::ContextOptions o;
  o.entropy_seed = 1234;
  eng::Context a(o), b(o);
  EXPECT_EQ(a.rng().next_u32(), b.rng().next_u32());

  eng::Rng x(1), y(1);
  x.randomize(a);
  y.randomize(b);
  EXPECT_EQ(x.next_u32(), y.next_u32());
  eng::Rng z(1);
  z.next_u32();
  EXPECT_NE(x.next_u32(), z.next_u32());  // randomize re-seeded away from seed 1
}

}  // namespace
