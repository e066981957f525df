// The spyglass through the real hotbar: selecting it zooms this machine's own camera out with the raising
// sound, selecting another slot zooms back with the lowering one; a repeated call plays nothing; nothing of
// it reaches another peer.
#include "game/interaction/spyglass.hpp"

#include <gtest/gtest.h>

#include "engine/audio/null_audio.hpp"
#include "engine/render/camera.hpp"
#include "game/assembly/boot.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/items/hotbar.hpp"
#include "game/player/player.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/mining_tables.hpp"

namespace {

using namespace hosting_test;

int plays_of(Instance& i, std::string_view path) {
  int n = 0;
  for (const eng::AudioRecord& r : dynamic_cast<eng::NullAudio&>(i.ctx->audio()).records_of(eng::AudioRecord::Kind::Play))
    if (r.stream == path) ++n;
  return n;
}

game::Player* own(Instance& i) { return dynamic_cast<game::Player*>(hs(i).players.get(i.net().unique_id())); }

TEST(Spyglass, SelectingItZoomsOnlyTheLocalCameraOutAndBackWithOneSoundEach) {
  Harness::Opts o = opts();
  o.boot = game::boot;
  Harness h(o);
  Instance& host = host_world(h);
  Instance& client = join(h, "c");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(client, 2); }));
  h.frames(10);
  auto* hotbar = client.tree().first_in_role_as<game::items::Hotbar>("hotbar");
  ASSERT_TRUE(hotbar);
  game::Player& me = *own(client);
  ASSERT_TRUE(me.cam);
  const double host_zoom = own(host)->cam->zoom.x;
  hotbar->_set_selected(1);
  hotbar->slots()[0] = eng::Record{{"id", world_model::ITEM_SPYGLASS}, {"count", 1}};
  h.frames(2);
  hotbar->_set_selected(0);
  h.frames(6);  // 0.1 s: on the way
  EXPECT_LT(me.cam->zoom.x, 0.9);
  EXPECT_GT(me.cam->zoom.x, 0.5);
  h.frames(10);
  EXPECT_DOUBLE_EQ(me.cam->zoom.x, 0.5);
  EXPECT_DOUBLE_EQ(me.cam->zoom.y, 0.5);
  EXPECT_EQ(plays_of(client, world_model::SPYGLASS_USE_OGG), 1);
  // Again with the spyglass still raised: no sound, the zoom stays.
  world(client)->spyglass.cli_toggle_spyglass(true);
  h.frames(12);
  EXPECT_DOUBLE_EQ(me.cam->zoom.x, 0.5);
  EXPECT_EQ(plays_of(client, world_model::SPYGLASS_USE_OGG), 1);
  // Another slot: back to 1.0 with the lowering sound.
  hotbar->_set_selected(1);
  h.frames(12);
  EXPECT_DOUBLE_EQ(me.cam->zoom.x, 1.0);
  EXPECT_EQ(plays_of(client, world_model::SPYGLASS_STOP_OGG), 1);
  // The other peer's camera and sounds never moved.
  EXPECT_DOUBLE_EQ(own(host)->cam->zoom.x, host_zoom);
  EXPECT_EQ(plays_of(host, world_model::SPYGLASS_USE_OGG), 0);
  EXPECT_EQ(plays_of(host, world_model::SPYGLASS_STOP_OGG), 0);
  // A zoom the console set is put back to 1.0 by the next re-check, with the lowering sound.
  me.cam->zoom = {2.0, 2.0};
  world(client)->spyglass.cli_toggle_spyglass(false);
  h.frames(12);
  EXPECT_DOUBLE_EQ(me.cam->zoom.x, 1.0);
  EXPECT_EQ(plays_of(client, world_model::SPYGLASS_STOP_OGG), 2);
}

}  // namespace
