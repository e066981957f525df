// Starts the real game, creates a world through the lobby and walks the player to the right across the
// generated hills with injected key presses; reads back where the player and its camera ended up and keeps a
// capture of the last frame in the build's artifacts folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/render/png.hpp"
#include "support/test_support.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int CLICK_FRAME = 20, WALK_FROM = 120, WALK_TO = 380, JUMP_EVERY = 25, LAST_FRAME = 540;
constexpr int LAST_JUMP = WALK_TO - 30;  // time to land and for the camera to catch up before the capture

// Right held from WALK_FROM to WALK_TO with a short press of space every JUMP_EVERY frames: the hills
// rise a whole cell at a time, which only a jump climbs.
std::string walk_keys() {
  std::string keys = "right:" + std::to_string(WALK_FROM) + "-" + std::to_string(WALK_TO);
  for (int f = WALK_FROM + 5; f <= LAST_JUMP; f += JUMP_EVERY)
    keys += ",space:" + std::to_string(f) + "-" + std::to_string(f + 3);
  return keys;
}

int run_game(const fs::path& data, const fs::path& shot, const fs::path& out) {
  pid_t pid = fork();
  if (pid == 0) {
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("VORBLE_ENTROPY_SEED", "8", 1);  // the same new world every run, one whose hills a jump climbs
    setenv("VORBLE_CLICK_WIDGET", "CreateBtn", 1);
    setenv("VORBLE_CLICK_FRAME", std::to_string(CLICK_FRAME).c_str(), 1);
    setenv("VORBLE_KEYS", walk_keys().c_str(), 1);
    setenv("VORBLE_REPORT_PLAYER_FRAMES", (std::to_string(WALK_FROM) + "," + std::to_string(LAST_FRAME)).c_str(), 1);
    setenv("VORBLE_SCREENSHOT", shot.c_str(), 1);
    setenv("VORBLE_QUIT_AFTER_FRAMES", std::to_string(LAST_FRAME).c_str(), 1);
    execl(VORBLE_BINARY, VORBLE_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The sky is one plain colour by day; anything else drawn differs from it clearly.
constexpr int SKY_ROW = 90, HEAD_CLEAR_PX = 45, FEET_BELOW_ORIGIN_PX = 26;
bool is_sky(eng::Color c, eng::Color sky) {
  return std::fabs(c.r - sky.r) + std::fabs(c.g - sky.g) + std::fabs(c.b - sky.b) < 0.1f;
}

struct Report {
  double x = 0, y = 0, camera_x = 0, camera_y = 0;
  bool on_floor = false;
};

std::optional<Report> report_at(const std::string& log, int frame) {
  const std::string head = "local player at frame " + std::to_string(frame) + ": ";
  const size_t at = log.find(head);
  if (at == std::string::npos) return std::nullopt;
  Report r;
  int floor = 0;
  if (std::sscanf(log.c_str() + at + head.size(), "x=%lf y=%lf on_floor=%d camera_x=%lf camera_y=%lf", &r.x, &r.y,
                  &floor, &r.camera_x, &r.camera_y) != 5)
    return std::nullopt;
  r.on_floor = floor != 0;
  return r;
}

TEST(PlayerWalkSmoke, HeldKeysWalkThePlayerRightOverTheHillsWithTheCameraFollowing) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const fs::path dir = fs::path(VORBLE_ARTIFACTS);
  fs::create_directories(dir);
  const fs::path shot = dir / "world_walk.png", out = dir / "world_walk.log";
  fs::remove(shot);
  testsupport::TempDir data("vorble-walk-smoke");

  ASSERT_EQ(run_game(data.path(), shot, out), 0) << read_all(out);
  const std::string log = read_all(out);
  const auto start = report_at(log, WALK_FROM), end = report_at(log, LAST_FRAME);
  ASSERT_TRUE(start && end) << log;
  EXPECT_TRUE(start->on_floor) << "the player had not landed before the walk\n" << log;
  // Over four seconds at walking speed with jumps on the way: far more than a hill's width.
  EXPECT_GT(end->x, start->x + 400) << log;
  EXPECT_TRUE(end->on_floor) << "the walk did not end standing\n" << log;
  for (const Report* r : {&*start, &*end}) {
    EXPECT_NEAR(r->camera_x, r->x, 10) << log;
    EXPECT_NEAR(r->camera_y, r->y, 10) << log;
  }

  // In the capture, the player stands on the ground with open sky above its head: its place on screen
  // follows from the camera's centre.
  auto img = eng::load_png(shot);
  ASSERT_TRUE(img) << "no capture at " << shot;
  ASSERT_EQ(img->width(), 1280);
  ASSERT_EQ(img->height(), 720);
  const int px = int(std::lround(640 + end->x - end->camera_x)), py = int(std::lround(360 + end->y - end->camera_y));
  const eng::Color sky = img->get(640, SKY_ROW);
  auto sky_share = [&](int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) n += is_sky(img->get(x, y), sky);
    return double(n) / (w * h);
  };
  EXPECT_LT(sky_share(px - 5, py - 5, 10, 10), 0.2) << "no player drawn at " << px << ", " << py;
  EXPECT_GT(sky_share(px - 10, py - HEAD_CLEAR_PX, 20, 10), 0.95) << "the player is inside the terrain";
  EXPECT_LT(sky_share(px - 10, py + FEET_BELOW_ORIGIN_PX + 4, 20, 6), 0.05) << "no ground under the player";
}

}  // namespace
