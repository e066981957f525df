// Worlds whose files cannot be read: a damaged, misplaced or wrong-typed world.json, or a "chunks" entry that is
// no folder of its own. Loading one once started a new world in its folder and its first save wrote every chunk
// file empty; now the lobby says it cannot be read, and nothing ever writes to its files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/ui/label.hpp"
#include "engine/ui/text_field.hpp"
#include "game/hosting/lobby.hpp"
#include "game/hosting/lobby_transitions.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/session/player_save.hpp"
#include "game/session/world_save.hpp"
#include "support/test_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace hosting_test;

constexpr const char* EDITS = R"({"bugs":[],"cakes_collected":[],"containers":{},"overrides":{},"pickups":[],"removed":[[3,40],[4,40]]})";
constexpr const char* GOOD_META = R"({"world_seed":5,"appearance_seed":6,"world_id":"w-1"})";

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

struct Damage {
  const char* what;
  void (*make)(const fs::path& world, const fs::path& outside);
};

const Damage DAMAGES[] = {
    {"world.json does not parse",
     [](const fs::path& w, const fs::path&) {
       write(w / "world.json", R"({"world_seed":5,)");
       write(w / "chunks/c_0.json", EDITS);
     }},
    {"world.json is not an object",
     [](const fs::path& w, const fs::path&) {
       write(w / "world.json", "[5,6]");
       write(w / "chunks/c_0.json", EDITS);
     }},
    {"world.json is a folder",
     [](const fs::path& w, const fs::path&) {
       fs::create_directories(w / "world.json");
       write(w / "chunks/c_0.json", EDITS);
     }},
    {"world.json is a FIFO",
     [](const fs::path& w, const fs::path&) {
       fs::create_directories(w);
       ASSERT_EQ(::mkfifo((w / "world.json").c_str(), 0600), 0);
       write(w / "chunks/c_0.json", EDITS);
     }},
    {"world.json cannot be opened",
     [](const fs::path& w, const fs::path&) {
       write(w / "world.json", GOOD_META);
       write(w / "chunks/c_0.json", EDITS);
       fs::permissions(w / "world.json", fs::perms::none);
     }},
    {"the seeds are text",
     [](const fs::path& w, const fs::path&) {
       write(w / "world.json", R"({"world_seed":"5","appearance_seed":6})");
       write(w / "chunks/c_0.json", EDITS);
     }},
    {"world.json is missing beside chunk files",
     [](const fs::path& w, const fs::path&) { write(w / "chunks/c_0.json", EDITS); }},
    {"chunks is a file",
     [](const fs::path& w, const fs::path&) {
       write(w / "world.json", GOOD_META);
       write(w / "chunks", EDITS);
     }},
    {"the world seed is beyond the 64-bit integers",
     [](const fs::path& w, const fs::path&) {
       write(w / "world.json", R"({"world_seed":1e308,"appearance_seed":6,"world_id":"w-1"})");
       write(w / "chunks/c_0.json", EDITS);
     }},
    {"the appearance seed is an unsigned number past the 64-bit integers",
     [](const fs::path& w, const fs::path&) {
       write(w / "world.json", R"({"world_seed":5,"appearance_seed":18446744073709551615,"world_id":"w-1"})");
       write(w / "chunks/c_0.json", EDITS);
     }},
    {"the world id is not a text",
     [](const fs::path& w, const fs::path&) {
       write(w / "world.json", R"({"world_seed":5,"appearance_seed":6,"world_id":true})");
       write(w / "chunks/c_0.json", EDITS);
     }},
    {"the world id is no file name",
     [](const fs::path& w, const fs::path&) {
       write(w / "world.json", R"({"world_seed":5,"appearance_seed":6,"world_id":"../../escape"})");
     }},
    {"the world folder is a link out of the data folder",
     [](const fs::path& w, const fs::path& outside) {
       write(outside / "notes.txt", "not a world");
       fs::create_directories(w.parent_path());
       fs::create_directory_symlink(outside, w);
     }},
    {"the world folder is a link to nothing",
     [](const fs::path& w, const fs::path& outside) {
       fs::create_directories(w.parent_path());
       fs::create_directory_symlink(outside / "gone", w);
     }},
    {"world.json is a link out of the data folder",
     [](const fs::path& w, const fs::path& outside) {
       write(outside / "world.json", GOOD_META);
       write(w / "chunks/c_0.json", EDITS);
       fs::create_symlink(outside / "world.json", w / "world.json");
     }},
    {"chunks is a link out of the data folder",
     [](const fs::path& w, const fs::path& outside) {
       write(w / "world.json", GOOD_META);
       write(outside / "c_0.json", EDITS);
       fs::create_directory_symlink(outside, w / "chunks");
     }},
};

// Every entry under a folder, links not followed, with the content of each regular file.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const auto st = it->symlink_status();
    std::string what = fs::is_symlink(st) ? "link" : fs::is_directory(st) ? "dir" : fs::is_fifo(st) ? "fifo" : "file";
    if (fs::is_regular_file(st)) {
      std::ifstream in(it->path(), std::ios::binary);
      what += ":" + std::string(std::istreambuf_iterator<char>(in), {});
    }
    out[fs::relative(it->path(), root).string()] = what;
  }
  return out;
}

bool readable_by_us(const Damage& d) {
  // The owner's permissions do not hold back the superuser: that case cannot be made here.
  return std::string(d.what) == "world.json cannot be opened" && ::geteuid() == 0;
}

bool logged_prefix(Instance& i, eng::LogLevel level, const std::string& prefix) {
  for (const auto& l : i.ctx->log().lines())
    if (l.level == level && l.text.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(UnreadableWorld, EveryKindOfDamageIsReportedAndItsFilesAreNeverTouched) {
  for (const Damage& d : DAMAGES) {
    SCOPED_TRACE(d.what);
    if (readable_by_us(d)) continue;
    Harness h(opts());
    Instance& host = h.add_host("host");
    testsupport::TempDir outside("vorble-outside");
    const fs::path data = host.ctx->files().root();
    const fs::path world_dir = data / "worlds" / "W";
    d.make(world_dir, outside.path());
    ASSERT_TRUE(game::WorldSave::unreadable_reason(*host.ctx, "W"));
    const auto before = snapshot(data / "worlds");
    const auto outside_before = snapshot(outside.path());

    // The lobby's Load names the world and why, and stays in the lobby.
    game::lobby_open(*host.ctx);
    h.frames(2);
    auto* lobby = dynamic_cast<game::Lobby*>(host.tree().current_screen());
    ASSERT_TRUE(lobby);
    lobby->world_name->set_text("W");
    lobby->on_load_world_pressed();
    h.frames(2);
    EXPECT_TRUE(logged_prefix(host, eng::LogLevel::Error, "The world \"W\" cannot be read: ")) << log_of(host);
    EXPECT_EQ(host.tree().current_screen(), lobby);
    EXPECT_EQ(lobby->name_message->text.rfind("The world \"W\" cannot be read: ", 0), 0u) << "shown under the name";

    // Started anyway (as the lobby's hand-over would have done), it goes back to the lobby, saving nothing,
    // through the autosave's time and leaving.
    set_session(host, "W", false);
    game::open_world_screen(*host.ctx);
    h.frames(3);
    h.clock().advance(game::hosting::AUTOSAVE_SEC + 1);
    h.frames(3);
    auto* back = dynamic_cast<game::Lobby*>(host.tree().current_screen());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name_message->text.rfind("The world \"W\" cannot be read: ", 0), 0u);
    game::leave_to_lobby(*host.ctx);
    h.frames(2);
    // Nor does a save that reaches the world's files some other way.
    game::WorldRecords records;
    records.world_seed = 1;
    records.removed_cells = {{9, 9}};
    game::WorldSave::save_world(*host.ctx, "W", records, game::WorldSaveLink{});
    EXPECT_EQ(game::WorldSave::ensure_world_id(*host.ctx, "W").size(), 36u);
    EXPECT_EQ(snapshot(data / "worlds"), before);
    EXPECT_EQ(snapshot(outside.path()), outside_before);
    // Nor is any player file named after what the world holds.
    const fs::path players = data / game::PlayerSave::DIR;
    EXPECT_TRUE(!fs::exists(players) || fs::is_empty(players)) << "player files written";
    std::error_code ec;  // for the clean-up
    fs::permissions(world_dir / "world.json", fs::perms::owner_all, fs::perm_options::add, ec);
  }
}

}  // namespace
