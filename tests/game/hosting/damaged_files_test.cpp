// Damaged chunk and player files of a world that loads: what a damaged file holds is refused with a warning
// naming the file and the field, never reaches another file's records, and is kept aside before anything
// writes over it. A player whose file cannot be read is told so, and starts afresh only once a copy is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/record.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/hosting/world_hud.hpp"
#include "game/session/player_save.hpp"
#include "game/session/world_save.hpp"

namespace {

namespace fs = std::filesystem;
using namespace hosting_test;
using eng::Vec2;
using eng::Vec2i;

constexpr const char* META = R"({"world_seed":5,"appearance_seed":6,"world_id":"w-1"})";
// The good edits every world below holds, in the file the save writes them to.
constexpr Vec2i EDITED{3, 40}, REMOVED{4, 40};
// The intruding entries for this cell in the rows below carry [9,9] instead, so comparing with
// this pair shows whether another file's entry replaced the good one.
constexpr Vec2i EDIT_AC{2, 0};
// Chunks are 64 cells wide, so cells 3 and 4 belong to chunk 0 and are at home in c_0.json. The
// rows that damage other files write this text unchanged; the rest extend it through good_c0_with.
constexpr const char* GOOD_C0 =
    R"({"bugs":[],"cakes_collected":[],"containers":{},"overrides":{"[3,40]":{"ac":[2,0],"alt":0}},"pickups":[],"removed":[[4,40]]})";
// The same with one entry more in one of its tables: appended to a list, or under a cell key.
std::string good_c0_with(const std::string& table, const std::string& entry, const std::string& cell_key = "") {
  // GOOD_C0 and entry must both be valid JSON, because the parse results are dereferenced without
  // a check. Damage that does not parse is written as raw text in the rows instead.
  eng::Record c = *eng::rec::parse(GOOD_C0);
  // "pickups" and "bugs" are lists and take an appended entry; "overrides" and "containers" are
  // objects and need a key such as "[5,40]". Leaving out the key for one of those would be a push
  // onto an object.
  if (cell_key.empty()) c[table].push_back(*eng::rec::parse(entry));
  else c[table][cell_key] = *eng::rec::parse(entry);
  return eng::rec::dump_compact(c);
}

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete before the world loads it.
  std::ofstream(p) << text;
}

// Gives the bytes as they are on disk, so a kept copy can be compared exactly. A file that cannot
// be opened reads as an empty string.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// True only if a single warning holds every part. Parts spread over several lines do not count,
// which ties the file name, the field and the reason together; lines of other levels are skipped.
bool logged(Instance& i, const std::vector<std::string>& parts) {
  for (const auto& l : i.ctx->log().lines()) {
    if (l.level != eng::LogLevel::Warning) continue;
    bool all = true;
    for (const auto& p : parts) all = all && l.text.find(p) != std::string::npos;
    if (all) return true;
  }
  return false;
}

// The lobby's hand-over for the saved world "W", then the host's world screen.
void open_saved_world(Harness& h, Instance& host) {
  set_session(host, "W", false);
  game::open_world_screen(*host.ctx);
  h.frames(3);
}

// Searches the records the next save would take, not the nodes in the world. Positions must be
// equal exactly, so an item that had moved at all would not be found.
bool has_pickup_at(game::World& w, Vec2 pos) {
  auto records = w.hosting.records_for_save().server_pickups;
  return std::any_of(records.begin(), records.end(), [&](const auto& p) { return p.pos == pos; });
}
bool has_bug_at(game::World& w, Vec2 pos) {
  auto records = w.hosting.records_for_save().bugs;
  return std::any_of(records.begin(), records.end(), [&](const auto& b) { return b.pos == pos; });
}

// One row of the chunk file table: what lies on disk before the load, and what the load must make
// of it. The description also becomes the test's name through row_name, so two rows must not
// reduce to the same name.
struct ChunkDamage {
  const char* what;
  std::vector<std::pair<const char*, std::string>> files;  // in the world's "chunks" folder
  std::vector<std::string> warning;                        // parts of one warning
  // A null pointer means that none of the row's files may get a copy. Otherwise this one must have
  // a copy and the others must not.
  const char* copied;                                      // the damaged file kept aside, or none
  // Runs while the loaded world is still open, after the checks common to all rows.
  std::function<void(game::World&)> check;
};

// GoogleTest finds this by argument-dependent lookup and prints the description of a failing row
// instead of its raw bytes.
void PrintTo(const ChunkDamage& d, std::ostream* os) { *os << d.what; }

// A chunk is 64 * 74 = 4736 px wide, so x = -20 and x = -10 lie in chunk -1 and x = 5000 lies in
// chunk 1. None of them belongs in c_0.json.
const Vec2 ITEM_BESIDE{-20, 2900}, ITEM_ELSEWHERE{-10, 2900}, BUG_ELSEWHERE{5000, 2900};

// Each row leaves the good edits of chunk 0 readable in c_0.json, because the shared test body
// expects them whatever the damage is.
std::vector<ChunkDamage> chunk_damages() {
  return {
      {"another file holds a cell of chunk 0",
       {{"c_0.json", GOOD_C0}, {"c_-10.json", R"({"overrides":{"[3,40]":{"ac":[9,9],"alt":0}},"removed":[[5,40]]})"}},
       {"c_-10.json", "\"overrides\"", "filed under another chunk file"},
       "c_-10.json",
       [](game::World& w) { EXPECT_FALSE(w.terrain.state().removed_cells.contains(Vec2i{5, 40})); }},
      {"a tile that cannot be read",
       {{"c_0.json", good_c0_with("overrides", R"({"ac":"stone","alt":0})", "[5,40]")}},
       {"c_0.json", "\"overrides\"", "tiles that cannot be read"},
       "c_0.json",
       [](game::World& w) { EXPECT_FALSE(w.terrain.state().cell_overrides.contains(Vec2i{5, 40})); }},
      {"a tile without its atlas pair",
       {{"c_0.json", good_c0_with("overrides", R"({"alt":0})", "[5,40]")}},
       {"c_0.json", "\"overrides\"", "tiles that cannot be read"},
       "c_0.json",
       [](game::World& w) { EXPECT_FALSE(w.terrain.state().cell_overrides.contains(Vec2i{5, 40})); }},
      {"fields of the wrong type",
       {{"c_0.json", GOOD_C0}, {"c_1.json", R"({"removed":{"[70,40]":1},"overrides":[[70,41]],"pickups":3})"}},
       {"c_1.json", "\"removed\"", "not an array"},
       "c_1.json",
       [](game::World&) {}},
      {"a dropped item filed under another file",
       {{"c_0.json", good_c0_with("pickups", R"({"item_id":3,"pos":[-10,2900],"ac":[-1,-1],"alt":0,"meta":{}})")},
        {"c_-1.json", R"({"pickups":[{"item_id":3,"pos":[-20,2900],"ac":[-1,-1],"alt":0,"meta":{}}]})"}},
       {"c_0.json", "\"pickups\"", "filed under another chunk file"},
       "c_0.json",
       [](game::World& w) {
         EXPECT_FALSE(has_pickup_at(w, ITEM_ELSEWHERE));
         // Both items belong to chunk -1 and differ only in the file that holds them, so this
         // shows that the refusal depends on the file and does not spread to the rest of the
         // chunk.
         EXPECT_TRUE(has_pickup_at(w, ITEM_BESIDE)) << "the item in its own file loads";
       }},
      {"a bug filed under another file",
       {{"c_0.json", good_c0_with("bugs", R"({"pos":[5000,2900],"is_cave":false})")}},
       {"c_0.json", "\"bugs\"", "filed under another chunk file"},
       "c_0.json",
       [](game::World& w) { EXPECT_FALSE(has_bug_at(w, BUG_ELSEWHERE)); }},
      {"a box filed under another file",
       {{"c_0.json", good_c0_with("containers", R"({"slots":[]})", "[-70,40]")}},
       {"c_0.json", "\"containers\"", "filed under another chunk file"},
       "c_0.json",
       [](game::World& w) {
         // Box records are keyed "-70,40", without the brackets of the file's "[-70,40]".
         // Searching for the bracketed form would find nothing even if the box had loaded.
         const auto& boxes = w.hosting.st().records.server_boxes;
         EXPECT_TRUE(std::none_of(boxes.begin(), boxes.end(), [](const auto& b) { return b.first == "-70,40"; }));
       }},
      {"a file that does not parse",
       {{"c_0.json", GOOD_C0}, {"c_1.json", R"({"removed":[[70,40])"}},
       {"c_1.json", "does not parse"},
       "c_1.json",
       [](game::World&) {}},
      {"a second name for chunk 0",
       {{"c_0.json", GOOD_C0}, {"c_-0.json", R"({"overrides":{"[3,40]":{"ac":[9,9],"alt":0}}})"}},
       {"ignoring", "c_-0.json"},
       nullptr,
       [](game::World&) {}},
      {"a file of a name the save never writes",
       {{"c_0.json", GOOD_C0}, {"c_one.json", R"({"overrides":{"[3,40]":{"ac":[9,9],"alt":0}}})"}},
       {"ignoring", "c_one.json"},
       nullptr,
       [](game::World&) {}},
  };
}

// A test name from a row's description: its words joined in camel case.
std::string row_name(const char* what) {
  // GoogleTest takes only letters, digits and underscores in a parameter's name, so anything else
  // is dropped and starts a new word: "a second name for chunk 0" becomes "ASecondNameForChunk0".
  std::string out;
  bool upper = true;
  for (const char* p = what; *p; ++p) {
    const char c = *p;
    // The cast matters because the character functions are undefined for negative values, which a
    // plain char can hold.
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      upper = true;
      continue;
    }
    out.push_back(upper ? char(std::toupper(static_cast<unsigned char>(c))) : c);
    upper = false;
  }
  return out;
}

class DamagedChunkFile : public ::testing::TestWithParam<ChunkDamage> {};

INSTANTIATE_TEST_SUITE_P(DamagedFiles, DamagedChunkFile, ::testing::ValuesIn(chunk_damages()),
                         [](const auto& info) { return row_name(info.param.what); });

TEST_P(DamagedChunkFile, GivesOnlyWhatTheSaveFilesUnderItsNumberAndIsKeptAside) {
  const ChunkDamage& d = GetParam();
  Harness h(opts());
  Instance& host = h.add_host("host");
  const fs::path world_dir = host.ctx->files().root() / "worlds" / "W";
  write(world_dir / "world.json", META);
  for (const auto& [name, text] : d.files) write(world_dir / "chunks" / name, text);
  // Damage in a chunk file must not count as a reason to refuse the whole world.
  ASSERT_FALSE(game::WorldSave::unreadable_reason(*host.ctx, "W"));

  open_saved_world(h, host);
  game::World* w = world(host);
  ASSERT_TRUE(w);
  const auto& t = w->terrain.state();
  // This has to stop the test on failure, since at() on the next line throws for a missing cell.
  ASSERT_TRUE(t.cell_overrides.contains(EDITED)) << log_of(host);
  EXPECT_EQ(t.cell_overrides.at(EDITED), EDIT_AC) << "another file's damage never replaces a good edit";
  EXPECT_TRUE(t.removed_cells.contains(REMOVED));
  // The row's check needs the live world, so it comes before the return to the lobby.
  d.check(*w);
  EXPECT_TRUE(logged(host, d.warning)) << log_of(host);

  // The copy is made at the load, and outlives the saves that rewrite the damaged file.
  game::leave_to_lobby(*host.ctx);
  h.frames(2);
  for (const auto& [name, text] : d.files) {
    const fs::path copy = world_dir / "chunks" / (std::string(name) + ".damaged-1");
    // Compared as strings, because two equal literals need not share an address.
    if (d.copied && std::string(name) == d.copied) {
      ASSERT_TRUE(fs::exists(copy)) << log_of(host);
      // The copy must equal the text written before the load, not what a later save made of the
      // file.
      EXPECT_EQ(read(copy), text);
      EXPECT_TRUE(logged(host, {"kept a copy of", name}));
    } else {
      EXPECT_FALSE(fs::exists(copy)) << name;
    }
  }
}

TEST(DamagedFiles, ADamagedChunkFileIsCopiedOnceHoweverOftenTheWorldLoads) {
  Harness h(opts());
  // The outer list and the object are never closed, so the whole file fails to parse.
  const char* DAMAGED = R"({"removed":[[70,40])";
  fs::path world_dir;
  for (int load = 0; load < 2; ++load) {
    Instance& host = h.add_host("host");
    world_dir = host.ctx->files().root() / "worlds" / "W";
    // Only the first round writes the files; the second loads what the first load and its save
    // left on disk.
    if (load == 0) {
      write(world_dir / "world.json", META);
      write(world_dir / "chunks/c_0.json", GOOD_C0);
      write(world_dir / "chunks/c_1.json", DAMAGED);
    }
    open_saved_world(h, host);
    game::leave_to_lobby(*host.ctx);
    h.frames(2);
  }
  EXPECT_EQ(read(world_dir / "chunks/c_1.json.damaged-1"), DAMAGED);
  // Copies are numbered, so a second one would show up under the next number.
  EXPECT_FALSE(fs::exists(world_dir / "chunks/c_1.json.damaged-2"));
}

// One way to spoil a player file. The damage is a function rather than a text because one row puts
// a folder where the file should be.
struct PlayerDamage {
  const char* what;
  std::function<void(const fs::path& file)> make;
  bool copyable;  // a file whose bytes can be read, and so kept
};

void PrintTo(const PlayerDamage& d, std::ostream* os) { *os << d.what; }

const char* const UNPARSABLE_PLAYER = R"({"hotbar":[{"id":3,"count":5})";

std::vector<PlayerDamage> player_damages() {
  // The returned function keeps its own copy of the text, since it is called long after the
  // argument is gone.
  auto text = [](std::string t) { return [t](const fs::path& f) { write(f, t); }; };
  return {
      {"the file does not parse", text(UNPARSABLE_PLAYER), true},
      {"the file is not an object", text("[1,2]"), true},
      {"its hotbar is not a list", text(R"({"hotbar":{"0":{"id":3,"count":5}},"inventory":[]})"), true},
      {"its inventory is not a list", text(R"({"hotbar":[],"inventory":"full"})"), true},
      {"the file is a folder", [](const fs::path& f) { fs::create_directories(f); }, false},
  };
}

class DamagedPlayerFile : public ::testing::TestWithParam<PlayerDamage> {};

INSTANTIATE_TEST_SUITE_P(DamagedFiles, DamagedPlayerFile, ::testing::ValuesIn(player_damages()),
                         [](const auto& info) { return row_name(info.param.what); });

TEST_P(DamagedPlayerFile, IsKeptBesideItsNameAndThePlayerIsToldBeforeStartingAfresh) {
  const PlayerDamage& d = GetParam();
  Harness h(opts());
  Instance& host = h.add_host("host");
  const fs::path root = host.ctx->files().root();
  write(root / "worlds/W/world.json", META);
  write(root / "worlds/W/chunks/c_0.json", GOOD_C0);
  // The file is named after the world_id in META, which is also what the session is checked
  // against below.
  const fs::path file = root / game::PlayerSave::DIR / "w-1.json";
  const fs::path copy = root / game::PlayerSave::DIR / "w-1.json.unreadable-1";
  d.make(file);
  // Taken before the load, as play later writes a fresh file under the same name. A folder has no
  // bytes to read and is checked by its kind instead.
  const std::string damaged = fs::is_regular_file(file) ? read(file) : "";

  open_saved_world(h, host);
  ASSERT_TRUE(world(host));
  EXPECT_EQ(host.ctx->singleton<game::GameSession>().current_world_id, "w-1");
  EXPECT_TRUE(logged(host, {"could not read", "player_saves/w-1.json"})) << log_of(host);
  auto* notice = dynamic_cast<game::SaveNotice*>(host.screen()->find("HUD/SaveNotice"));
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->visible);
  // The wording depends on whether a copy could be made: one notice says the file was kept, the
  // other is for a file left where it stands.
  EXPECT_EQ(notice->text(), d.copyable ? game::PlayerSave::KEPT_NOTICE : game::PlayerSave::HELD_NOTICE);

  // Play goes on and saves; the copy (or, without one, the file itself) is still what the file held.
  h.clock().advance(game::hosting::AUTOSAVE_SEC + 1);
  // The clock has just passed the autosave interval, so these frames run with a save due; leaving
  // afterwards gives a second chance to overwrite the file.
  h.frames(3);
  game::leave_to_lobby(*host.ctx);
  h.frames(2);
  if (d.copyable) {
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(read(copy), damaged);
    auto fresh = eng::rec::parse(read(file));
    ASSERT_TRUE(fresh && fresh->is_object()) << "the player starts afresh";
    EXPECT_TRUE((*fresh)["hotbar"].is_array());
  } else {
    // Still a folder after play and leaving: what could not be copied was not replaced.
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_FALSE(fs::exists(copy));
  }
  EXPECT_FALSE(fs::exists(root / game::PlayerSave::DIR / "w-1.json.unreadable-2"));
}

TEST(DamagedFiles, AJoinersUnreadablePlayerFileIsKeptAndTheJoinerIsTold) {
  Harness h(opts());
  Instance& host = host_world(h, "Alpha", true);
  // A joiner's player file lives under its own root but carries the host's world id, so the id is
  // read from the host before the joiner connects.
  const std::string id = host.ctx->singleton<game::GameSession>().current_world_id;
  ASSERT_FALSE(id.empty());
  Instance& joiner = h.add_instance("joiner");
  const fs::path file = joiner.ctx->files().root() / game::PlayerSave::DIR / (id + ".json");
  // Must be on disk before the join, which is when the joiner looks for its file.
  write(file, UNPARSABLE_PLAYER);
  game::join_world(*joiner.ctx, "127.0.0.1", h.host_port());
  ASSERT_TRUE(h.run_until([&] { return has_players(joiner, 2); }, 300)) << log_of(joiner);
  h.frames(2);
  EXPECT_EQ(read(file.string() + ".unreadable-1"), UNPARSABLE_PLAYER);
  auto* notice = dynamic_cast<game::SaveNotice*>(joiner.screen()->find("HUD/SaveNotice"));
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->visible);
  EXPECT_EQ(notice->text(), game::PlayerSave::KEPT_NOTICE);
}

}  // namespace
