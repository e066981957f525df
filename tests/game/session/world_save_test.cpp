// World files: exact chunk and metadata contents, filing rules, round trips, defaults, and crash safety.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/core/context.hpp"
#include "game/session/seeds.hpp"
#include "game/session/world_save.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;
using eng::Record;
using eng::Vec2;
using eng::Vec2i;
using game::WorldRecords;
using game::WorldSave;

namespace {

// Members are built in the order they are declared, so the temporary folder and the clock exist
// before the context that is given both, and the context is torn down before the folder it works
// in. Worlds never leak from one Fixture to another, which is why the loops over cases below build
// a new one on each pass.
struct Fixture {
  testsupport::TempDir dir;
  // The half second is deliberate input for the round trip: it comes back as created_at in
  // world.json, so a save that cut the time to whole seconds would be noticed.
  std::shared_ptr<eng::FakeClock> clock = std::make_shared<eng::FakeClock>(1700000000.5);
  eng::Context ctx{testsupport::headless_options(clock, dir.path())};
  Fixture() { ctx.log().set_echo(false); }

  // Chunk numbers may be negative and keep their sign in the name, so chunk -1 is c_-1.json.
  fs::path chunk_file(const std::string& world, int n) const {
    return dir.path() / "worlds" / world / "chunks" / ("c_" + std::to_string(n) + ".json");
  }
  // A file that cannot be opened reads as empty text rather than failing, so a comparison with
  // expected text also fails when the file is missing.
  std::string read(const fs::path& p) const {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Goes straight to the disk, past the context's file layer, so it can stand in for another
  // program or a damaged disk. The stream is a temporary, so the text is flushed and closed before
  // the next statement runs.
  void write(const fs::path& p, const std::string& text) const {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  // Directory order is unspecified, hence the sort. It is by text: '-' comes before the digits, so
  // c_-1.json precedes c_-2.json, which precedes c_0.json. The listing takes in every entry, so a
  // stray file fails an exact comparison, and it throws if the chunks folder does not exist.
  std::vector<std::string> chunk_files(const std::string& world) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path() / "worlds" / world / "chunks"))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Records what a load does to the world, and answers the alternative the tile layer would hold.
class RecordingLink final : public game::WorldSaveLink {
 public:
  // An override record holds only a cell and its tile, so the alternative written to a file comes
  // from this answer. Row 99 answers differently from the rest so that a save using one fixed
  // value, or a load ignoring the saved one, is caught.
  int tile_alternative_at(Vec2i cell) const override { return cell.y == 99 ? -1 : 3; }
  void broadcast_world_seeds(int64_t ws, int64_t as) override { seeds.push_back({ws, as}); }
  void set_cell_tile(Vec2i cell, Vec2i ac, int alt) override { tiles.push_back({cell, ac, alt}); }
  void erase_cell_tile(Vec2i cell) override { erased.push_back(cell); }
  void broadcast_bug_reconcile() override { ++reconciles; }
  struct Tile {
    Vec2i cell, ac;
    int alt;
  };
  // Calls are appended rather than overwritten, so a test can check how often something was
  // announced as well as with what values.
  std::vector<std::pair<int64_t, int64_t>> seeds;
  std::vector<Tile> tiles;
  std::vector<Vec2i> erased;
  int reconciles = 0;
};

// Spreads its records over five chunks. By cell / 64 cut toward zero: -64 and -70 go to -1, -63, 5
// and -10 to 0, 130 to 2. By floor of pixels / 4736: the pickups at -10 and 5000 go to -1 and 1,
// the bugs at -5000 and 20 to -2 and 0. The box follows its cell, -63, into chunk 0.
WorldRecords sample_world() {
  WorldRecords w;
  w.world_seed = 123456;
  w.appearance_seed = 654321;
  w.dn_epoch_server_sec = 12.5;
  w.sky_epoch_sec = 3.25;
  w.sky_wind = {9.5, -1.0};
  w.cell_overrides = {{{-64, 40}, {2, 3}}, {{-63, 41}, {1, 7}}, {{5, 99}, {4, 0}}};
  w.removed_cells = {{-10, 50}, {130, 12}};
  game::PickupRecord p;
  // The id does not reach the file: the exact text checked in the round trip has no field for it.
  p.id = 7;
  p.item_id = 35;
  p.pos = {-10.0, 2800.5};
  p.ac = {-1, -1};
  p.alt = 0;
  p.meta = Record{{"durability", 12}, {"tag", "x"}};
  w.server_pickups.push_back(p);
  // No id and no meta are set here, which covers a pickup that must load with an empty object as
  // its meta.
  game::PickupRecord q;
  q.item_id = 3;
  q.pos = {5000.0, 100.0};
  q.ac = {2, 0};
  q.alt = 1;
  w.server_pickups.push_back(q);
  w.bugs = {{1, Vec2{-5000.0, 10.0}, true}, {2, Vec2{20.0, 30.0}, false}};
  w.collected_cake_cells = {{-70, 45}};
  w.collected_cake_columns = {-70};
  // Boxes are keyed by "x,y" without brackets, unlike the "[x,y]" keys inside chunk files. Only
  // the content of "box" is written under the cell's key; "rev" is left out.
  w.server_boxes = {{"-63,41", Record{{"box", Record{{"box_v", 1}, {"cols", 8}}}, {"rev", 4}}}};
  return w;
}

}  // namespace

// Pins the chunk format byte for byte: all six sections are present even when empty, in
// alphabetical order and without spaces. The cell -70 / 64 is -1.09, which cut toward zero gives
// chunk -1.
TEST(WorldSave, SingleRemovedCellWritesExactChunkFile) {
  Fixture f;
  WorldRecords w;
  w.removed_cells = {{-70, 45}};
  WorldSave::save_world(f.ctx, "w", w, game::WorldSaveLink{});
  EXPECT_EQ(f.chunk_files("w"), std::vector<std::string>{"c_-1.json"});
  EXPECT_EQ(f.read(f.chunk_file("w", -1)),
            R"({"bugs":[],"cakes_collected":[],"containers":{},"overrides":{},"pickups":[],"removed":[[-70,45]]})");
}

// Two rules meet in one file name. A cell's x is divided by 64 and cut toward zero, so chunk 0
// spans cells -63 to 63, while pickups and bugs use the floor of pixels / 4736, so chunk 0 starts
// at pixel 0. Changing either rule would look for existing records in the wrong file.
TEST(WorldSave, FilesCellsTowardZeroAndItemsByFloorOfTheirChunk) {
  struct Case {
    const char* what;
    WorldRecords w;
    int expected_file;
  };
  auto removed_at = [](int x) {
    WorldRecords w;
    w.removed_cells = {{x, 1}};
    return w;
  };
  auto pickup_at = [](double x) {
    WorldRecords w;
    game::PickupRecord p;
    p.item_id = 1;
    p.pos = {x, 0};
    w.server_pickups.push_back(p);
    return w;
  };
  auto bug_at = [](double x) {
    WorldRecords w;
    w.bugs = {{1, Vec2{x, 0}, false}};
    return w;
  };
  // The values sit on both sides of each border: 4735 / 4736 is just under 1 and stays in 0, 4736
  // gives exactly 1, and -4737 / 4736 is just under -1, so its floor is -2. The cell -10 goes to
  // chunk 0 while the pickup at -10 pixels goes to -1.
  const Case cases[] = {
      {"cell -10", removed_at(-10), 0},          {"cell -63", removed_at(-63), 0},
      {"cell -64", removed_at(-64), -1},         {"cell 63", removed_at(63), 0},
      {"cell 64", removed_at(64), 1},            {"cell -128", removed_at(-128), -2},
      {"pickup x -10 px", pickup_at(-10.0), -1}, {"pickup x 4735 px", pickup_at(4735.0), 0},
      {"pickup x 4736 px", pickup_at(4736.0), 1}, {"bug x -4737 px", bug_at(-4737.0), -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    WorldSave::save_world(f.ctx, "w", c.w, game::WorldSaveLink{});
    // Comparing the whole listing also proves that no empty neighbouring chunk was written.
    EXPECT_EQ(f.chunk_files("w"), std::vector<std::string>{"c_" + std::to_string(c.expected_file) + ".json"});
  }
}

// Checks the files first and the loaded records second, so an error made the same way in saving
// and loading cannot cancel itself out.
TEST(WorldSave, RoundTripRestoresEveryRecord) {
  Fixture f;
  const WorldRecords saved = sample_world();
  RecordingLink save_link;
  WorldSave::save_world(f.ctx, "Round_Trip", saved, save_link);

  EXPECT_EQ(f.chunk_files("Round_Trip"),
            (std::vector<std::string>{"c_-1.json", "c_-2.json", "c_0.json", "c_1.json", "c_2.json"}));
  // The override at (-64,40) carries alternative 3, which came from the link, and the pickup keeps
  // its own alt of 0 from its record.
  EXPECT_EQ(f.read(f.chunk_file("Round_Trip", -1)),
            R"({"bugs":[],"cakes_collected":[[-70,45]],"containers":{},"overrides":{"[-64,40]":{"ac":[2,3],"alt":3}},)"
            R"("pickups":[{"item_id":35,"pos":[-10.0,2800.5],"ac":[-1,-1],"alt":0,"meta":{"durability":12,"tag":"x"}}],)"
            R"("removed":[]})");
  EXPECT_EQ(f.read(f.chunk_file("Round_Trip", 0)),
            R"({"bugs":[{"pos":[20.0,30.0],"is_cave":false}],"cakes_collected":[],)"
            R"("containers":{"[-63,41]":{"box_v":1,"cols":8}},"overrides":{"[-63,41]":{"ac":[1,7],"alt":3},)"
            R"("[5,99]":{"ac":[4,0],"alt":-1}},"pickups":[],"removed":[[-10,50]]})");

  auto meta = eng::rec::parse(f.read(f.dir.path() / "worlds" / "Round_Trip" / "world.json"));
  ASSERT_TRUE(meta);
  std::vector<std::string> keys;
  // The order of the keys is part of what is compared, so they are gathered as they stand in the
  // file and not sorted.
  for (const auto& [k, v] : meta->items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"world_id", "version", "created_at", "world_seed", "appearance_seed",
                                            "dn_epoch_server_sec", "sky_epoch_sec", "sky_wind"}));
  EXPECT_EQ((*meta)["version"], 1);
  EXPECT_DOUBLE_EQ((*meta)["created_at"].get<double>(), 1700000000.5);
  EXPECT_EQ((*meta)["world_seed"], 123456);
  EXPECT_EQ((*meta)["sky_wind"], Record::array({9.5, -1.0}));
  EXPECT_TRUE(std::regex_match((*meta)["world_id"].get<std::string>(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));

  WorldRecords loaded;
  loaded.bugs = {{99, Vec2{1, 1}, false}};  // seeded before the load: dropped from the records
  RecordingLink link;
  ASSERT_TRUE(WorldSave::load_world(f.ctx, "Round_Trip", loaded, link));
  EXPECT_EQ(link.seeds, (std::vector<std::pair<int64_t, int64_t>>{{123456, 654321}}));
  EXPECT_EQ(link.reconciles, 1);
  EXPECT_EQ(loaded.world_seed, saved.world_seed);
  EXPECT_DOUBLE_EQ(loaded.dn_epoch_server_sec, 12.5);
  EXPECT_DOUBLE_EQ(loaded.sky_epoch_sec, 3.25);
  EXPECT_EQ(loaded.sky_wind, saved.sky_wind);

  // Takes its list by value, so the originals stay as they were. Sorting both sides keeps the
  // checks free of the order in which chunk files are read.
  auto sorted = [](auto v, auto less) {
    std::sort(v.begin(), v.end(), less);
    return v;
  };
  auto by_cell = [](const game::CellOverride& a, const game::CellOverride& b) { return a.cell < b.cell; };
  auto lo = sorted(loaded.cell_overrides, by_cell), so = sorted(saved.cell_overrides, by_cell);
  ASSERT_EQ(lo.size(), so.size());
  for (size_t i = 0; i < lo.size(); ++i) {
    EXPECT_EQ(lo[i].cell, so[i].cell);
    EXPECT_EQ(lo[i].ac, so[i].ac);
  }
  EXPECT_EQ(link.tiles.size(), 3u);
  // The link plays both parts: its answers were written by the save, and here they come back
  // through set_cell_tile.
  for (const auto& t : link.tiles) EXPECT_EQ(t.alt, t.cell.y == 99 ? -1 : 3) << "alternatives come back as saved";
  EXPECT_EQ(sorted(loaded.removed_cells, std::less<>{}), sorted(saved.removed_cells, std::less<>{}));
  // Each removed cell must reach both the records and the tile layer; one without the other would
  // leave the two disagreeing.
  EXPECT_EQ(sorted(link.erased, std::less<>{}), sorted(saved.removed_cells, std::less<>{}));
  EXPECT_EQ(loaded.collected_cake_cells, saved.collected_cake_cells);
  EXPECT_EQ(loaded.collected_cake_columns, saved.collected_cake_columns);

  ASSERT_EQ(loaded.server_pickups.size(), 2u);
  // By item_id the second saved pickup, 3, comes first and 35 last, so pk[1] is compared with
  // saved.server_pickups[0].
  auto pk = sorted(loaded.server_pickups, [](const auto& a, const auto& b) { return a.item_id < b.item_id; });
  EXPECT_EQ(pk[0].item_id, 3);
  EXPECT_EQ(pk[0].pos, (Vec2{5000.0, 100.0}));
  EXPECT_EQ(pk[0].ac, (Vec2i{2, 0}));
  EXPECT_EQ(pk[0].alt, 1);
  EXPECT_EQ(pk[0].meta, Record::object());
  EXPECT_EQ(pk[1].item_id, 35);
  EXPECT_EQ(pk[1].meta, saved.server_pickups[0].meta);

  ASSERT_EQ(loaded.bugs.size(), 2u);
  // Sorted by x because bug ids are not in the file and cannot be used to match them up.
  auto bg = sorted(loaded.bugs, [](const auto& a, const auto& b) { return a.pos->x < b.pos->x; });
  EXPECT_EQ(*bg[0].pos, (Vec2{-5000.0, 10.0}));
  EXPECT_TRUE(*bg[0].is_cave);
  EXPECT_FALSE(*bg[1].is_cave);

  ASSERT_EQ(loaded.server_boxes.size(), 1u);
  EXPECT_EQ(loaded.server_boxes[0].first, "-63,41");
  EXPECT_EQ(loaded.server_boxes[0].second, (Record{{"box", Record{{"box_v", 1}, {"cols", 8}}}})) << "no revision";
}

// A save must merge its own keys into the world.json it finds instead of writing a fresh one.
// Saving twice matters: the second save starts from the file the first one wrote, so a key dropped
// on either pass would show.
TEST(WorldSave, KeysOfOtherWritersSurviveAndWorldIdStays) {
  Fixture f;
  f.write(f.dir.path() / "worlds" / "w" / "world.json",
          R"({"world_id":"keep-me","dn_phase":0.25,"dn_cycle_sec":600,"vorble_summit_v1":{"x":1,"y":2,"placed":true},"foo":[1]})");
  WorldSave::save_world(f.ctx, "w", sample_world(), game::WorldSaveLink{});
  WorldSave::save_world(f.ctx, "w", sample_world(), game::WorldSaveLink{});
  Record meta = WorldSave::read_meta(f.ctx, "w");
  EXPECT_EQ(meta["world_id"], "keep-me");
  EXPECT_EQ(meta["dn_phase"], 0.25);
  EXPECT_EQ(meta["dn_cycle_sec"], 600);
  EXPECT_EQ(meta["vorble_summit_v1"], (Record{{"x", 1}, {"y", 2}, {"placed", true}}));
  EXPECT_EQ(meta["foo"], Record::array({1}));
  EXPECT_EQ(WorldSave::ensure_world_id(f.ctx, "w"), "keep-me");
}

// Five overrides go in and two come out. "[1,2]" is the plain array form and "[ 3 , 4 ]" shows
// that spaces in a key are accepted; an object without "ac", a key that is no cell and a string in
// place of a tile are refused, one by one, without failing the load.
TEST(WorldSave, OlderOverrideArraysAndMissingSkyKeysLoadAsDefaults) {
  Fixture f;
  f.write(f.dir.path() / "worlds" / "w" / "world.json", R"({"world_seed":12.9,"appearance_seed":-1})");
  f.write(f.chunk_file("w", 0), R"({"overrides":{"[1,2]":[1,7],"[ 3 , 4 ]":[2,3],"[5,6]":{},"bad":[1,1],"[7,8]":"x"}})");
  WorldRecords w;
  // Set to something other than the defaults beforehand, so the checks below prove that a missing
  // key resets the field rather than leaving the old value in place.
  w.sky_wind = {1, 1};
  w.dn_epoch_server_sec = 5;
  RecordingLink link;
  ASSERT_TRUE(WorldSave::load_world(f.ctx, "w", w, link));
  // A fractional seed is cut toward zero, 12.9 to 12. The other seed, -1, has all bits set, so
  // keeping the low 31 leaves 2147483647.
  EXPECT_EQ(link.seeds[0].first, 12);
  EXPECT_EQ(link.seeds[0].second, 2147483647) << "seeds from a file are masked to 31 bits";
  EXPECT_EQ(w.sky_wind, (Vec2{8.0, 0.0}));
  EXPECT_EQ(w.dn_epoch_server_sec, 0.0);
  EXPECT_EQ(w.sky_epoch_sec, 0.0);
  // An object without "ac" once read as tile (0, 0); a tile that cannot be read is refused now.
  ASSERT_EQ(link.tiles.size(), 2u);
  std::sort(link.tiles.begin(), link.tiles.end(), [](auto& a, auto& b) { return a.cell < b.cell; });
  EXPECT_EQ(link.tiles[0].ac, (Vec2i{1, 7}));
  // The array form stores no alternative, so the load picks one from the tile: 14 for (1,7), 0 for
  // (2,3).
  EXPECT_EQ(link.tiles[0].alt, 14);
  EXPECT_EQ(link.tiles[1].cell, (Vec2i{3, 4}));
  EXPECT_EQ(link.tiles[1].alt, 0);
  EXPECT_TRUE(f.ctx.log().contains("tiles that cannot be read"));
}

TEST(WorldSave, SeedsAndIdsAtTheEdgesOfWhatAWorldFileMayHold) {
  struct Row {
    const char* meta;
    bool readable;
    int64_t world_seed;  // as loaded, when readable
  };
  const Row rows[] = {
      {R"({"world_seed":12.0,"appearance_seed":6})", true, 12},
      {R"({"world_seed":-12.7,"appearance_seed":6})", true, -12 & game::SEED_MASK},
      {R"({"world_seed":9223372036854775807,"appearance_seed":6})", true, 9223372036854775807 & game::SEED_MASK},
      {R"({"world_seed":-9.1e18,"appearance_seed":6})", true, int64_t(-9.1e18) & game::SEED_MASK},
      {R"({"world_seed":9223372036854775808,"appearance_seed":6})", false, 0},
      {R"({"world_seed":-9.21e18,"appearance_seed":6})", false, 0},
      {R"({"world_seed":1e308,"appearance_seed":6})", false, 0},
      {R"({"world_seed":5,"appearance_seed":6,"world_id":""})", true, 5},
      {R"({"world_seed":5,"appearance_seed":6,"world_id":"A_b-9"})", true, 5},
      {R"({"world_seed":5,"appearance_seed":6,"world_id":null})", false, 0},
      {R"({"world_seed":5,"appearance_seed":6,"world_id":7})", false, 0},
      {R"({"world_seed":5,"appearance_seed":6,"world_id":"a b"})", false, 0},
      {R"({"world_seed":5,"appearance_seed":6,"world_id":"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"})", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.meta);
    Fixture f;
    f.write(f.dir.path() / "worlds" / "w" / "world.json", row.meta);
    // unreadable_reason is empty for a readable world, hence the negation. It and load_world must
    // agree on every row, or a world reported as readable could still fail to load.
    EXPECT_EQ(!WorldSave::unreadable_reason(f.ctx, "w"), row.readable);
    WorldRecords w;
    RecordingLink link;
    EXPECT_EQ(WorldSave::load_world(f.ctx, "w", w, link), row.readable);
    if (row.readable) EXPECT_EQ(w.world_seed, row.world_seed);
  }
}

// The metadata has to be accepted before any chunk is applied. The bodies cover a missing file,
// text cut short, and valid JSON that is not an object; in each case the records passed in must
// come out untouched and no seeds may be announced.
TEST(WorldSave, MissingOrBrokenMetadataLoadsNothingWithAWarning) {
  const char* bodies[] = {nullptr, "", "{\"world_seed\":", "[1,2]", "\"text\""};
  for (const char* body : bodies) {
    SCOPED_TRACE(body ? body : "(missing)");
    Fixture f;
    if (body) f.write(f.dir.path() / "worlds" / "w" / "world.json", body);
    // A good chunk file, so a load that went on in spite of the metadata would be seen in
    // removed_cells.
    f.write(f.chunk_file("w", 0), R"({"removed":[[1,1]]})");
    WorldRecords w = sample_world();
    RecordingLink link;
    EXPECT_FALSE(WorldSave::load_world(f.ctx, "w", w, link));
    EXPECT_EQ(w.removed_cells, sample_world().removed_cells) << "nothing changed";
    EXPECT_TRUE(link.seeds.empty());
    EXPECT_TRUE(f.ctx.log().lines().size() >= 1);
    EXPECT_EQ(WorldSave::read_meta(f.ctx, "w"), Record::object());
  }
}

// One bad chunk costs only its own records. The three broken files differ in kind: text cut short,
// an array where an object is expected, and arrays nested 80 deep.
TEST(WorldSave, BrokenChunkFilesAreSkippedAndOthersLoad) {
  Fixture f;
  WorldSave::save_world(f.ctx, "w", sample_world(), game::WorldSaveLink{});
  f.write(f.chunk_file("w", 5), R"({"removed":[[320,1]],"pickups":[)");
  f.write(f.chunk_file("w", 6), "[1,2,3]");
  f.write(f.chunk_file("w", 7), std::string(80, '[') + std::string(80, ']'));
  f.write(f.dir.path() / "worlds" / "w" / "chunks" / ".c_0.json.tmp3", R"({"removed":[[9,9)");  // left by a crash
  f.write(f.dir.path() / "worlds" / "w" / "chunks" / "notes.txt", "hello");
  // Drops what the save logged, so the counts below belong to the load alone.
  f.ctx.log().clear();
  WorldRecords w;
  // load_world takes a link it can change, and a plain temporary cannot bind to that.
  // Dereferencing a temporary unique_ptr gives such a link, which lives until the end of the
  // statement.
  ASSERT_TRUE(WorldSave::load_world(f.ctx, "w", w, *std::make_unique<game::WorldSaveLink>()));
  auto removed = w.removed_cells;
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<Vec2i>{{-10, 50}, {130, 12}}));
  EXPECT_EQ(w.server_pickups.size(), 2u);
  // Each broken file is reported, and kept beside itself before any save may write over it.
  int refusals = 0, warnings = 0;
  for (const auto& l : f.ctx.log().lines()) {
    warnings += l.level == eng::LogLevel::Warning;
    refusals += l.text.rfind("refusing ", 0) == 0;
  }
  // One refusal for each of chunks 5, 6 and 7; the leftover temporary file and notes.txt are
  // passed over because their names are not those of chunk files.
  EXPECT_EQ(refusals, 3);
  EXPECT_EQ(warnings, 6);
  for (int n : {5, 6, 7}) EXPECT_TRUE(fs::exists(f.chunk_file("w", n).string() + ".damaged-1")) << n;
}

// Every list mixes entries out of reach with one good entry, so the test shows that refusal is per
// entry. Plus and minus 16777216, which is 2 to the 24th, are already too far, and 99999999999
// does not even fit an int. The limit must hold before a cell is used, as loops over cells near
// the int limits may not end.
TEST(WorldSave, CellsAndPositionsPastTheWorldsReachAreRefusedOnLoad) {
  // A damaged file once put cells at the ends of the int range, and the load never ended.
  Fixture f;
  f.write(f.dir.path() / "worlds" / "w" / "world.json", R"({"world_seed":1,"appearance_seed":2})");
  f.write(f.chunk_file("w", 0), R"({"overrides":{"[2147483647,2147483647]":[1,1],"[-2147483648,-2147483648]":[1,1],)"
                                R"("[99999999999,1]":[1,1],"[16777216,0]":[1,1],"[5,6]":[1,1]},)"
                                R"("removed":[[2147483647,2147483647],[1e12,3],[-16777216,0],[7,8]],)"
                                R"("cakes_collected":[[-2147483648,0],[9,9]],)"
                                R"("containers":{"[2147483647,0]":{"slots":[]},"[1,1]":{"slots":[]}},)"
                                R"("pickups":[{"item_id":1,"pos":[1e308,0]},{"item_id":1,"pos":[10,20]}],)"
                                R"("bugs":[{"pos":[-1e300,5]},{"pos":[30,40]}]})");
  WorldRecords w;
  RecordingLink link;
  ASSERT_TRUE(WorldSave::load_world(f.ctx, "w", w, link));
  ASSERT_EQ(link.tiles.size(), 1u);
  EXPECT_EQ(link.tiles[0].cell, (Vec2i{5, 6}));
  EXPECT_EQ(link.erased, (std::vector<Vec2i>{{7, 8}}));
  EXPECT_EQ(w.collected_cake_cells, (std::vector<Vec2i>{{9, 9}}));
  ASSERT_EQ(w.server_boxes.size(), 1u);
  EXPECT_EQ(w.server_boxes[0].first, "1,1");
  ASSERT_EQ(w.server_pickups.size(), 1u);
  EXPECT_EQ(w.server_pickups[0].pos, (Vec2{10, 20}));
  ASSERT_EQ(w.bugs.size(), 1u);
  EXPECT_EQ(w.bugs[0].pos, (Vec2{30, 40}));
}

// All the records share chunk -2: the pickup at -9462 and the bug at -9452 pixels are just above
// -2 * 4736, and cell -130 / 64 cut toward zero is -2. If the save skipped sections that had
// become empty, the old text would stay on disk and collected items and dead bugs would return at
// the next load.
TEST(WorldSave, ChunkFileEmptiedOfItsRecordsIsRewrittenAtTheNextSave) {
  Fixture f;
  WorldRecords w;
  game::PickupRecord p;
  p.item_id = 5;
  p.pos = {-2.0 * 4736 + 10, 0};
  w.server_pickups.push_back(p);
  w.bugs = {{1, Vec2{-2.0 * 4736 + 20, 0}, false}};
  w.server_boxes = {{"-130,5", Record{{"box", Record{{"box_v", 1}}}}}};
  w.removed_cells = {{-130, 5}};
  WorldSave::save_world(f.ctx, "w", w, game::WorldSaveLink{});
  ASSERT_TRUE(fs::exists(f.chunk_file("w", -2)));

  w.server_pickups.clear();  // picked up
  w.bugs.clear();            // killed
  w.removed_cells.clear();
  WorldSave::save_world(f.ctx, "w", w, game::WorldSaveLink{});
  EXPECT_EQ(f.read(f.chunk_file("w", -2)),
            R"({"bugs":[],"cakes_collected":[],"containers":{"[-130,5]":{"box_v":1}},"overrides":{},"pickups":[],"removed":[]})")
      << "emptied of items and bugs; the box still standing there is kept";

  WorldRecords back;
  ASSERT_TRUE(WorldSave::load_world(f.ctx, "w", back, *std::make_unique<game::WorldSaveLink>()));
  EXPECT_TRUE(back.server_pickups.empty());
  EXPECT_TRUE(back.bugs.empty());
  EXPECT_EQ(back.server_boxes.size(), 1u);
}

// Only files whose text changes are written; the autosave's form, written off the frame, leaves the same files.
TEST(WorldSave, ASaveWritesOnlyTheFilesWhoseTextChanged) {
  Fixture f;
  std::vector<std::string> renamed;
  // Each file is written under a temporary name and then renamed onto its real one, so noting the
  // rename targets gives the exact list of files written, in order. The step must still do the
  // rename and report whether it worked.
  f.ctx.files().set_rename_step([&](const fs::path& from, const fs::path& to) {
    renamed.push_back(to.filename().string());
    return std::rename(from.c_str(), to.c_str()) == 0;
  });
  WorldRecords w = sample_world();
  WorldSave::save_world(f.ctx, "w", w, game::WorldSaveLink{});
  const size_t first = renamed.size();
  EXPECT_GE(first, 3u);

  renamed.clear();
  WorldSave::save_world(f.ctx, "w", w, game::WorldSaveLink{});
  EXPECT_EQ(renamed, (std::vector<std::string>{"world.json"})) << "nothing changed but the save time";

  renamed.clear();
  w.removed_cells.push_back({-20, 60});
  // With false the files may still be on their way when save_world returns, so finish_writes has
  // to run before renamed is looked at. Cell -20 / 64 cut toward zero is 0, hence c_0.json alone
  // beside the metadata.
  WorldSave::save_world(f.ctx, "w", w, game::WorldSaveLink{}, false);
  f.ctx.files().finish_writes();
  EXPECT_EQ(renamed, (std::vector<std::string>{"world.json", "c_0.json"}));

  // A chunk file someone else changed is written again.
  f.write(f.chunk_file("w", 2), "{}");
  renamed.clear();
  WorldSave::save_world(f.ctx, "w", w, game::WorldSaveLink{});
  // The records are the same as in the save before, so only a comparison that takes the file on
  // disk into account can tell that c_2.json, which holds the removed cell (130,12), needs
  // writing.
  EXPECT_EQ(renamed, (std::vector<std::string>{"world.json", "c_2.json"}));

  // A second world saved in one go from the same records. If the partial saves above had skipped a
  // chunk that did change, its text would differ from the one here.
  Fixture g;
  WorldSave::save_world(g.ctx, "w", w, game::WorldSaveLink{});
  ASSERT_EQ(f.chunk_files("w"), g.chunk_files("w"));
  for (const std::string& name : g.chunk_files("w"))
    EXPECT_EQ(f.read(f.dir.path() / "worlds/w/chunks" / name), g.read(g.dir.path() / "worlds/w/chunks" / name)) << name;
}

// Relies on the rename being the only moment at which a good file is replaced, so a failure before
// it leaves the previous save whole.
TEST(WorldSave, ACrashDuringASaveNeverReplacesTheGoodFiles) {
  Fixture f;
  const WorldRecords good = sample_world();
  WorldSave::save_world(f.ctx, "w", good, game::WorldSaveLink{});
  const std::string meta_before = f.read(f.dir.path() / "worlds" / "w" / "world.json");
  const std::string chunk_before = f.read(f.chunk_file("w", 0));

  // The machine dies after the new text reached a temporary file but before it replaced the old one.
  f.ctx.files().set_rename_step([](const fs::path& from, const fs::path&) {
    fs::resize_file(from, fs::file_size(from) / 2);
    return false;
  });
  // These changes alter both world.json and chunk 0. Otherwise the files could stay the same
  // merely because unchanged text is not written, and the test would prove nothing.
  WorldRecords changed = good;
  changed.world_seed = 1;
  changed.removed_cells = {{1, 1}};
  changed.cell_overrides.clear();
  WorldSave::save_world(f.ctx, "w", changed, game::WorldSaveLink{});
  f.ctx.files().set_rename_step({});

  EXPECT_EQ(f.read(f.dir.path() / "worlds" / "w" / "world.json"), meta_before);
  EXPECT_EQ(f.read(f.chunk_file("w", 0)), chunk_before);
  WorldRecords back;
  ASSERT_TRUE(WorldSave::load_world(f.ctx, "w", back, *std::make_unique<game::WorldSaveLink>()));
  EXPECT_EQ(back.world_seed, good.world_seed);
  EXPECT_EQ(back.cell_overrides.size(), good.cell_overrides.size());
}

// Asking for an id never creates a world: without a folder ensure_world_id hands out a new id on
// each call and write_meta reports false.
TEST(WorldSave, WorldIdsAndFolders) {
  Fixture f;
  EXPECT_EQ(WorldSave::read_meta(f.ctx, "nowhere"), Record::object());
  std::string a = WorldSave::ensure_world_id(f.ctx, "nowhere");
  std::string b = WorldSave::ensure_world_id(f.ctx, "nowhere");
  EXPECT_NE(a, b) << "without a folder the id is not kept";
  EXPECT_FALSE(fs::exists(f.dir.path() / "worlds" / "nowhere"));
  EXPECT_FALSE(WorldSave::write_meta(f.ctx, "nowhere", Record::object()));

  // The id depends on nothing but the two arguments, so equal inputs repeat it and a change of 1
  // in the first gives another. Zeros must still fill every group of the pattern.
  EXPECT_EQ(WorldSave::_make_uuid(1000, 7), WorldSave::_make_uuid(1000, 7));
  EXPECT_NE(WorldSave::_make_uuid(1000, 7), WorldSave::_make_uuid(1001, 7));
  EXPECT_TRUE(std::regex_match(WorldSave::_make_uuid(0, 0),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));

  WorldRecords w;
  w.removed_cells = {{1, 1}};
  WorldSave::save_world(f.ctx, "", w, game::WorldSaveLink{});
  EXPECT_TRUE(fs::exists(f.dir.path() / "worlds" / "world.json"));
  EXPECT_TRUE(fs::exists(f.dir.path() / "worlds" / "chunks" / "c_0.json"));

  // World names become path parts, so these must be refused whole. The paths checked are where a
  // save would land if they were not: "../x" beside worlds, ".." in the folder above it, and "a/b"
  // in a nested folder.
  for (const char* bad : {"..", "../x", "a/b", "/abs"}) {
    SCOPED_TRACE(bad);
    WorldSave::save_world(f.ctx, bad, w, game::WorldSaveLink{});
    EXPECT_FALSE(fs::exists(f.dir.path() / "x"));
    EXPECT_FALSE(fs::exists(f.dir.path() / "chunks"));
    EXPECT_FALSE(fs::exists(f.dir.path() / "worlds" / "a"));
    WorldRecords r;
    game::WorldSaveLink link;
    EXPECT_FALSE(WorldSave::load_world(f.ctx, bad, r, link));
  }
}

// Writing is strict and reading is lenient: _k puts no spaces in, while _cell_from_k skips them
// and ignores a third number. A key with fewer than two numbers gives no cell at all.
TEST(WorldSave, KeyForms) {
  EXPECT_EQ(WorldSave::_k({-130, 57}), "[-130,57]");
  struct Case {
    const char* key;
    std::optional<Vec2i> cell;
  };
  const Case cases[] = {{"[-130,57]", Vec2i{-130, 57}}, {" [ 3 , -4 ] ", Vec2i{3, -4}}, {"[1,2,3]", Vec2i{1, 2}},
                        {"[1]", std::nullopt},          {"", std::nullopt},               {"[a,b]", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(WorldSave::_cell_from_k(c.key), c.cell);
  }
  EXPECT_EQ(WorldSave::_parse_xy_key("-3,9"), (Vec2i{-3, 9}));
  // Without a comma the result is (0,0), not an empty value as from _cell_from_k.
  EXPECT_EQ(WorldSave::_parse_xy_key("39"), (Vec2i{0, 0}));
  // JSON has no way to write NaN, so it is turned into a string, while the integer, fraction,
  // text, null and boolean in the array must pass through unchanged.
  Record meta{{"a", Record::array({1, 2.5, "t", nullptr, true})}, {"n", std::nan("")}};
  Record safe = WorldSave::_json_sanitize_meta(meta);
  EXPECT_EQ(safe["a"], meta["a"]);
  EXPECT_TRUE(safe["n"].is_string());
}
