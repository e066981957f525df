// The player file: first entry, round trip, slot sanitising, statistics, the delayed flush, bad files and ids.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/context.hpp"
#include "game/session/game_session.hpp"
#include "game/session/player_save.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;
using eng::Record;
using game::PlayerSave;

namespace {

// A hotbar or inventory as the player file sees it: tools (ids 1 … 10) stack to 1, item 35 to 16, others to 64.
class FakeSlots final : public eng::Node, public game::SaveSlots {
 public:
  // Slots start as empty records, not null ones, so a save made before a test fills them writes
  // valid entries.
  FakeSlots(const char* role, int count, bool has_selection) : eng::Node(role), count_(count), has_sel_(has_selection) {
    join_role(role);
    slots_.assign(size_t(count), PlayerSave::empty_slot());
  }
  int slot_count() const override { return count_; }
  std::vector<Record>& slots() override { return slots_; }
  // Null means that the container has no selection, so only the hotbar supplies the file's
  // "selected".
  int* selected_slot() override { return has_sel_ ? &selected : nullptr; }
  void queue_redraw() override { ++redraws; }
  // The caps drive the load test: 5 of id 1 become 1, 20 of id 35 become 16 and 100 of id 20
  // become 64.
  std::optional<int64_t> stack_cap_for(int64_t id) const override {
    if (id >= 1 && id <= 10) return 1;
    if (id == 35) return 16;
    return 64;
  }
  // Puts back the empty meta that saving leaves out, so a loaded slot compares equal to one made
  // by slot().
  std::optional<Record> sanitize_slot(const Record& slot) const override {
    Record s = slot;
    if (!s.contains("meta")) s["meta"] = Record::object();
    return s;
  }
  int selected = 0;
  int redraws = 0;

 private:
  int count_;
  bool has_sel_;
  std::vector<Record> slots_;
};

// One run of the game over a data folder; a second Instance on the same folder stands for a
// restart.
struct Instance {
  explicit Instance(const fs::path& root) : ctx(testsupport::headless_options(clock, root)) {
    ctx.log().set_echo(false);
    hotbar = ctx.tree().root().make_child<FakeSlots>("hotbar", 7, true);
    inventory = ctx.tree().root().make_child<FakeSlots>("inventory", 32, false);
  }
  PlayerSave& save() { return ctx.singleton<PlayerSave>(); }
  // Declared before ctx, whose initializer uses it: members are built in order of declaration, so
  // moving it below would pass on a clock that does not exist yet.
  std::shared_ptr<eng::FakeClock> clock = std::make_shared<eng::FakeClock>();
  eng::Context ctx;
  FakeSlots* hotbar = nullptr;
  FakeSlots* inventory = nullptr;
};

// A file that cannot be opened reads as an empty string, so comparing with expected text also
// catches a missing file.
std::string read(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}
// Makes the folder itself, so it works whether or not the singleton has started. The temporary
// stream closes at the end of the statement, so the text is complete for the next read.
void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}
// The JSON for n empty slots without the brackets; the comma goes before each one but the first.
std::string repeat_empty(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + R"({"id":0,"count":0})";
  return s;
}
Record slot(int64_t id, int64_t count, Record meta = Record::object()) {
  return Record{{"id", id}, {"count", count}, {"meta", std::move(meta)}};
}

}  // namespace

TEST(PlayerSave, FirstEntryWritesEmptySlotsSelectionAndDefaultStats) {
  testsupport::TempDir dir;
  Instance a(dir.path());
  a.hotbar->selected = 3;
  // The first save() call creates the singleton, and with it the folder.
  a.save();
  EXPECT_TRUE(fs::is_directory(dir.path() / "player_saves")) << "made when the singleton starts";
  a.save().load_and_apply("w1");
  // Comparing the whole text also fixes the order of the keys and the form of the numbers, such as
  // the default oxygen written as 5.0.
  EXPECT_EQ(read(dir.path() / "player_saves" / "w1.json"),
            R"({"version":1,"world_id":"w1","selected":3,"hotbar":[)" + repeat_empty(7) + R"(],"inventory":[)" +
                repeat_empty(32) +
                R"(],"stats":{"health":10,"hunger":10,"saturation":0.0,"exhaustion":0.0,"oxygen":5.0,"absorption":0.0}})");
  EXPECT_FALSE(a.save().get_last_pos("w1"));
}

TEST(PlayerSave, WrittenFileReadsBackTheSameRecords) {
  testsupport::TempDir dir;
  {
    Instance a(dir.path());
    a.hotbar->slots()[0] = slot(5, 1, Record{{"durability", 2}});
    a.hotbar->slots()[1] = slot(12, 64);
    a.hotbar->selected = 2;
    a.inventory->slots()[31] = slot(35, 16);
    a.save().save_now("w1");
    // The position and the statistics are added to the file that save_now wrote; its slots must
    // survive both calls.
    a.save().set_last_pos("w1", {260.5, 2800.0});
    a.save().set_stats("w1", 7, 8, 1.5, 0.25, 4, 2.0);
    Record file = *eng::rec::parse(read(dir.path() / "player_saves" / "w1.json"));
    EXPECT_EQ(eng::rec::dump_compact(file["hotbar"][0]), R"({"id":5,"count":1,"meta":{"durability":2}})");
    EXPECT_EQ(eng::rec::dump_compact(file["hotbar"][1]), R"({"id":12,"count":64})") << "empty meta left out";
    EXPECT_EQ(eng::rec::dump_compact(file["last_pos"]), "[260.5,2800.0]");
    EXPECT_EQ(eng::rec::dump_compact(file["stats"]),
              R"({"health":7,"hunger":8,"saturation":1.5,"exhaustion":0.25,"oxygen":4,"absorption":2.0})");
  }
  Instance b(dir.path());
  b.save().load_and_apply("w1");
  EXPECT_EQ(b.hotbar->selected, 2);
  EXPECT_EQ(b.hotbar->slots()[0], slot(5, 1, Record{{"durability", 2}}));
  // The file holds no meta for this slot, so the equality rests on the load restoring an empty
  // one.
  EXPECT_EQ(b.hotbar->slots()[1], slot(12, 64));
  EXPECT_EQ(b.hotbar->slots()[2], PlayerSave::empty_slot());
  EXPECT_EQ(b.inventory->slots()[31], slot(35, 16));
  EXPECT_EQ(b.save().get_last_pos("w1"), (eng::Vec2{260.5, 2800.0}));
  EXPECT_EQ(b.save().get_stats("w1")["hunger"], 8);
  EXPECT_GE(b.hotbar->redraws, 1);
}

TEST(PlayerSave, StoredSlotsAreSanitisedOnLoad) {
  testsupport::TempDir dir;
  Instance a(dir.path());
  // Ten hotbar entries for seven slots, so the last three are dropped. A count of 0, an id of 0, a
  // missing id and an entry that is no object each give an empty slot, and 12.0 with 2.9 is cut to
  // 12 and 2.
  write(dir.path() / "player_saves" / "w.json",
        R"({"selected":9,"hotbar":[{"id":1,"count":5},{"id":20,"count":100},{"id":20,"count":0,"meta":{"a":1}},)"
        R"({"id":0,"count":4},"junk",{"id":12.0,"count":2.9},{"count":3},{"id":4},{"id":44,"count":1},{"id":44,"count":1}],)"
        R"("inventory":[{"id":35,"count":20},{"id":-3,"count":-1}]})");
  // Filled beforehand, so that the empty slots expected below prove the load cleared them and did
  // not merely skip them.
  a.hotbar->slots()[6] = slot(9, 1);
  a.inventory->slots()[5] = slot(9, 1);
  a.save().load_and_apply("w");
  const Record expected[] = {slot(1, 1),
                             slot(20, 64),
                             PlayerSave::empty_slot(),
                             PlayerSave::empty_slot(),
                             PlayerSave::empty_slot(),
                             slot(12, 2),
                             PlayerSave::empty_slot()};
  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a.hotbar->slots()[i], expected[i]);
  }
  // The stored 9 is held to the last of the seven slots, index 6.
  EXPECT_EQ(a.hotbar->selected, 6);
  EXPECT_EQ(a.inventory->slots()[0], slot(35, 16));
  EXPECT_EQ(a.inventory->slots()[1], PlayerSave::empty_slot());
  EXPECT_EQ(a.inventory->slots()[5], PlayerSave::empty_slot()) << "missing entries leave empty slots";

  // A negative selection goes to 0. A hotbar array without an inventory array tells apart two
  // cases: a short array clears the rest, an absent one changes nothing.
  write(dir.path() / "player_saves" / "w.json", R"({"selected":-2,"hotbar":[{"id":20,"count":1}]})");
  a.save().load_and_apply("w");
  EXPECT_EQ(a.hotbar->selected, 0);
  EXPECT_EQ(a.hotbar->slots()[0], slot(20, 1));
  EXPECT_EQ(a.hotbar->slots()[1], PlayerSave::empty_slot()) << "a shorter array empties the other slots";
  EXPECT_EQ(a.inventory->slots()[0], slot(35, 16)) << "no inventory array: the inventory is left alone";
}

TEST(PlayerSave, SetStatsClampsAndKeepsTheStoredAbsorption) {
  testsupport::TempDir dir;
  Instance a(dir.path());
  a.save().set_stats("w", 5, 5, 0, 0, 5, 2.5);
  // A negative absorption means keep the stored one, so 2.5 survives. The others are clamped: 12
  // to 10, -3 to 0, -1.0 to 0 and oxygen 9 to 5.
  a.save().set_stats("w", 12, -3, -1.0, 3.0, 9, -1.0);
  EXPECT_EQ(eng::rec::dump_compact(a.save().get_stats("w")),
            R"({"health":10,"hunger":0,"saturation":0.0,"exhaustion":3.0,"oxygen":5,"absorption":2.5})");
  write(dir.path() / "player_saves" / "w.json", R"({"stats":{"health":3,"extra":1}})");
  // Absorption is left out here, and the file just written has none to keep, so it becomes 0.0.
  // The record is built anew, which drops "extra".
  a.save().set_stats("w", -4, 4, 0, 0, -1);
  EXPECT_EQ(eng::rec::dump_compact(a.save().get_stats("w")),
            R"({"health":0,"hunger":4,"saturation":0.0,"exhaustion":0.0,"oxygen":0,"absorption":0.0})");
}

TEST(PlayerSave, MissingOxygenAndAbsorptionReadAsDefaultsAndAreWrittenBack) {
  testsupport::TempDir dir;
  Instance a(dir.path());
  // "mine" is a key the game does not use; at the top level of the file it must outlive a save.
  write(dir.path() / "player_saves" / "w.json", R"({"stats":{"health":4,"hunger":6},"mine":"kept"})");
  Record stats = a.save().get_stats("w");
  EXPECT_EQ(stats["oxygen"], 5.0);
  EXPECT_EQ(stats["absorption"], 0.0);
  // Saving fills in the two missing statistics and adds the absent slot arrays at full length,
  // without touching the stored health and hunger.
  a.save().save_now("w");
  Record file = *eng::rec::parse(read(dir.path() / "player_saves" / "w.json"));
  EXPECT_EQ(eng::rec::dump_compact(file["stats"]), R"({"health":4,"hunger":6,"oxygen":5.0,"absorption":0.0})");
  EXPECT_EQ(file["mine"], "kept");
  EXPECT_EQ(file["hotbar"].size(), 7u);
  EXPECT_EQ(file["inventory"].size(), 32u);
}

TEST(PlayerSave, ChangesWithinTheDelayGiveOneFlushWithTheLatestSlots) {
  testsupport::TempDir dir;
  Instance a(dir.path());
  int writes = 0;
  // A file is written under another name and then renamed into place, so counting renames counts
  // finished writes. The step must do the rename itself and report success.
  a.ctx.files().set_rename_step([&](const fs::path& from, const fs::path& to) {
    ++writes;
    fs::rename(from, to);
    return true;
  });
  auto& session = a.ctx.singleton<game::GameSession>();
  a.save().queue_save();
  // Eight frames of 0.02 s make 0.16 s, which is longer than the delay, so only the unknown world
  // id can be holding the write back.
  for (int i = 0; i < 8; ++i) a.ctx.frame(0.02);
  EXPECT_EQ(writes, 0) << "no write while the world id is unknown";

  session.current_world_id = "w";
  // Four requests within 0.08 s must not write. The single write comes in the next 0.08 s and
  // holds count 4, so the slots are read at the flush and not when a request is made.
  for (int i = 1; i <= 4; ++i) {
    a.hotbar->slots()[0] = slot(20, i);
    a.save().queue_save();
    a.ctx.frame(0.02);
  }
  EXPECT_EQ(writes, 0);
  for (int i = 0; i < 4; ++i) a.ctx.frame(0.02);
  EXPECT_EQ(writes, 1);
  EXPECT_FALSE(a.save().flush_pending());
  Record file = *eng::rec::parse(read(dir.path() / "player_saves" / "w.json"));
  EXPECT_EQ(file["hotbar"][0]["count"], 4);

  a.save().queue_save();
  for (int i = 0; i < 8; ++i) a.ctx.frame(0.02);
  EXPECT_EQ(writes, 2) << "a request after the flush starts a new one";
}

TEST(PlayerSave, UnparsableFileReadsAsDefaultsAndIsNotApplied) {
  // A cut-off object, valid JSON that is not an object, an empty file and binary bytes must all be
  // treated alike.
  const char* bodies[] = {R"({"hotbar":[{"id":5,)", "[1,2]", "", "\x01\x02"};
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    // A new folder for each body, so the kept copy has the number 1 each time.
    testsupport::TempDir dir;
    Instance a(dir.path());
    const fs::path file = dir.path() / "player_saves" / "w.json";
    write(file, body);
    // Differs from the defaults, so a load that wrongly cleared the slots or the selection would
    // show.
    a.hotbar->slots()[0] = slot(20, 3);
    a.hotbar->selected = 4;
    a.save().load_and_apply("w");
    EXPECT_EQ(a.hotbar->slots()[0], slot(20, 3));
    EXPECT_EQ(a.hotbar->selected, 4);
    EXPECT_EQ(read(file), body) << "the file is left as it was";
    EXPECT_EQ(read(file.string() + ".unreadable-1"), body) << "and a copy is kept before anything writes";
    EXPECT_EQ(a.save().get_stats("w"), PlayerSave::default_stats());
    EXPECT_FALSE(a.save().get_last_pos("w"));
    EXPECT_TRUE(a.ctx.log().contains("w.json"));
    // A later save may replace the bad file, since its copy is kept. It writes the slots in
    // memory, which the failed load left alone.
    a.save().save_now("w");
    Record fresh = *eng::rec::parse(read(file));
    EXPECT_EQ(fresh["hotbar"][0]["count"], 3);
    EXPECT_EQ(fresh["selected"], 4);
  }
}

TEST(PlayerSave, ACrashDuringASaveLeavesTheGoodFile) {
  testsupport::TempDir dir;
  Instance a(dir.path());
  a.hotbar->slots()[0] = slot(20, 3);
  a.save().save_now("w");
  const fs::path file = dir.path() / "player_saves" / "w.json";
  const std::string good = read(file);
  // Imitates a crash in the middle of a write: the new file is cut to 10 bytes and the rename
  // fails. The stored file is only replaced by the rename, so it must stay whole.
  a.ctx.files().set_rename_step([](const fs::path& from, const fs::path&) {
    fs::resize_file(from, 10);
    return false;
  });
  // The slot is emptied so that a save which got through would differ from the good file.
  a.hotbar->slots()[0] = PlayerSave::empty_slot();
  a.save().save_now("w");
  // The position is saved through the same rename, so it must not damage the file either.
  a.save().set_last_pos("w", {1, 2});
  // An empty function takes the failing step out again.
  a.ctx.files().set_rename_step({});
  EXPECT_EQ(read(file), good);
  Instance b(dir.path());
  b.save().load_and_apply("w");
  EXPECT_EQ(b.hotbar->slots()[0], slot(20, 3));
}

TEST(PlayerSave, InvalidWorldIdsTouchNoFile) {
  testsupport::TempDir dir;
  // The data folder sits one level inside the temporary one, so a file that escaped upwards would
  // still land where the checks below can see it.
  Instance a(dir.path() / "data");
  for (const char* id : {"../x", "..", "", "a/b", "/tmp/x"}) {
    SCOPED_TRACE(id);
    a.save().load_and_apply(id);
    a.save().save_now(id);
    a.save().set_last_pos(id, {1, 2});
    a.save().set_stats(id, 1, 1, 0, 0, 1);
    EXPECT_FALSE(a.save().get_last_pos(id));
  }
  // The folder exists because the singleton started, but none of the calls may have put a file in
  // it.
  EXPECT_TRUE(fs::is_empty(dir.path() / "data" / "player_saves"));
  // "../x" would resolve to data/x.json, and one level further up to x.json beside the data
  // folder; both are checked.
  EXPECT_FALSE(fs::exists(dir.path() / "x.json"));
  EXPECT_FALSE(fs::exists(dir.path() / "data" / "x.json"));
  auto& session = a.ctx.singleton<game::GameSession>();
  EXPECT_FALSE(session.accept_world_id("../x"));
}
