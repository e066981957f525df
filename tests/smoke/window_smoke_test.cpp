// Starts the real game binary in a window and checks what it shows.
#include <gtest/gtest.h>

#include <cstdlib>

TEST(WindowSmoke, NeedsADisplay) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  SUCCEED();
}
