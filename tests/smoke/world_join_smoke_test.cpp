// Two real game windows on one machine: one hosts a world, the other joins it over 127.0.0.1; each
// saves a screenshot once both players are on its screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_set>

#include "engine/render/png.hpp"
#include "support/window_driver.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::GameProcess;

void expect_world_shot(const fs::path& shot) {
  auto img = eng::load_png(shot);
  ASSERT_TRUE(img) << "no screenshot at " << shot;
  EXPECT_EQ(img->width(), 1280);
  EXPECT_EQ(img->height(), 720);
  std::unordered_set<uint32_t> colours;
  for (uint32_t p : img->pixels()) colours.insert(p);
  EXPECT_GE(colours.size(), 16u) << shot << " looks blank";
}

TEST(WorldJoinSmoke, AHostAndAJoinerInTwoProcessesEachShowBothPlayers) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const int port = testsupport::free_udp_port();
  ASSERT_GT(port, 0);
  const fs::path dir = testsupport::fresh_folder(VORBLE_ARTIFACTS, "world_join");
  fs::create_directories(dir / "host");
  fs::create_directories(dir / "join");
  const fs::path host_shot = dir / "host.png", join_shot = dir / "join.png";
  const auto limit = std::chrono::seconds(60);

  GameProcess host(testsupport::dev_tool_binary(),
                   {"--host", "Smoke", std::to_string(port), "--seeds", "4242", "777", "--data", (dir / "host").string(),
                    "--shot", host_shot.string(), "--players", "2", "--settle", "2", "--quit-when-alone", "--quit-after",
                    "40"},
                   {}, dir / "host.log");
  // Started at once: the joiner tries again until the host listens.
  GameProcess join(testsupport::dev_tool_binary(),
                   {"--join", "127.0.0.1", std::to_string(port), "--keep-trying", "--data", (dir / "join").string(),
                    "--shot", join_shot.string(), "--players", "2", "--settle", "3", "--quit-on-shot", "--quit-after",
                    "35"},
                   {}, dir / "join.log");
  EXPECT_EQ(join.wait(limit), 0) << testsupport::read_file(dir / "join.log");
  EXPECT_EQ(host.wait(limit), 0) << testsupport::read_file(dir / "host.log");
  // A shot is only taken while both players are shown.
  expect_world_shot(host_shot);
  expect_world_shot(join_shot);
  // The joiner holds no world files; the host wrote its world.
  EXPECT_TRUE(fs::exists(dir / "host" / "worlds" / "Smoke" / "world.json"));
  for (const auto& e : fs::recursive_directory_iterator(dir / "join"))
    EXPECT_NE(e.path().filename(), "world.json") << e.path();
}

}  // namespace
