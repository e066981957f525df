// The life-saving item and eating across a host and two clients over loopback: a client's save keeps its
// player alive on every peer, the burst and the save sound reach the others through the host, the overlay
// shows on the saved player's machine alone, and a second lethal hit follows the protection and the replay.
#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/audio/null_audio.hpp"
#include "engine/input/input.hpp"
#include "engine/render/screen_layer.hpp"
#include "game/assembly/input_defaults.hpp"
#include "game/items/hotbar.hpp"
#include "game/player/character_art.hpp"
#include "game/player/eating.hpp"
#include "game/player/player_sounds.hpp"
#include "game/player/sound_relay.hpp"
#include "game/player/stats_hud.hpp"
#include "game/player/vitals.hpp"
#include "game/player/vitals_world.hpp"
#include "game/player/zou_world.hpp"
#include "game/world_model/items.hpp"
#include "three_peer_worlds.hpp"

namespace {

using eng::AudioRecord;
using eng::PeerId;
using eng::testkit::Instance;
using game::Player;
using game::World;

// What the game's boot registers for players.
void boot(eng::Context& ctx) {
  game::install_default_input_map(ctx.input());
  game::register_character_art(ctx.assets().catalog());
  game::register_hud_art(ctx.assets().catalog());
  game::register_player_sound_assets(ctx.assets().catalog());
}

struct Peers : player_test::ThreePeerWorlds {
  // Every machine has its HUD; the saved player's machine (the first client) holds `item` × `count`.
  Peers(int item, int count)
      : ThreePeerWorlds(
            boot,
            [](Instance& in, World& w) {
              auto* hud = in.screen()->make_child<eng::ScreenLayer>("HUD", 10, false);
              game::attach_vitals_hud(w, *hud);
              in.screen()->make_child<game::items::Hotbar>();
            },
            0) {
    auto& slots = hotbar(c1).slots();
    slots[0] = eng::Record{{"id", item}, {"count", count}, {"meta", eng::Record::object()}};
    h.frames(3);
    for (Instance* in : all) audio(*in).clear_records();
  }
  PeerId victim() const { return ids[1]; }
  game::items::Hotbar& hotbar(Instance& in) {
    return *dynamic_cast<game::items::Hotbar*>(in.tree().first_in_role("hotbar"));
  }
  int held() { return int(hotbar(c1).slots()[0].value("count", 0)); }
  Player& mine() { return *player(c1, victim()); }
  // The host hits the victim as a creature or an explosion does.
  void hit(int amount) {
    host.net().rpc_to(victim(), *player(host, victim()), "cli_receive_damage", amount, eng::Vec2{0, 0});
    h.frames(2);
  }
  static eng::NullAudio& audio(Instance& in) { return dynamic_cast<eng::NullAudio&>(in.ctx->audio()); }
  // The relayed one-shots of `path` a machine started since the last clear.
  static int relayed(Instance& in, const std::string& path) {
    int n = 0;
    for (const AudioRecord& r : audio(in).records_of(AudioRecord::Kind::Play))
      n += r.bus == eng::MASTER_BUS && r.stream == path;
    return n;
  }
  int bursts(Instance& in) {
    int n = 0;
    for (eng::Node* c : worlds[&in]->children()) n += c->name().rfind(game::ZOU_BURST_NAME, 0) == 0;
    return n;
  }
};

TEST(LifeSavingAcrossPeers, AClientsSaveKeepsItAliveEverywhereWithTheItemGoneAndTheCountdownRunning) {
  Peers t(world_model::ITEM_ZOU, 2);
  t.mine().health = 2;
  t.hit(999);

  EXPECT_EQ(t.mine().health, 1);
  EXPECT_EQ(t.mine().absorption, game::ZOU_SAVE_ABSORPTION);
  EXPECT_EQ(t.held(), 1) << "one item used up";
  const double left = game::eating_of(t.mine())._zou_iframe_t;
  EXPECT_GT(left, 0.0);
  EXPECT_LT(left, game::ZOU_IFRAMES) << "the countdown runs";
  for (Instance* in : t.all) {
    EXPECT_FALSE(t.player(*in, t.victim())->is_dead()) << in->tag;
    EXPECT_EQ(t.bursts(*in), 1) << in->tag << ": the green burst flies on every peer";
    EXPECT_EQ(game::is_zou_anim_active(*t.worlds[in]), in == &t.c1) << in->tag << ": the overlay is the saved machine's";
  }
  for (Instance* in : {&t.host, &t.c2}) EXPECT_EQ(Peers::relayed(*in, game::SAVE_SOUND_PATH), 1) << in->tag;
  EXPECT_EQ(Peers::relayed(t.c1, game::SAVE_SOUND_PATH), 0) << "the owner plays its own copy only";

  // A second lethal hit within the protection is ignored and uses nothing.
  t.h.frames(15);
  t.hit(999);
  EXPECT_EQ(t.held(), 1);
  EXPECT_EQ(t.mine().absorption, game::ZOU_SAVE_ABSORPTION);
  for (Instance* in : t.all) EXPECT_FALSE(t.player(*in, t.victim())->is_dead()) << in->tag;

  // Past the protection, while the save sound and the overlay still play: the save replays, using the last
  // item, with no new burst anywhere; the sound reaches the others again.
  t.h.frames(45);  // about 1.1 s after the save
  ASSERT_DOUBLE_EQ(game::eating_of(t.mine())._zou_iframe_t, 0.0);
  ASSERT_TRUE(game::is_zou_anim_active(*t.worlds[&t.c1]));
  for (Instance* in : t.all) Peers::audio(*in).clear_records();
  t.hit(999);
  EXPECT_EQ(t.held(), 0);
  EXPECT_EQ(t.mine().health, 1);
  EXPECT_EQ(t.mine().absorption, 2 * game::ZOU_SAVE_ABSORPTION) << "a replayed hit spends no absorption";
  for (Instance* in : t.all) {
    EXPECT_FALSE(t.player(*in, t.victim())->is_dead()) << in->tag;
    EXPECT_EQ(t.bursts(*in), 0) << in->tag;
  }
  for (Instance* in : {&t.host, &t.c2}) EXPECT_EQ(Peers::relayed(*in, game::SAVE_SOUND_PATH), 1) << in->tag;

  // With no item left, a lethal hit after the protection kills, and every peer sees it.
  t.h.frames(50);
  t.hit(999);
  ASSERT_TRUE(t.h.run_until([&] {
    for (Instance* in : t.all)
      if (!t.player(*in, t.victim())->is_dead()) return false;
    return true;
  }, 30));
}

TEST(LifeSavingAcrossPeers, AClientsMealSoundReachesTheOthersAndItsEffectsStayItsOwn) {
  Peers t(world_model::ITEM_GOLDEN_CAKE, 1);
  Player& me = t.mine();
  me.health = 5;
  me.hunger = 7;
  t.c1.ctx->input().action_press("eat");
  t.h.frames(2);
  t.c1.ctx->input().action_release("eat");
  ASSERT_TRUE(me.is_eating());
  EXPECT_EQ(t.held(), 0);
  for (Instance* in : {&t.host, &t.c2}) EXPECT_EQ(Peers::relayed(*in, game::EAT_SOUND_PATH), 1) << in->tag;
  EXPECT_EQ(Peers::relayed(t.c1, game::EAT_SOUND_PATH), 0);
  ASSERT_TRUE(t.h.run_until([&] { return !me.is_eating(); }, 120));
  EXPECT_EQ(me.health, 7);
  EXPECT_EQ(me.hunger, 10);
  EXPECT_EQ(me.absorption, 2);
}

}  // namespace
