// The landing step in a running world: a still player dropped from a height lands with a step of the surface
// under its feet on its "footsteps" player, as loud as the height says, lower from six blocks, never over a hurt
// sound, and the volume stays for the steps that follow.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/null_audio.hpp"
#include "engine/physics/kinematic_body.hpp"
#include "game/boot.hpp"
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
  Harness h{[] {
    Harness::Opts o = opts();
    o.boot = game::boot;  // the game's own installers: the player's sounds are wired as the shipped game wires them
    return o;
  }()};
  Instance& host = host_world(h, "Drops");
  game::Player* me = nullptr;
  world_model::Cell pad;

  RealWorld() {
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

}  // namespace
