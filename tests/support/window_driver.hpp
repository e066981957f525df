// Window tests start the real game through the test driver (or another game executable) with this one launcher:
// a script of input at fixed frames, screenshots into the test's own folder, and the run's output to read back.
//
//   testsupport::DriverRun run(testsupport::fresh_folder(VORBLE_ARTIFACTS, "my_test"));
//   run.entropy_seed = 8;
//   run.script.click(20, "CreateBtn").hold_key("right", 120, 380).report_player(540).shot(540, "end.png").quit(540);
//   const testsupport::DriverResult r = testsupport::run_driver(run);
//   ASSERT_EQ(r.exit_code, 0) << r.log;
//   auto img = r.shot("end.png");
//   auto where = r.player_report(540);
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/record.hpp"
#include "engine/core/types.hpp"
#include "engine/render/image.hpp"

namespace testsupport {

// The driver's script, built one action at a time; the actions of a frame run in the order they were added,
// after that frame is drawn and before it is shown. Every script must quit.
class DriverScript {
 public:
  DriverScript& click(int frame, const std::string& widget) { return add(frame, "click " + widget); }
  DriverScript& key_down(int frame, const std::string& key) { return add(frame, "key-down " + key); }
  DriverScript& key_up(int frame, const std::string& key) { return add(frame, "key-up " + key); }
  // Pressed after frame `from` is drawn, let go after frame `to`.
  DriverScript& hold_key(const std::string& key, int from, int to) { return key_down(from, key).key_up(to, key); }
  // Characters typed one key press each (printable ASCII), e.g. into the console's box.
  DriverScript& type(int frame, const std::string& text) { return add(frame, "type " + text); }
  DriverScript& mouse_down(int frame, eng::Vec2 at, const std::string& button = "left");
  DriverScript& mouse_up(int frame, eng::Vec2 at, const std::string& button = "left");
  DriverScript& mouse_move(int frame, eng::Vec2 at);
  DriverScript& touch_down(int frame, int finger, eng::Vec2 at);
  DriverScript& touch_move(int frame, int finger, eng::Vec2 at);
  DriverScript& touch_up(int frame, int finger, eng::Vec2 at);
  // A finger `offset` from the middle of the widget of that name on the current screen.
  DriverScript& touch_down_on(int frame, int finger, const std::string& widget, eng::Vec2 offset = {});
  DriverScript& touch_move_on(int frame, int finger, const std::string& widget, eng::Vec2 offset = {});
  DriverScript& touch_up_on(int frame, int finger, const std::string& widget, eng::Vec2 offset = {});
  // Saves the frame as `name` (a plain file name) in the run's folder.
  DriverScript& shot(int frame, const std::string& name) { return add(frame, "shot " + name); }
  // Prints the local player's and its camera's place; read it back with DriverResult::player_report.
  DriverScript& report_player(int frame) { return add(frame, "report"); }
  // Prints where the node `name` of the current screen is drawn; read it back with DriverResult::located.
  DriverScript& locate(int frame, const std::string& name) { return add(frame, "locate " + name); }
  // Prints the time; read it back with DriverResult::clock.
  DriverScript& clock(int frame) { return add(frame, "clock"); }
  // Prints the creatures this machine holds; read them back with DriverResult::creatures.
  DriverScript& creatures(int frame) { return add(frame, "creatures"); }
  // From this frame on the player runs left until it reaches another biome; the run then quits.
  DriverScript& run_left(int frame) { return add(frame, "run-left"); }
  DriverScript& resize(int frame, eng::Vec2i size) {
    return add(frame, "resize " + std::to_string(size.x) + " " + std::to_string(size.y));
  }
  DriverScript& quit(int frame) { return add(frame, "quit"); }
  // Puts the local player at a place in the world (pixels), or on the surface of the nearest chunk of a biome.
  DriverScript& teleport(int frame, eng::Vec2 at);
  DriverScript& no_stalking_enemy(int frame) { return add(frame, "no-stalking-enemy"); }
  DriverScript& go_to_biome(int frame, int biome) { return add(frame, "go-to-biome " + std::to_string(biome)); }

  const std::string& text() const { return text_; }

 private:
  DriverScript& add(int frame, const std::string& action);
  std::string text_;
};

struct DriverRun {
  explicit DriverRun(std::filesystem::path folder_) : folder(std::move(folder_)) {}
  // The test's own folder: the script, the screenshots, the run's log and the game's data folder ("data",
  // given to the game as XDG_DATA_HOME) go here.
  std::filesystem::path folder;
  DriverScript script;
  std::optional<uint64_t> entropy_seed;  // the same new world every run
  bool fixed_step = true;                // every frame is 1/60 s, so frame-timed input means the same on a loaded machine
  bool paced = true;                     // false: no rest between frames; with a fixed step, a long run goes faster
  bool draw_every_frame = true;          // false: only the frames with a shot are drawn (the others are played)
  std::vector<std::pair<std::string, std::string>> env;  // more settings, e.g. {"VORBLE_PLATFORM", "mobile"}
  std::chrono::seconds timeout{240};                      // the run is killed after this long

  std::filesystem::path data() const { return folder / "data"; }
};

// Where the local player and its camera were at a reported frame, the biome there and the ground's tile at
// the player's place ((-1, -1) and alternative -1 where the cell is empty).
struct PlayerReport {
  double x = 0, y = 0, camera_x = 0, camera_y = 0;
  bool on_floor = false;
  int biome = -1;
  eng::Vec2i tile{-1, -1};
  int alt = -1;
};

// Where a located node was drawn: its rectangle (an empty size unless it is a widget) and whether it showed.
struct Located {
  eng::Rect2 rect;
  bool visible = false;
};

// The creatures the driven machine held at a frame: the host's records and the live copies.
struct CreatureReport {
  int bug_records = 0, bugs = 0, fish_records = 0, fish = 0, in_view = 0;
};

struct DriverResult {
  int exit_code = -1;  // -1: did not exit by itself (killed at the timeout, or crashed)
  std::string log;     // everything it printed, standard output and errors together
  std::filesystem::path folder;

  std::optional<eng::Image> shot(const std::string& name) const;
  // Nothing when the frame was not reported or had no local player.
  std::optional<PlayerReport> player_report(int frame) const;
  // Nothing when the node was not located at that frame or did not exist.
  std::optional<Located> located(int frame, const std::string& name) const;
  // The steady clock's time at a clocked frame, in seconds.
  std::optional<double> clock(int frame) const;
  std::optional<CreatureReport> creatures(int frame) const;
};

// Empties (or creates) `base`/`name` and returns it: a test's own folder kept for inspection after the run.
std::filesystem::path fresh_folder(const std::filesystem::path& base, const std::string& name);

// The metadata (world.json) of the first world under a run's data folder: a new world's seeds.
std::optional<eng::Record> first_world_meta(const std::filesystem::path& data);

// Runs the test driver with `run`'s script and waits for it to end.
DriverResult run_driver(const DriverRun& run);

// A game executable started with the window tests' environment (no sound device, the software renderer), its
// output into `log`; killed and reaped when the object dies while it still runs.
class GameProcess {
 public:
  GameProcess(const std::filesystem::path& exe, const std::vector<std::string>& args,
              const std::vector<std::pair<std::string, std::string>>& env, const std::filesystem::path& log);
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // Its exit status, or -1 when it did not exit by itself within `timeout` (it is then killed) or crashed.
  int wait(std::chrono::seconds timeout);

 private:
  pid_t pid_ = -1;
};

// The driver and the developer tool, as built next to the tests.
std::filesystem::path driver_binary();
std::filesystem::path dev_tool_binary();

// A UDP port nobody holds right now.
int free_udp_port();

// The whole of a text file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& p);

}  // namespace testsupport
