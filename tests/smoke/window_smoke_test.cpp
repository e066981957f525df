// Starts the real game binary in a window and checks what it shows.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <unordered_set>

#include "engine/render/png.hpp"

namespace {

// Runs the binary with the test-only screenshot hooks and returns its exit status (-1 when it did not exit).
int run_game(const std::filesystem::path& shot, int frames) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("VORBLE_SCREENSHOT", shot.c_str(), 1);
    setenv("VORBLE_QUIT_AFTER_FRAMES", std::to_string(frames).c_str(), 1);
    execl(VORBLE_BINARY, VORBLE_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(WindowSmoke, TheGameOpensAWindowAndDrawsTheFirstScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  std::filesystem::path dir = VORBLE_ARTIFACTS;
  std::filesystem::create_directories(dir);
  auto shot = dir / "window_smoke.png";
  std::filesystem::remove(shot);

  ASSERT_EQ(run_game(shot, 30), 0);
  auto img = eng::load_png(shot);
  ASSERT_TRUE(img) << "no screenshot at " << shot;
  EXPECT_EQ(img->width(), 1280);
  EXPECT_EQ(img->height(), 720);
  std::unordered_set<uint32_t> colours;
  for (uint32_t p : img->pixels()) colours.insert(p);
  EXPECT_GE(colours.size(), 8u) << "the window looks blank";
  // The title is drawn light on a dark outline in the upper part; the ground is below the sky.
  EXPECT_NE(img->raw(640, 20), img->raw(640, 700));
}

}  // namespace
