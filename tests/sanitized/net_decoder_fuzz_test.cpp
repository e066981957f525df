// Random and mutated bytes fed to the message decoder from a seeded table of cases; built with the address
// and undefined-behaviour sanitizers so that any out-of-bounds read or overflow fails the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/net/net_types.hpp"
#include "engine/net/rpc_codec.hpp"
#include "engine/net/wire.hpp"

namespace {

using eng::wire::Json;

// Test-local generator: the case table is the same on every run.
struct SplitMix {
  // The whole state of the generator. It advances by a fixed odd step on each call, so any seed
  // works, zero included.
  uint64_t s;
  uint64_t next() {
    uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. For n = 0 it returns 0 instead of dividing by zero, but that is no valid
  // index, so callers still have to check for an empty buffer.
  size_t below(size_t n) { return n ? size_t(next() % n) : 0; }
};

constexpr uint8_t INTERESTING[] = {0x00, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1, 0xc4, 0xca, 0xcb,
                                   0xcc, 0xcf, 0xd0, 0xd3, 0xd9, 0xdb, 0xdc, 0xdd, 0xde, 0xdf, 0xe0, 0xff};

std::vector<std::vector<uint8_t>> corpus() {
  using eng::wire::encode;
  Json deep = Json::array();
  // The empty array plus 31 wraps makes 32 levels. The argument list and the message around it add
  // two more, so this seed starts out beyond the 32 levels that the decoder accepts.
  for (int i = 0; i < 31; ++i) deep = Json::array({deep});
  return {
      encode(eng::wire::make_hello(1, "vorble")),
      encode(eng::wire::make_welcome(123456789, 1)),
      encode(eng::wire::make_bye("full")),
      encode(eng::wire::make_rpc("World", "cli_set_cell", Json::parse("[[12,-40],0,[1,1]]"))),
      encode(eng::wire::make_rpc("Bugs/Bug_3", "srv_hit", Json::parse(R"([1.5, true, "x", null, {"a": [1, 2]}])"))),
      encode(eng::wire::make_rpc("World", "cli_give", Json::parse(R"([{"box": {"slots": [{"id": 3, "n": 64}]}}])"))),
      encode(Json::parse(R"([3, 42, [["Player_5", [[100.25, -7.5], "run", 3, 1.0, false]], [7, [[1, 2]]]]])")),
      encode(eng::wire::make_replication_ids(Json::parse(R"([[7, "Player_5"]])"), Json::parse("[3]"))),
      encode(Json::array({1, "A", "srv_x", Json::array({deep})})),
      encode(Json::array({1, "A", "srv_x", Json::array({int64_t(-1) << 62, uint64_t(1) << 63, 1e308, -1e-308})})),
  };
}

void mutate(std::vector<uint8_t>& b, SplitMix& rng) {
  // Values 0 to 5 have their own case and 6 falls to the default. Cases that touch an existing
  // byte check for an empty buffer first; insertions use size + 1 so that they can also append.
  switch (rng.below(7)) {
    case 0:
      if (!b.empty()) b[rng.below(b.size())] ^= uint8_t(1u << rng.below(8));
      break;
    case 1:
      if (!b.empty()) b[rng.below(b.size())] = INTERESTING[rng.below(sizeof INTERESTING)];
      break;
    case 2: b.insert(b.begin() + long(rng.below(b.size() + 1)), uint8_t(rng.next())); break;
    case 3:
      if (!b.empty()) b.erase(b.begin() + long(rng.below(b.size())));
      break;
    case 4: b.resize(rng.below(b.size() + 1)); break;
    case 5: {
      if (b.empty()) break;
      // The span stays inside the buffer: with 10 bytes and from = 7, len is 1 to 3.
      size_t from = rng.below(b.size()), len = rng.below(b.size() - from) + 1;
      // Copied out first, because inserting a vector's own range into itself is undefined.
      std::vector<uint8_t> span(b.begin() + long(from), b.begin() + long(from + len));
      b.insert(b.begin() + long(rng.below(b.size() + 1)), span.begin(), span.end());
      break;
    }
    default: {
      // A length field claiming far more than is there.
      size_t at = rng.below(b.size() + 1);
      uint8_t head = INTERESTING[rng.below(sizeof INTERESTING)];
      b.insert(b.begin() + long(at), {head, 0xff, 0xff, 0xff, 0xff});
      break;
    }
  }
}

// Everything the receiving side would do with the bytes before a handler runs.
int exercise(const std::vector<uint8_t>& bytes) {
  auto d = eng::wire::decode(bytes, eng::MAX_FROM_HOST_BYTES);
  // The result tells callers how far the bytes got: 0 for not decoded, 1 for a value that is no
  // envelope, 2 or more for an envelope.
  if (!d.value) return 0;
  // What decodes re-encodes to bytes that decode to the same value.
  auto again = eng::wire::decode(eng::wire::encode(*d.value), eng::MAX_FROM_HOST_BYTES);
  EXPECT_TRUE(again.value);
  // Comparing the text also lets a NaN match itself, which a comparison by value would not.
  if (again.value) EXPECT_EQ(again.value->dump(), d.value->dump());
  auto m = eng::wire::parse_envelope(*d.value);
  if (!m) return 1;
  int decoded = 0;
  for (const auto& arg : m->body) {
    // Each argument goes through every codec whatever its type. A refusal is a normal outcome
    // here; what matters is that none of them crashes.
    decoded += eng::ArgCodec<int>::decode(arg).has_value();
    decoded += eng::ArgCodec<int64_t>::decode(arg).has_value();
    decoded += eng::ArgCodec<double>::decode(arg).has_value();
    decoded += eng::ArgCodec<bool>::decode(arg).has_value();
    decoded += eng::ArgCodec<std::string>::decode(arg).has_value();
    decoded += eng::ArgCodec<eng::Vec2>::decode(arg).has_value();
    decoded += eng::ArgCodec<eng::Vec2i>::decode(arg).has_value();
    decoded += eng::ArgCodec<eng::Record>::decode(arg).has_value();
    decoded += eng::ArgCodec<std::vector<std::vector<int>>>::decode(arg).has_value();
  }
  return 2 + decoded;
}

TEST(DecoderFuzz, RandomBytesNeverCrashTheDecoder) {
  SplitMix rng{1};
  int parsed = 0;
  for (int c = 0; c < 50000; ++c) {
    std::vector<uint8_t> b(rng.below(80));
    // About a quarter of the bytes come from the table, the rest are uniform.
    for (auto& x : b) x = rng.below(4) == 0 ? INTERESTING[rng.below(sizeof INTERESTING)] : uint8_t(rng.next());
    parsed += exercise(b) > 0;
  }
  // Guards against a run in which every input is refused at once and nothing further is exercised.
  EXPECT_GT(parsed, 0);
}

TEST(DecoderFuzz, MutatedMessagesNeverCrashTheDecoder) {
  SplitMix rng{2};
  const auto seeds = corpus();
  int envelopes = 0;
  for (int c = 0; c < 100000; ++c) {
    auto b = seeds[rng.below(seeds.size())];
    // One to four mutations are applied to a fresh copy of a seed.
    for (size_t k = rng.below(4) + 1; k > 0; --k) mutate(b, rng);
    envelopes += exercise(b) >= 2;
  }
  // The mutations stay close enough to real messages that many still parse.
  EXPECT_GT(envelopes, 1000);
}

TEST(DecoderFuzz, DeepAndWideInputsAreRefusedWithoutRecursion) {
  for (int depth : {32, 33, 1000, 1000000}) {
    SCOPED_TRACE(depth);
    // Each byte opens an array of one element and the last is an empty array, so the number of
    // bytes equals the nesting depth: 32 is accepted and 33 refused.
    std::vector<uint8_t> b(size_t(depth), 0x91);
    b.back() = 0x90;
    auto d = eng::wire::decode(b, eng::MAX_FROM_HOST_BYTES);
    EXPECT_EQ(d.value.has_value(), depth <= 32);
  }
  // Maps as deep as arrays, and an array announcing four billion elements.
  std::vector<uint8_t> maps;
  // Each pair opens a map of one entry whose value is the next pair, 100000 levels in all, and the
  // last byte closes the chain with a nil.
  for (int i = 0; i < 100000; ++i) maps.insert(maps.end(), {0x81, 0xa0});
  maps.push_back(0xc0);
  EXPECT_EQ(eng::wire::decode(maps, eng::MAX_FROM_HOST_BYTES).error, eng::wire::DecodeError::TooDeep);
  // The five bytes are well within the limit of 64, so it is the announced count without any
  // elements that gets refused, not the size.
  EXPECT_FALSE(eng::wire::decode({0xdd, 0xff, 0xff, 0xff, 0xff}, 64).value);
}

}  // namespace
