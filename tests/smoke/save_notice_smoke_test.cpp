// The real game through the test driver: a saved world whose player file is damaged is loaded from the
// lobby. The world screen tells the player across the top of the view, the damaged file is kept beside its
// name, and the player starts afresh. The capture stays in the artifacts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game/session/player_save.hpp"
#include "support/window_driver.hpp"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SaveNoticeSmoke, ADamagedPlayerFileIsKeptAndTheWorldScreenSaysSo) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  testsupport::DriverRun run(testsupport::fresh_folder(VORBLE_ARTIFACTS, "save_notice"));
  run.entropy_seed = 8;
  const fs::path data = run.data() / "vorble";
  const std::string damaged = R"({"hotbar":[{"id":3,"count":5})";
  write(data / "worlds/W/world.json", R"({"world_seed":5,"appearance_seed":6,"world_id":"w-1"})");
  write(data / game::PlayerSave::DIR / "w-1.json", damaged);

  constexpr int SHOWN = 90;
  run.script.click(20, "WorldName").type(22, "W").click(26, "LoadBtn");
  run.script.locate(SHOWN, "SaveNotice").shot(SHOWN, "notice.png").quit(SHOWN + 1);
  const testsupport::DriverResult r = testsupport::run_driver(run);
  ASSERT_EQ(r.exit_code, 0) << r.log;

  const auto notice = r.located(SHOWN, "SaveNotice");
  ASSERT_TRUE(notice) << r.log;
  EXPECT_TRUE(notice->visible);
  EXPECT_NE(r.log.find("could not read player_saves/w-1.json"), std::string::npos) << r.log;
  EXPECT_EQ(read(data / game::PlayerSave::DIR / "w-1.json.unreadable-1"), damaged);
  ASSERT_TRUE(r.shot("notice.png")) << "no capture in " << r.folder;
}

}  // namespace
