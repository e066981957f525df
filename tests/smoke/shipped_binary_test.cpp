// The game a player runs carries no test settings: scripted runs belong to the test driver alone.
#include <gtest/gtest.h>

#include <string_view>

#include "support/window_driver.hpp"

namespace {

TEST(ShippedBinary, ReadsNoTestOnlyEnvironmentVariables) {
  const std::string bytes = testsupport::read_file(VORBLE_BINARY);
  ASSERT_GT(bytes.size(), 100000u) << "cannot read " << VORBLE_BINARY;
  // The names the window tests once passed to the game itself.
  for (std::string_view name : {"VORBLE_SCREENSHOT", "VORBLE_QUIT_AFTER_FRAMES", "VORBLE_FIXED_STEP_FRAMES",
                                "VORBLE_ENTROPY_SEED", "VORBLE_CLICK_WIDGET", "VORBLE_CLICK_FRAME",
                                "VORBLE_CLICK_SCREENSHOT", "VORBLE_KEYS", "VORBLE_REPORT_PLAYER_FRAMES"}) {
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(bytes.find(name), std::string::npos);
  }
  // The player's own settings stay.
  for (std::string_view name : {"VORBLE_PLATFORM", "VORBLE_DEV_PASSWORD", "VORBLE_PUBLIC_IP_ECHO_URL"}) {
    SCOPED_TRACE(std::string(name));
    EXPECT_NE(bytes.find(name), std::string::npos);
  }
}

}  // namespace
