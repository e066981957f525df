// PNG files round-trip an image exactly.
#include <gtest/gtest.h>

#include "engine/render/png.hpp"
#include "support/test_support.hpp"

TEST(Png, RoundTripsPixels) {
  testsupport::TempDir dir;
  eng::Image img(3, 2, {0, 0, 0, 0});
  img.set(0, 0, eng::Color::rgb8(255, 0, 0));
  // Four different channel values with a partial alpha, so swapped channels or a lost alpha would
  // show in the comparison.
  img.set(2, 1, eng::Color::rgb8(10, 20, 30, 40));
  ASSERT_TRUE(eng::save_png(img, dir.path() / "a.png"));
  auto back = eng::load_png(dir.path() / "a.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixels(), img.pixels());
  // A file that does not exist gives an empty result.
  EXPECT_FALSE(eng::load_png(dir.path() / "missing.png"));
}
