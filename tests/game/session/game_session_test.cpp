// Folder names from typed text, and which world ids may name a file.
#include <gtest/gtest.h>

#include "game/session/game_session.hpp"

using game::GameSession;

// The ends are trimmed, then each run of characters other than ASCII letters, digits, dashes and
// underscores becomes one underscore: the six characters before x in "../../x" give "_x". Typed
// dashes and underscores stay even when doubled. Text with nothing left after trimming gets the
// time in whole seconds.
TEST(GameSession, SafeNameTable) {
  constexpr double NOW = 1700000123.75;
  struct Case {
    const char* raw;
    const char* expected;
  };
  // One literal is split after \x01 because a hex escape takes in all hex digits that follow, and
  // b is one.
  const Case cases[] = {
      {"  My World!  ", "My_World_"},
      {"..", "_"},
      {"a..b", "a_b"},
      {"/", "_"},
      {"../../x", "_x"},
      {"/etc/passwd", "_etc_passwd"},
      {"", "World_1700000123"},
      {"   \t\n ", "World_1700000123"},
      {"a--b__c", "a--b__c"},
      {"\tá", "_"},
      {"Wörld", "W_rld"},
      {"日本", "_"},
      {"\xff\xfe bad", "_bad"},
      {"a\x01" "b", "a_b"},
      {"ok", "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(GameSession::safe_name(c.raw, NOW), c.expected);
  }
}

// world_name_fits judges the length after cleaning but before the cut: 202 raw characters that
// shrink to "a_b" fit, while 65 letters do not. Empty text fits because of its fallback name.
TEST(GameSession, WorldNamesAreCutAt64AndOnlyNamesThatFitAreUsable) {
  struct Case {
    std::string raw;
    std::string safe;
    bool fits;
  };
  const Case cases[] = {
      {std::string(64, 'a'), std::string(64, 'a'), true},
      {std::string(65, 'a'), std::string(64, 'a'), false},
      {std::string(300, 'a'), std::string(64, 'a'), false},
      // What counts is the folder name: trimmed ends and runs of other characters shrink it.
      {"  " + std::string(64, 'b') + "  ", std::string(64, 'b'), true},
      {"a" + std::string(200, ' ') + "b", "a_b", true},
      {"", "World_7", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw.size());
    EXPECT_EQ(GameSession::safe_name(c.raw, 7.0), c.safe);
    EXPECT_EQ(GameSession::world_name_fits(c.raw), c.fits);
  }
}

// Ids are refused, not repaired as names are, and share the limit of 64.
TEST(GameSession, WorldIdsMustBeShortPlainNames) {
  struct Case {
    std::string id;
    bool valid;
  };
  const Case cases[] = {
      {"0f3a9c2e-1b4d-4e5f-8a7b-6c5d4e3f2a1b", true},
      {"world_1", true},
      {std::string(64, 'a'), true},
      {std::string(65, 'a'), false},
      {"", false},
      {"..", false},
      {"../x", false},
      {"a/b", false},
      {"a b", false},
      {"é", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(GameSession::is_valid_world_id(c.id), c.valid);
  }
  GameSession s;
  EXPECT_TRUE(s.accept_world_id("abc"));
  // A refused id leaves the earlier one in place.
  EXPECT_FALSE(s.accept_world_id("../../x"));
  EXPECT_EQ(s.current_world_id, "abc");
}

TEST(GameSession, StartsWithTheHandOverDefaults) {
  GameSession s;
  EXPECT_EQ(s.current_world_name, "");
  EXPECT_EQ(s.current_world_id, "");
  EXPECT_FALSE(s.new_world);
  EXPECT_EQ(s.world_seed, 0);
  EXPECT_EQ(s.appearance_seed, 0);
  EXPECT_EQ(s.character, "DOVVIN");
  EXPECT_TRUE(s.music);
}
