// The console's grammar, password check, token readers, player tokens and masking.
#include "game/hosting/dev_command.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace game::hosting;

constexpr const char* PW = "s3cret";

// A line with fewer than two pieces gets the general usage text, even when its one piece is the
// right password. The password is compared with its case, while an unknown command word is echoed
// in lower case, so "FLY" is reported as "fly".
TEST(DevCommandParse, ErrorsCarryTheExactHintTexts) {
  struct Case {
    const char* line;
    const char* error;
  };
  // For teleport, a wrong number of arguments brings the hint with both forms, while the right
  // number with an unreadable coordinate ("x" or "1.5") brings only the coordinate form. Hints
  // spell out the long command name even when the short one was typed: infjump is answered with
  // infinitejumping.
  const Case cases[] = {
      {"/", "Usage: /<password> <command> ..."},
      {"/s3cret", "Usage: /<password> <command> ..."},
      {"/S3CRET give me 1 1", "Invalid developer password."},
      {"/wrong cpos me", "Invalid developer password."},
      {"/s3cret fly me", "Unknown command: fly"},
      {"/s3cret FLY me", "Unknown command: fly"},
      {"/s3cret give me 1", "Usage: /<pw> give <player_id|me> <item_id> <count>"},
      {"/s3cret give me 79 1", "Unknown item: 79"},
      {"/s3cret give me -3 1", "Unknown item: -3"},
      {"/s3cret give me 0 1", "Unknown item: 0"},
      {"/s3cret give me stone 1", "Unknown item: stone"},
      {"/s3cret teleport 2 10 x", "Usage: /<pw> teleport <player_id> <x> <y>"},
      {"/s3cret teleport 2 1.5 3", "Usage: /<pw> teleport <player_id> <x> <y>"},
      {"/s3cret teleport 2 10",
       "Usage: /<pw> teleport <player_id> <x> <y>  OR  /<pw> teleport <player_id> at <player_id>"},
      {"/s3cret teleport 2 10 20 30",
       "Usage: /<pw> teleport <player_id> <x> <y>  OR  /<pw> teleport <player_id> at <player_id>"},
      {"/s3cret infjump me", "Usage: /<pw> infinitejumping <player_id> <bool>"},
      {"/s3cret maxfall me 1 2", "Usage: /<pw> maxfall <player_id> <blocks>"},
      {"/s3cret cameramag me", "Usage: /<pw> camerazoom <player_id> <zoom>"},
      {"/s3cret build 1 2 2 10",
       "Usage: /<pw> build <item_id> <w> <h> <x> <y>  OR  /<pw> build <item_id> <w> <h> at <player_id>"},
      {"/s3cret build 1 2 2 10 20 30",
       "Usage: /<pw> build <item_id> <w> <h> <x> <y>  OR  /<pw> build <item_id> <w> <h> at <player_id>"},
      {"/s3cret cpos", "Usage: /<pw> cpos <player_id|me>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const DevParse p = parse_dev_command(c.line, PW);
    EXPECT_FALSE(p.command);
    EXPECT_EQ(p.error, c.error);
  }
}

TEST(DevCommandParse, CommandsReadTheirArgumentsAsTyped) {
  auto parse = [](const char* line) {
    DevParse p = parse_dev_command(line, PW);
    EXPECT_TRUE(p.command) << line << ": " << p.error;
    // EXPECT_TRUE does not stop the test, so a refused line yields a default command here instead
    // of reading an empty optional.
    return p.command.value_or(DevCommand{});
  };
  // Several spaces count as one; the leading "/" is optional; the word is read in any case.
  DevCommand c = parse("s3cret   GIVE  me 7 0");
  EXPECT_EQ(c.op, DevOp::Give);
  EXPECT_EQ(c.player, "me");
  EXPECT_EQ(c.item, 7);
  // A count of 0 is raised to 1; the next check shows the upper end, where 1000 becomes 999.
  EXPECT_EQ(c.count, 1);
  EXPECT_EQ(parse("/s3cret give me 1 1000").count, 999);
  // Item ids go through the lenient reader, which stops at the dot, so "2.9" is item 2. Teleport
  // coordinates are stricter and refuse "1.5".
  EXPECT_EQ(parse("/s3cret give me 2.9 5x").item, 2);

  c = parse("/s3cret teleport p2 -10 +20");
  EXPECT_EQ(c.op, DevOp::TeleportCoords);
  EXPECT_EQ(c.player, "p2");
  EXPECT_EQ(c.x, -10);
  EXPECT_EQ(c.y, 20);
  c = parse("/s3cret teleport 2 AT #3");
  EXPECT_EQ(c.op, DevOp::TeleportToPlayer);
  // The parser keeps player tokens as typed; turning "#3" into a peer is left to
  // resolve_target_pid.
  EXPECT_EQ(c.other, "#3");

  c = parse("/s3cret infjump me maybe");
  EXPECT_EQ(c.op, DevOp::InfiniteJump);
  // Values of infjump, maxfall and cameramag stay text at this stage, so "maybe" and "abc" parse
  // without an error.
  EXPECT_EQ(c.value, "maybe");
  EXPECT_EQ(parse("/s3cret maxfall 1 abc").op, DevOp::MaxFall);
  EXPECT_EQ(parse("/s3cret cameramag 1 abc").value, "abc");

  // Lenient integers: "build 3 2 2 10 x" is a 2 x 2 square from (10, 0).
  c = parse("/s3cret build 3 2 2 10 x");
  EXPECT_EQ(c.op, DevOp::BuildCoords);
  EXPECT_EQ(c.item, 3);
  EXPECT_EQ(c.w, 2);
  EXPECT_EQ(c.h, 2);
  EXPECT_EQ(c.x, 10);
  EXPECT_EQ(c.y, 0);
  c = parse("/s3cret build 3 4 1 At me");
  EXPECT_EQ(c.op, DevOp::BuildAt);
  EXPECT_EQ(c.player, "me");
  EXPECT_EQ(parse("/s3cret cpos #2").player, "#2");
}

TEST(DevCommandParse, WithoutAConfiguredPasswordEveryLineIsRefused) {
  // The first line types an empty password, which equals the empty configured one and must still
  // be refused.
  for (const char* line : {"/ give me 1 1", "/s3cret cpos me", "/x cpos me", "  cpos me"}) {
    SCOPED_TRACE(line);
    const DevParse p = parse_dev_command(line, "");
    EXPECT_FALSE(p.command);
    EXPECT_EQ(p.error, std::string(split_pieces(line).size() < 2 ? "Usage: /<password> <command> ..."
                                                                  : "Invalid developer password."));
  }
  EXPECT_FALSE(dev_password_matches("", ""));
  EXPECT_FALSE(dev_password_matches("a", ""));
  EXPECT_TRUE(dev_password_matches("s3cret", "s3cret"));
  // The whole password has to agree: neither a prefix of it nor a longer text that starts with it
  // matches.
  EXPECT_FALSE(dev_password_matches("s3cre", "s3cret"));
  EXPECT_FALSE(dev_password_matches("s3crett", "s3cret"));
}

TEST(DevCommandParse, TheBuildRectangleIsCappedAt4096Cells) {
  EXPECT_TRUE(parse_dev_command("/s3cret build 1 64 64 0 0", PW).command);
  EXPECT_TRUE(parse_dev_command("/s3cret build 1 4096 1 0 0", PW).command);
  EXPECT_TRUE(parse_dev_command("/s3cret build 1 0 100000 0 0", PW).command);  // builds nothing
  // 65 x 64 is 4160 cells, just over the cap. The huge sizes guard against overflow: in 32 bits
  // 65536 x 65536 wraps to 0 and would pass as an empty rectangle.
  for (const char* line : {"/s3cret build 1 65 64 0 0", "/s3cret build 1 100000 100000 at me",
                           "/s3cret build 1 99999999999 99999999999 0 0", "/s3cret build 1 4097 1 0 0"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(parse_dev_command(line, PW).command);
  }
  EXPECT_EQ(build_cells(64, 64), 4096);
  EXPECT_EQ(build_cells(-5, 3), 0);
  EXPECT_FALSE(build_cells(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()));
}

TEST(DevCommandTokens, ReadersFollowTheirRules) {
  // The first element is written as std::pair because the plain braced ones take their type from
  // it. Surrounding spaces and case are ignored, and a word that is not recognised reads as false,
  // not as an error.
  for (auto [t, want] : {std::pair{"yes", true}, {"Y", true}, {" ON ", true}, {"1", true}, {"TRUE", true},
                         {"no", false}, {"maybe", false}, {"0", false}, {"", false}}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(parse_bool_token(t), want);
  }
  // "1.5" is not cut to 1 but counts as unreadable and gives 0. The twenty-digit number does not
  // fit 64 bits, yet it still ends at the upper bound.
  for (auto [s, want] : {std::pair{"abc", 0}, {"1000", 999}, {"-5", 0}, {"12", 12}, {"1.5", 0},
                         {"99999999999999999999", 999}}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(parse_int_clamped(s, 0, 999), want);
  }
  // Unreadable text, "nan" and "inf" fall back to 1.0, whereas real numbers are clamped: 7 becomes
  // 5.0 and -1 becomes 0.1. Infinity is therefore not taken as "very large".
  for (auto [s, want] : {std::pair{"abc", 1.0}, {"2.5", 2.5}, {"7", 5.0}, {"0.01", 0.1}, {"nan", 1.0},
                         {"inf", 1.0}, {"+3", 3.0}, {"-1", 0.1}, {"", 1.0}}) {
    SCOPED_TRACE(s);
    EXPECT_DOUBLE_EQ(parse_float_clamped(s, 0.1, 5.0), want);
  }
  // The pair type is spelled out since a deduced int could not hold the last value. Characters
  // that are not digits are skipped and a dot ends the number, so "a1b2" is 12 and ".5" is 0; too
  // many digits stop at the largest int64_t.
  for (auto [s, want] : {std::pair<const char*, int64_t>{"12.9", 12}, {"-3", -3}, {"x", 0}, {"a1b2", 12},
                         {"-", 0}, {".5", 0}, {"99999999999999999999999", std::numeric_limits<int64_t>::max()}}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(lenient_int(s), want);
  }
  EXPECT_EQ(whole_number("-12"), -12);
  EXPECT_EQ(whole_number("+7"), 7);
  // Unlike lenient_int, whole_number accepts one optional sign followed by digits and nothing
  // else, not even a leading space.
  for (const char* bad : {"", "+", "-", "1x", "1.0", "+-1", " 1"}) EXPECT_FALSE(whole_number(bad)) << bad;
}

TEST(DevCommandTokens, PlayerTokensNamePeerIdsThenPlayerNumbers) {
  const std::vector<eng::PeerId> players{1, 1234, 5678, 2};
  // Peer 2 exists and is numbered 4: "2" is that peer, never number 2.
  const std::map<eng::PeerId, int> numbers{{1, 1}, {2, 4}, {1234, 2}, {5678, 3}};
  struct Case {
    const char* token;
    // Empty when the token names nobody.
    std::optional<eng::PeerId> want;
  };
  // The sender is 5678, hence "me". "3" matches no peer id, so it falls back to player number 3,
  // which is 5678 again. A prefix does not force a player number: "p1234" still finds peer 1234.
  // Only one prefix is taken off, so "##2" finds nobody.
  const Case cases[] = {
      {"me", 5678}, {"ME", 5678}, {"1", 1},        {"#1", 1},           {"p3", 5678},        {"P3", 5678},
      {"#3", 5678}, {"3", 5678},  {"2", 2},        {"#4", 2},           {"1234", 1234},      {"p1234", 1234},
      {"#", {}},    {"p", {}},    {"p9", {}},      {"abc", {}},         {"##2", {}},         {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(resolve_target_pid(c.token, 5678, players, numbers), c.want);
  }
  // Without a peer 2, "#2", "p2" and "2" all name player number 2.
  const std::vector<eng::PeerId> three{1, 1234, 5678};
  const std::map<eng::PeerId, int> three_numbers{{1, 1}, {1234, 2}, {5678, 3}};
  for (const char* t : {"#2", "p2", "2"}) EXPECT_EQ(resolve_target_pid(t, 1, three, three_numbers), 1234) << t;
}

TEST(DevCommandMask, OnlyThePasswordIsMaskedAndLengthsAgree) {
  // Masking needs a "/" with the password directly behind it; otherwise the line comes back
  // unchanged. The last row's password is three bytes but two characters, so it gets two marks.
  for (auto [raw, shown] : {std::pair{"/pw give me", "/\xE2\x80\xA2\xE2\x80\xA2 give me"},
                            {"/abc", "/\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"},
                            {"/", "/"},
                            {"pw give", "pw give"},
                            {"/ give", "/ give"},
                            {"/\xC3\xA9x y", "/\xE2\x80\xA2\xE2\x80\xA2 y"}}) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(masked_from_raw(raw), shown);
    // Equal lengths in characters let a caret or selection position in the masked text be used on
    // the raw line as it is.
    EXPECT_EQ(utf8_length(masked_from_raw(raw)), utf8_length(raw));
  }
}

}  // namespace
