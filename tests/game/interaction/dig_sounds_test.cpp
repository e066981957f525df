// The dig sound of the host's break: heard once, at the block, by the machines whose players stand within
// 1200 px of it, with a sound of the block's material; a forged material or position plays nothing.
#include "game/interaction/dig_sounds.hpp"

#include <gtest/gtest.h>

#include "engine/audio/null_audio.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/world_model/items.hpp"

namespace {

using namespace hosting_test;
using eng::AudioRecord;
using world_model::Cell;

std::vector<AudioRecord> dig_plays(Instance& i, const std::string& prefix) {
  std::vector<AudioRecord> out;
  for (const AudioRecord& r : dynamic_cast<eng::NullAudio&>(i.ctx->audio()).records_of(AudioRecord::Kind::Play))
    if (r.stream.rfind(prefix, 0) == 0) out.push_back(r);
  return out;
}

TEST(DigSounds, TheHostsBreakIsHeardOnlyWithinHearingAndSoundsLikeItsMaterial) {
  EXPECT_EQ(game::interaction::peers_within_hearing({{1, {0, 0}}, {7, {1200, 0}}, {9, {0, 1201}}}, {0, 0}),
            (std::vector<eng::PeerId>{1, 7}));

  Harness h(opts());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(c1, 2); }));
  h.frames(30);
  game::World& w = *world(host);
  const eng::PeerId id1 = c1.net().unique_id();
  // The joiner walks far off; the host's player stays by the block.
  eng::Entity2D* far = hs(host).players.get(id1);
  ASSERT_TRUE(far);
  eng::Entity2D* me = hs(host).players.get(1);
  const Cell block = w.ground->world_to_cell(me->global_position()) + Cell{1, 0};
  far->position.x = me->global_position().x + 5000;
  w.ground->set_cell(block, world_model::SRC, world_model::T_LOG);
  ASSERT_TRUE(w.breaking._server_break_cell(block, game::hosting::SERVER_ID, world_model::ITEM_NONE));
  h.frames(3);
  const auto heard = dig_plays(host, "sounds/wood/Wood_dig");
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].bus, "SFX");
  EXPECT_DOUBLE_EQ(heard[0].volume_db, 0.0);
  EXPECT_TRUE(heard[0].positional);
  EXPECT_NEAR(heard[0].position.x, w.ground->cell_to_world(block).x, 1e-6);
  EXPECT_TRUE(dig_plays(c1, "sounds/wood/").empty()) << "out of hearing";

  // Back within hearing, the joiner's machine plays it too, sent by the host.
  far->position = me->global_position() + eng::Vec2{600, 0};
  w.ground->set_cell(block, world_model::SRC, world_model::T_LOG);
  ASSERT_TRUE(w.breaking._server_break_cell(block, game::hosting::SERVER_ID, world_model::ITEM_NONE));
  ASSERT_TRUE(h.run_until([&] { return !dig_plays(c1, "sounds/wood/Wood_dig").empty(); }));
  const auto relayed = dig_plays(c1, "sounds/wood/Wood_dig");
  ASSERT_EQ(relayed.size(), 1u);
  EXPECT_EQ(relayed[0].bus, "SFX");
  EXPECT_NEAR(relayed[0].position.x, w.ground->cell_to_world(block).x, 1e-6);
  EXPECT_EQ(dig_plays(host, "sounds/wood/Wood_dig").size(), 2u);

  // What arrives from the network is checked: an unknown material or a position that is no number plays nothing.
  game::World& w1 = *world(c1);
  w1.cli_play_dig_material("lava", {0, 0});
  w1.cli_play_dig_material("stone", {std::nan(""), 0});
  w1.cli_play_dig_material("snow", {10, 20});
  EXPECT_TRUE(dig_plays(c1, "sounds/stone/").empty());
  EXPECT_EQ(dig_plays(c1, "sounds/snow/Snow_dig").size(), 1u);
}

}  // namespace
