// Two real game windows on one machine: one hosts a world, the other joins it over 127.0.0.1; each
// saves a screenshot once both players are on its screen.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/render/png.hpp"

namespace {

namespace fs = std::filesystem;

// A UDP port nobody holds right now.
int free_udp_port() {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

pid_t spawn(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(VORBLE_DEV_TOOL));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(VORBLE_DEV_TOOL, argv.data());
    _exit(127);
  }
  return pid;
}

int wait_exit(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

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
  const int port = free_udp_port();
  ASSERT_GT(port, 0);
  const fs::path dir = fs::path(VORBLE_ARTIFACTS) / "world_join";
  fs::remove_all(dir);
  fs::create_directories(dir / "host");
  fs::create_directories(dir / "join");
  const fs::path host_shot = dir / "host.png", join_shot = dir / "join.png";

  pid_t host = spawn({"--host", "Smoke", std::to_string(port), "--seeds", "4242", "777", "--data",
                      (dir / "host").string(), "--shot", host_shot.string(), "--players", "2", "--settle", "2",
                      "--quit-when-alone", "--quit-after", "40"});
  std::this_thread::sleep_for(std::chrono::seconds(2));
  pid_t join = spawn({"--join", "127.0.0.1", std::to_string(port), "--data", (dir / "join").string(), "--shot",
                      join_shot.string(), "--players", "2", "--settle", "3", "--quit-on-shot", "--quit-after", "35"});
  EXPECT_EQ(wait_exit(join), 0);
  EXPECT_EQ(wait_exit(host), 0);
  // A shot is only taken while both players are shown.
  expect_world_shot(host_shot);
  expect_world_shot(join_shot);
  // The joiner holds no world files; the host wrote its world.
  EXPECT_TRUE(fs::exists(dir / "host" / "worlds" / "Smoke" / "world.json"));
  for (const auto& e : fs::recursive_directory_iterator(dir / "join"))
    EXPECT_NE(e.path().filename(), "world.json") << e.path();
}

}  // namespace
