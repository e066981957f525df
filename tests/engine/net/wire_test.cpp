// The wire format: the pre-scan's limits, decoding without exceptions, envelope shapes and argument codecs.
#include <gtest/gtest.h>

#include <limits>

#include "engine/net/net_types.hpp"
#include "engine/net/rpc_codec.hpp"
#include "engine/net/wire.hpp"

namespace {

using eng::wire::Json;
using eng::wire::ScanResult;

// The depth counts the empty innermost array, so nested_arrays(3) is 0x91 0x91 0x90. It must be at
// least 1, because back() on an empty vector is undefined.
std::vector<uint8_t> nested_arrays(int depth) {
  std::vector<uint8_t> b(size_t(depth), 0x91);  // arrays of one element
  b.back() = 0x90;                              // the innermost is empty
  return b;
}

struct ScanRow {
  const char* name;
  std::vector<uint8_t> bytes;
  ScanResult expect;
};

TEST(Wire, PrescanLimitsNestingTo32Levels) {
  std::vector<uint8_t> maps32;
  // Each round adds a map of one entry whose key is "k" and whose value is whatever follows. After
  // 31 rounds the empty map 0x80 closes the chain as level 32.
  for (int i = 0; i < 31; ++i) maps32.insert(maps32.end(), {0x81, 0xa1, 'k'});
  maps32.push_back(0x80);
  std::vector<uint8_t> maps33 = maps32;
  // One more wrapper in front pushes every existing level down by one, which makes 33 levels out
  // of otherwise identical bytes.
  maps33.insert(maps33.begin(), {0x81, 0xa1, 'k'});
  // Depths 32 and 33 pin the limit from both sides for arrays and for maps. The row of 100000
  // demands that extreme nesting comes back as an ordinary result too.
  const ScanRow rows[] = {
      {"32 nested arrays", nested_arrays(32), ScanResult::Ok},
      {"33 nested arrays", nested_arrays(33), ScanResult::TooDeep},
      {"100000 nested arrays", nested_arrays(100000), ScanResult::TooDeep},
      {"32 nested maps", maps32, ScanResult::Ok},
      {"33 nested maps", maps33, ScanResult::TooDeep},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(eng::wire::prescan(r.bytes.data(), r.bytes.size()), r.expect);
  }
}

// Every row but the last two must be refused with its own reason. The first rows declare more than
// they carry: 0xdd takes a four-byte count, so that row promises 4294967295 elements with a single
// byte left, and 0xcb needs eight bytes but has two.
TEST(Wire, PrescanRejectsLiesAboutLengthAndForeignTypes) {
  // The binary and extension rows are complete MessagePack values, refused for their type and not
  // for their length. In the text rows 0xc3 lacks its continuation byte, 0xed 0xa0 0x80 would be
  // U+D800, and 0xc0 0xaf spells "/" in two bytes instead of one. The key row uses the string form
  // with a separate length byte, so keys must be checked like values.
  const ScanRow rows[] = {
      {"empty", {}, ScanResult::Truncated},
      {"array count beyond the bytes", {0xdd, 0xff, 0xff, 0xff, 0xff, 0x01}, ScanResult::Truncated},
      {"map count beyond the bytes", {0xdf, 0x7f, 0xff, 0xff, 0xff}, ScanResult::Truncated},
      {"string longer than the bytes", {0xdb, 0xff, 0xff, 0xff, 0xff, 'a'}, ScanResult::Truncated},
      {"cut float", {0xcb, 0x00, 0x00}, ScanResult::Truncated},
      {"binary", {0xc4, 0x01, 0x00}, ScanResult::BadType},
      {"extension", {0xd4, 0x01, 0x00}, ScanResult::BadType},
      {"never-used byte", {0xc1}, ScanResult::BadType},
      {"trailing bytes", {0x90, 0x90}, ScanResult::Trailing},
      {"invalid UTF-8 in a string", {0xa2, 0xc3, 0x28}, ScanResult::BadText},
      {"an encoded surrogate", {0xa3, 0xed, 0xa0, 0x80}, ScanResult::BadText},
      {"an overlong slash", {0xa2, 0xc0, 0xaf}, ScanResult::BadText},
      {"invalid UTF-8 in a map key", {0x81, 0xd9, 0x01, 0xff, 0xc0}, ScanResult::BadText},
      {"valid multi-byte text", {0xa4, 0xf0, 0x9f, 0x8e, 0xae}, ScanResult::Ok},
      {"a complete message", eng::wire::encode(eng::wire::make_rpc("A", "cli_x", Json::array({1, "s", 2.5}))),
       ScanResult::Ok},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(eng::wire::prescan(r.bytes.data(), r.bytes.size()), r.expect);
  }
}

TEST(Wire, DecodeChecksSizeBeforeAnythingElse) {
  auto msg = eng::wire::encode(eng::wire::make_rpc("A", "srv_x", Json::array({std::string(100, 'x')})));
  // The limit is inclusive: a message of exactly the permitted size decodes, and one byte less of
  // allowance makes it Oversize.
  EXPECT_EQ(eng::wire::decode(msg, msg.size()).error, eng::wire::DecodeError::None);
  EXPECT_EQ(eng::wire::decode(msg, msg.size() - 1).error, eng::wire::DecodeError::Oversize);
  // These 33 bytes are well within the limit of 1000, so the depth is what gets reported.
  EXPECT_EQ(eng::wire::decode(nested_arrays(33), 1000).error, eng::wire::DecodeError::TooDeep);
  // Non-string map keys pass the scan but not the parser.
  EXPECT_EQ(eng::wire::decode({0x81, 0x01, 0x02}, 100).error, eng::wire::DecodeError::Malformed);
}

TEST(Wire, EnvelopeShapes) {
  struct Row {
    const char* name;
    const char* json;
    bool ok;
  };
  // The first element selects the kind: 0 system, 1 rpc, 3 replication, 4 replication ids. Kind 2
  // is refused. A replication entry is exactly a pair of key and value array, where the key is a
  // path or a non-negative id. Kind 4 carries pairs of id and path, then the ids to forget.
  const Row rows[] = {
      {"rpc", R"([1, "World", "cli_set_cell", [[12, -40], 0, [1, 1]]])", true},
      {"replication", R"([3, 7, [["Bugs/Bug_1", [[1.5, 2.0], true]], [12, [[0, 0]]]]])", true},
      {"empty replication", R"([3, 1, []])", true},
      {"replication ids", R"([4, [[12, "Bugs/Bug_1"]], [3, 4]])", true},
      {"single state of the old form", R"([2, "Bugs/Bug_1", 7, [[1.5, 2.0], true]])", false},
      {"hello", R"([0, "hello", 1, "vorble"])", true},
      {"welcome", R"([0, "welcome", 12345, 1])", true},
      {"bye", R"([0, "bye", "version"])", true},
      {"rpc without args", R"([1, "World", "cli_x"])", false},
      {"rpc with a numeric op", R"([1, "World", 5, []])", false},
      {"replication with negative seq", R"([3, -1, []])", false},
      {"replication with a negative key", R"([3, 1, [[-2, []]]])", false},
      {"replication with values not an array", R"([3, 1, [["A", 5]]])", false},
      {"replication entry of three", R"([3, 1, [["A", [], 1]]])", false},
      {"replication ids with a numeric path", R"([4, [[1, 2]], []])", false},
      {"replication ids forgetting a text", R"([4, [], ["A"]])", false},
      {"hello without build", R"([0, "hello", 1])", false},
      {"unknown system message", R"([0, "shout", 1])", false},
      {"kind as text", R"(["1", "A", "cli_x", []])", false},
      {"object", R"({"kind": 1})", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // All the texts are valid JSON, so a missing result comes from the shape of the envelope and
    // not from parsing the text.
    EXPECT_EQ(eng::wire::parse_envelope(Json::parse(r.json)).has_value(), r.ok);
  }
}

// The packet assembled from encoded states is the bytes the encoder makes of the same array, for every size of
// head: few and many entries, short and long paths, small and large numbers.
TEST(Wire, AReplicationPacketIsTheEncodingOfItsArray) {
  const Json values = Json::parse(R"([[100.25, -7.5], "run", 3, false])");
  // The states are encoded once and handed to the batch as finished bytes, while the reference
  // array below holds the same states as Json.
  const std::vector<uint8_t> encoded = eng::wire::encode(values);
  // MessagePack writes an array head in one byte up to 15 elements, three bytes up to 65535 and
  // five beyond that, so 3, 20 and 70000 reach all three widths.
  for (size_t count : {size_t(0), size_t(3), size_t(20), size_t(70000)}) {
    eng::wire::ReplicationBatch batch;
    Json entries = Json::array();
    for (size_t i = 0; i < count; ++i) {
      if (i % 3 == 0) {
        // Here i is a multiple of 3, so paths run from 6 to 303 characters and pass through the
        // different widths of a string head.
        const std::string path = "World/" + std::string(i % 300, 'p');
        batch.add(path, encoded);
        entries.push_back(Json::array({path, values}));
      } else {
        // Odd i give small squares and even i large numbers: 1 gives 1, 2 gives 280000, and 250
        // gives 4375000000, which no longer fits 32 bits.
        const uint64_t id = uint64_t(i) * uint64_t(i) * (i % 2 ? 1u : 70000u);
        batch.add(id, encoded);
        entries.push_back(Json::array({id, values}));
      }
    }
    // The same batch is finished three times, so finish must leave its entries intact for the next
    // sequence number.
    for (uint64_t seq : {uint64_t(1), uint64_t(300), uint64_t(1) << 40}) {
      Json whole = Json::array({3, seq});
      // The entries go in as one nested third element. They must not be spliced into the outer
      // array.
      whole.push_back(entries);
      EXPECT_EQ(batch.finish(seq), eng::wire::encode(whole)) << count << " entries, seq " << seq;
    }
  }
}

TEST(Wire, ArgumentCodecsAcceptIntegralRealsAndIntegersForRealsOnly) {
  using eng::ArgCodec;
  EXPECT_EQ(ArgCodec<int>::decode(Json(3.0)), 3);
  EXPECT_FALSE(ArgCodec<int>::decode(Json(3.5)));
  // The range of int is checked at its edges: 2^31 is one too many, while -2^31 on the next line
  // is still the lowest valid value.
  EXPECT_FALSE(ArgCodec<int>::decode(Json(int64_t(1) << 31)));
  EXPECT_EQ(ArgCodec<int>::decode(Json(-(int64_t(1) << 31))), std::numeric_limits<int>::min());
  EXPECT_FALSE(ArgCodec<int>::decode(Json(true)));
  // 1e300 is a whole number, so the test for a fraction alone would let it through. The range has
  // to be checked before converting, since an out-of-range cast from double to int is undefined.
  EXPECT_FALSE(ArgCodec<int>::decode(Json(1e300)));
  // The largest int64_t is about 9.22e18, so this value lies just above it.
  EXPECT_FALSE(ArgCodec<int64_t>::decode(Json(9.3e18)));
  EXPECT_EQ(ArgCodec<double>::decode(Json(4)), 4.0);
  EXPECT_FALSE(ArgCodec<double>::decode(Json("4")));
  EXPECT_FALSE(ArgCodec<bool>::decode(Json(1)));
  EXPECT_FALSE(ArgCodec<std::string>::decode(Json(1)));
  // Elements follow the rules of their own codec, so 2.0 becomes 2 here. A wrong element count or
  // one bad element refuses the whole value, as the next lines show.
  EXPECT_EQ(ArgCodec<eng::Vec2i>::decode(Json::parse("[1, 2.0]")), (eng::Vec2i{1, 2}));
  EXPECT_FALSE(ArgCodec<eng::Vec2i>::decode(Json::parse("[1, 2, 3]")));
  EXPECT_FALSE(ArgCodec<eng::Vec2>::decode(Json::parse("[1, \"y\"]")));
  EXPECT_EQ(ArgCodec<std::vector<int>>::decode(Json::parse("[1, 2]")), (std::vector<int>{1, 2}));
  EXPECT_FALSE(ArgCodec<std::vector<int>>::decode(Json::parse("[1, \"2\"]")));
  // A real survives the trip through the bytes unchanged, whether it fits a float32 or not.
  for (double d : {0.1, 1.0, 1e-300, 123456.789, -0.0}) {
    auto back = eng::wire::decode(eng::wire::encode(Json::array({d})), 64);
    // Stops the test when decoding fails, because the next line dereferences the value.
    ASSERT_TRUE(back.value);
    EXPECT_EQ((*back.value)[0].get<double>(), d);
  }
}

}  // namespace
