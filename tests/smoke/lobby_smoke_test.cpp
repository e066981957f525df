// Starts the real game binary, clicks Create in the lobby and checks that the world screen follows; keeps a
// capture of each screen in the build's artifacts folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/render/png.hpp"
#include "support/test_support.hpp"

namespace {

// Runs the binary with the click hook on `widget` and returns its exit status (-1 when it did not exit).
int run_game_clicking(const std::string& widget, const std::filesystem::path& data, const std::filesystem::path& before,
                      const std::filesystem::path& after, const std::filesystem::path& out) {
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
    setenv("VORBLE_CLICK_WIDGET", widget.c_str(), 1);
    setenv("VORBLE_CLICK_FRAME", "20", 1);
    setenv("VORBLE_CLICK_SCREENSHOT", before.c_str(), 1);
    setenv("VORBLE_SCREENSHOT", after.c_str(), 1);
    setenv("VORBLE_QUIT_AFTER_FRAMES", "45", 1);
    execl(VORBLE_BINARY, VORBLE_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(LobbySmoke, CreateInTheLobbyOpensTheWorldScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  std::filesystem::path dir = VORBLE_ARTIFACTS;
  std::filesystem::create_directories(dir);
  const auto lobby_shot = dir / "lobby.png", world_shot = dir / "world_after_create.png", out = dir / "lobby_smoke.log";
  std::filesystem::remove(lobby_shot);
  std::filesystem::remove(world_shot);
  testsupport::TempDir data("vorble-lobby-smoke");

  ASSERT_EQ(run_game_clicking("CreateBtn", data.path(), lobby_shot, world_shot, out), 0) << read_all(out);
  auto lobby = eng::load_png(lobby_shot);
  auto world = eng::load_png(world_shot);
  ASSERT_TRUE(lobby) << "no capture of the lobby at " << lobby_shot;
  ASSERT_TRUE(world) << "no capture of the world at " << world_shot;
  EXPECT_EQ(lobby->width(), 1280);
  EXPECT_EQ(lobby->height(), 720);
  ASSERT_EQ(world->pixels().size(), lobby->pixels().size());
  size_t differing = 0;
  for (size_t i = 0; i < lobby->pixels().size(); ++i) differing += lobby->pixels()[i] != world->pixels()[i];
  EXPECT_GT(differing, lobby->pixels().size() / 4) << "the screen did not change after the click";

  const std::string log = read_all(out);
  EXPECT_NE(log.find("HOST READY  LAN="), std::string::npos) << log;
  EXPECT_EQ(log.find("no widget named"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::is_directory(data.path() / "vorble" / "worlds"));
}

}  // namespace
