// Starts the real game through the test driver, clicks Create in the lobby and checks that the world screen
// follows; keeps a capture of each screen in the build's artifacts folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/window_driver.hpp"

namespace {

TEST(LobbySmoke, CreateInTheLobbyOpensTheWorldScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  testsupport::DriverRun run(testsupport::fresh_folder(VORBLE_ARTIFACTS, "lobby_smoke"));
  run.fixed_step = false;
  run.script.shot(20, "lobby.png").click(20, "CreateBtn").shot(45, "world_after_create.png").quit(45);

  const testsupport::DriverResult r = testsupport::run_driver(run);
  ASSERT_EQ(r.exit_code, 0) << r.log;
  auto lobby = r.shot("lobby.png");
  auto world = r.shot("world_after_create.png");
  ASSERT_TRUE(lobby) << "no capture of the lobby in " << r.folder;
  ASSERT_TRUE(world) << "no capture of the world in " << r.folder;
  EXPECT_EQ(lobby->width(), 1280);
  EXPECT_EQ(lobby->height(), 720);
  ASSERT_EQ(world->pixels().size(), lobby->pixels().size());
  size_t differing = 0;
  for (size_t i = 0; i < lobby->pixels().size(); ++i) differing += lobby->pixels()[i] != world->pixels()[i];
  EXPECT_GT(differing, lobby->pixels().size() / 4) << "the screen did not change after the click";

  EXPECT_NE(r.log.find("HOST READY  LAN="), std::string::npos) << r.log;
  EXPECT_EQ(r.log.find("no widget named"), std::string::npos) << r.log;
  EXPECT_TRUE(std::filesystem::is_directory(run.data() / "vorble" / "worlds"));
}

}  // namespace
