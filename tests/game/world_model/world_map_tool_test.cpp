// The world map tool prints the same chunk fingerprints in separate processes, and the same as
// a world built in this process.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/world_model/terrain_fixture.hpp"
#include "support/test_support.hpp"

namespace {

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

TEST(WorldMapTool, SameSeedsGiveTheSameFingerprintsInTwoProcesses) {
  const std::string tool = VORBLE_WORLD_MAP_TOOL;
  testsupport::TempDir dir;
  const std::string png = (dir.path() / "map.png").string();
  const std::string a = run("'" + tool + "' 12345 67890 -70 0 '" + png + "' 1");
  const std::string b = run("'" + tool + "' 12345 67890 -70 0");
  ASSERT_NE(a.find("chunk -70 "), std::string::npos) << a;
  EXPECT_EQ(a, b);
  EXPECT_TRUE(std::filesystem::exists(png));
  EXPECT_NE(run("'" + tool + "' 12346 67890 -70 0"), a) << "another seed, another world";

  // A world built here, in another order, prints the same lines.
  auto w = terrain_test::seeded_world(12345, 67890, 1);
  for (int cx = 0; cx >= -70; --cx) w->terrain._generate_chunk({cx, 0});
  for (int cx : {-70, -33, 0}) {
    char line[128];
    std::snprintf(line, sizeof line, "chunk %d %s %016" PRIx64 "\n", cx,
                  world_model::biome_name(w->terrain._biome_for_chunk({cx, 0})), terrain_test::chunk_digest(*w, cx));
    EXPECT_NE(a.find(line), std::string::npos) << line;
  }
}

TEST(WorldMapTool, RefusesBadArguments) {
  const std::string tool = VORBLE_WORLD_MAP_TOOL;
  EXPECT_NE(std::system(("'" + tool + "' 1 2 5 0 >/dev/null 2>&1").c_str()), 0);
  EXPECT_NE(std::system(("'" + tool + "' x 2 0 0 >/dev/null 2>&1").c_str()), 0);
}

}  // namespace
