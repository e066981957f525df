// The landing step in a running world: a still player dropped from a height lands with a step of the surface
// under its feet on its "footsteps" player, as loud as the height says, lower from six blocks, never over a hurt
// sound, and the volume stays for the steps that follow.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/null_audio.hpp"
#include "engine/physics/kinematic_body.hpp"
#include "game/assembly/boot.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/player/player.hpp"
#include "game/player/player_sounds.hpp"
#include "game/world_model/tiles.hpp"

namespace {

using namespace hosting_test;
using eng::AudioRecord;

constexpr double CELL = world_model::CELL_SIZE_PX;
constexpr int PAD_ROWS_ABOVE_PLAYER = 30;  // high in the open sky of the player's own chunk
constexpr double FEET_BELOW_ORIGIN = 26.0;

struct RealWorld {
  Harness h;
  Instance& host = host_world(h, "Drops");
  game::Player* me = nullptr;
  world_model::Cell pad;

  explicit RealWorld(const std::filesystem::path& assets_root = {}) : h([&] {
    Harness::Opts o = opts();
    o.boot = game::boot;  // the game's own installers: the player's sounds are wired as the shipped game wires them
    o.assets_root = assets_root;
    return o;
  }()) {
    EXPECT_TRUE(h.run_until([&] { return player() && player()->is_on_floor(); }, 600));
    me = player();
    // A stone pad under the player, well above the terrain, so the drop meets nothing but the pad.
    const world_model::Cell at = world(host)->ground->world_to_cell(me->global_position());
    pad = {at.x, at.y - PAD_ROWS_ABOVE_PLAYER};
    for (int dx = -3; dx <= 3; ++dx) world(host)->ground->set_cell({pad.x + dx, pad.y}, world_model::SRC, world_model::T_STONE);
    me->position = {world(host)->ground->cell_to_world(pad).x, stand_y()};
    me->velocity = {};
    EXPECT_TRUE(h.run_until([&] { return me->is_on_floor() && std::abs(me->position.y - stand_y()) < 2; }, 120));
    // The spawn excuses the first landing from damage: a hop uses the excuse up.
    drop(CELL * 0.4);
    h.frames(10);
  }
  game::Player* player() { return dynamic_cast<game::Player*>(hs(host).players.get(1)); }
  double stand_y() { return world(host)->ground->cell_rect_world(pad).position.y - FEET_BELOW_ORIGIN - eng::CONTACT_GAP_PX; }
  eng::NullAudio& audio() { return dynamic_cast<eng::NullAudio&>(host.ctx->audio()); }
  std::vector<AudioRecord> step_plays() {
    std::vector<AudioRecord> out;
    for (const AudioRecord& r : audio().records_of(AudioRecord::Kind::Play))
      if (r.stream.rfind("sounds/stone/", 0) == 0) out.push_back(r);
    return out;
  }
  // Lifts the still player so its feet fall `px` onto the pad, and runs until it has landed.
  void drop(double px) {
    ASSERT_TRUE(me->is_on_floor());
    audio().clear_records();
    me->position.y = stand_y() - px;
    me->velocity = {};
    ASSERT_TRUE(h.run_until([&] { return !me->is_on_floor(); }, 5));
    ASSERT_TRUE(h.run_until([&] { return me->is_on_floor(); }, 600));
  }
};

TEST(PlayerLanding, AStillPlayerDroppedFromAHeightLandsWithAStepAsLoudAsTheHeight) {
  struct Row {
    int blocks;
    double volume_db, pitch;
  };
  // Harmless heights: fall damage is moved out of the way so no hurt sound stands in the landing's way.
  RealWorld w;
  w.me->cli_set_max_fall(99);
  for (const Row r : {Row{2, -6.4, 1.0}, Row{0, -10.0, 1.0}, Row{5, -1.0, 1.0}, Row{6, 0.0, 0.9}, Row{12, 0.0, 0.9},
                      Row{1, -8.2, 1.0}}) {
    SCOPED_TRACE(r.blocks);
    w.drop(r.blocks * CELL + CELL * 0.4);
    const auto plays = w.step_plays();
    ASSERT_FALSE(plays.empty()) << "no landing step was heard";
    EXPECT_EQ(plays.front().bus, "SFX");
    EXPECT_NEAR(plays.front().volume_db, r.volume_db, 1e-9);
    EXPECT_DOUBLE_EQ(plays.front().pitch, r.pitch);
    // The steps after the landing keep its volume.
    eng::AudioPlayer2D* steps = game::sound_player(*w.me, "footsteps");
    ASSERT_TRUE(steps);
    EXPECT_NEAR(steps->volume_db, r.volume_db, 1e-9);
    w.h.frames(5);
  }
}

TEST(PlayerLanding, AHurtfulLandingSetsTheVolumeButItsStepNeverPlaysOverTheHurtSound) {
  RealWorld w;
  ASSERT_EQ(w.me->MAXIMUM_BLOCK_FALL, 5);
  w.drop(7 * CELL + CELL * 0.4);
  EXPECT_LT(w.me->health, 10) << "seven blocks hurt";
  EXPECT_TRUE(w.step_plays().empty());
  EXPECT_NEAR(game::sound_player(*w.me, "footsteps")->volume_db, 0.0, 1e-9);
  EXPECT_NEAR(game::landing_step_volume_db(3), -4.6, 1e-9);
}

// A 16-bit mono WAV of `samples` samples of one value.
void write_wav(const std::filesystem::path& file, int samples, int16_t value) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t data = uint32_t(samples) * 2;
  out.write("RIFF", 4);
  u32(36 + data);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(44100);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(data);
  for (int i = 0; i < samples; ++i) u16(uint16_t(value));
}

TEST(PlayerLanding, AStepSoundPlacedUnderAssetsIsWhatTheLandingPlays) {
  testsupport::TempDir pkg("vorble-sounds");
  constexpr int SAMPLES = 1234;
  for (const std::string& path : *game::surface_banks(world_model::TileMaterial::Stone).hits)
    write_wav(pkg.path() / path, SAMPLES, 4321);
  RealWorld w(pkg.path());
  w.drop(2 * CELL + CELL * 0.4);
  ASSERT_FALSE(w.step_plays().empty());
  const auto& stream = game::sound_player(*w.me, "footsteps")->stream;
  ASSERT_TRUE(stream);
  ASSERT_EQ(stream->pcm.size(), size_t(SAMPLES));
  EXPECT_EQ(stream->pcm.front(), 4321);
}

}  // namespace
