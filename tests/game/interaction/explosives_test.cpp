// Dynamite, crystals and explosions on a host and a joiner: the damage table, the square a blast breaks
// (with chains, spared and unbreakable cells, and drops as a break without a tool gives them), the lighter's
// rules, the crystal's support, the push and damage on a player, a chain of fifty charges, and the boom bucket.
#include "game/interaction/explosives.hpp"

#include <gtest/gtest.h>

#include "engine/audio/null_audio.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/assembly/boot.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/player/player.hpp"
#include "game/world_model/items.hpp"

namespace {

using namespace hosting_test;
using namespace world_model;
using game::interaction::blast_hit_at;

constexpr Cell C{8, -70};  // far above the ground near column 0

TEST(Explosives, DamageAndPushFallOffWithDistance) {
  struct Row {
    double d;
    std::optional<int> damage;
    double push;
  };
  const Row rows[] = {{0, 6, 0}, {111, 3, 450}, {222, 1, 0}, {223, std::nullopt, 0}, {55.5, 5, 675}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.d);
    const auto hit = blast_hit_at({100, 100}, {100 + r.d, 100}, DYN_RADIUS_PX, 6, 900);
    ASSERT_EQ(hit.has_value(), r.damage.has_value());
    if (!hit) continue;
    EXPECT_EQ(hit->damage, *r.damage);
    EXPECT_NEAR(hit->push.x, r.push, 1e-9);
    EXPECT_DOUBLE_EQ(hit->push.y, 0);
  }
  // The crystal's 370 px: the clicker two cells off is hurt.
  EXPECT_TRUE(blast_hit_at({0, 0}, {148, 0}, CRYSTAL_DAMAGE_RADIUS_PX, 6, 900));
}

struct HostFixture {
  Harness h{[] {
    Harness::Opts o = opts();
    o.boot = game::boot;
    return o;
  }()};
  Instance& host = host_world(h);
  game::World& w = *world(host);
  int64_t first_drop = 0;
  HostFixture() {
    h.frames(2);
    first_drop = w.pickups.next_pickup_id();
  }
  // The items of the dropped-item records the host made since the fixture started.
  std::vector<int> drops() const {
    std::vector<int> out;
    for (const auto& [id, r] : w.pickups.server_pickups())
      if (id >= first_drop) out.push_back(int(r.item_id));
    return out;
  }
  void put(Cell c, AtlasCoords ac) { w.edits.broadcast_set_cell(c, ac); }
  bool empty(Cell c) const { return w.ground->cell_source(c) < 0; }
  AtlasCoords at(Cell c) const { return w.ground->cell_atlas(c); }
  game::Player& me() { return *dynamic_cast<game::Player*>(hs(host).players.get(1)); }
};

TEST(Explosives, ADynamiteBlastBreaksItsSquareLightsOtherChargesAndSparesWhatCannotBreak) {
  HostFixture f;
  // A 9 x 9 patch of logs around the charge, a second charge two cells right, stone, water and cave wall.
  for (int dx = -4; dx <= 4; ++dx)
    for (int dy = -4; dy <= 4; ++dy) f.put({C.x + dx, C.y + dy}, T_LOG);
  f.put(C, T_DYNAMITE);
  const Cell other{C.x + 2, C.y}, stone{C.x - 1, C.y}, water{C.x, C.y + 3}, wall{C.x - 3, C.y - 3};
  f.put(other, T_DYNAMITE);
  f.put(stone, T_STONE);
  f.put(water, T_WATER);
  f.put(wall, T_CAVESTONE);
  f.w.explosives._server_ignite_dynamite(C, DYN_FUSE_SEC);
  // 2.6 s at 60 frames a second.
  f.h.frames(155);
  EXPECT_EQ(f.at(C), T_DYNAMITE);
  f.h.frames(3);
  EXPECT_TRUE(f.empty(C));
  // The other charge is lit with a chain fuse, not broken.
  EXPECT_EQ(f.at(other), T_DYNAMITE);
  ASSERT_TRUE(f.w.explosives.fuse_left(other));
  EXPECT_GE(*f.w.explosives.fuse_left(other), DYN_CHAIN_MIN - 0.1);
  EXPECT_LE(*f.w.explosives.fuse_left(other), DYN_CHAIN_MAX);
  // Every other cell within 3 broke: logs dropped (a break without a tool), stone left cave wall and dropped
  // nothing, water and cave wall stayed; the ring at 4 stands. The charge itself dropped nothing.
  for (int dx = -3; dx <= 3; ++dx)
    for (int dy = -3; dy <= 3; ++dy) {
      const Cell c{C.x + dx, C.y + dy};
      if (c == other || c == water || c == wall || c == stone) continue;
      EXPECT_TRUE(f.empty(c)) << dx << "," << dy;
    }
  EXPECT_EQ(f.at(stone), T_CAVESTONE);
  EXPECT_EQ(f.at(water), T_WATER);
  EXPECT_EQ(f.at(wall), T_CAVESTONE);
  EXPECT_EQ(f.at({C.x + 4, C.y}), T_LOG);
  EXPECT_EQ(f.at({C.x, C.y - 4}), T_LOG);
  EXPECT_EQ(f.drops(), std::vector<int>(49 - 5, ITEM_LOG));
  // The second charge goes off within its chain fuse.
  f.h.frames(46);
  EXPECT_TRUE(f.empty(other));
  EXPECT_EQ(f.w.explosives.lit_count(), 0u);
}

TEST(Explosives, TheLighterLightsOnlyDynamiteInReachAndABlastHurtsAndPushesPlayers) {
  HostFixture f;
  game::Player& me = f.me();
  const eng::Vec2 centre = f.w.ground->cell_to_world(C);
  f.put(C, T_DYNAMITE);
  f.put({C.x + 1, C.y + 1}, T_LOG);
  me.position = centre + eng::Vec2{3 * 74.0, 0};
  // Three cells away, or not the lighter, or not dynamite: nothing.
  f.w.explosives._server_request_ignite(1, C, ITEM_LIGHTER);
  f.w.explosives._server_request_ignite(1, {C.x + 1, C.y + 1}, ITEM_LIGHTER);
  me.position = centre + eng::Vec2{2 * 74.0, 0};
  f.w.explosives._server_request_ignite(1, C, ITEM_WOODEN_PICKAXE);
  EXPECT_EQ(f.w.explosives.lit_count(), 0u);
  f.w.explosives._server_request_ignite(1, C, ITEM_LIGHTER);
  EXPECT_NEAR(*f.w.explosives.fuse_left(C), DYN_FUSE_SEC, 1e-9);
  // Lit again: the fuse stays.
  f.h.frames(6);
  f.w.explosives._server_request_ignite(1, C, ITEM_LIGHTER);
  EXPECT_LT(*f.w.explosives.fuse_left(C), DYN_FUSE_SEC - 0.05);
  // The fuse sound played once, at the charge.
  int fuses = 0;
  for (const auto& r : dynamic_cast<eng::NullAudio&>(f.host.ctx->audio()).records_of(eng::AudioRecord::Kind::Play))
    if (r.stream == FUSE) ++fuses;
  EXPECT_EQ(fuses, 1);
  // 111 px off when it goes: 3 half-hearts and a push of 450 px/s away from it.
  me.hunger = 5;
  f.w.explosives._server_detonate_dynamite(C);  // straight away, with the player placed
  EXPECT_EQ(me.health, 8);  // two cells off: ceil(6 x 74 / 222) = 2
  me.health = 10;
  f.put(C, T_DYNAMITE);
  me.position = centre + eng::Vec2{111, 0};
  f.w.explosives._server_detonate_dynamite(C);
  EXPECT_EQ(me.health, 7);
  EXPECT_NEAR(me.velocity.x, 450, 1e-6);
}

TEST(Explosives, ACrystalSparesItsSupportAndLeavesNoItem) {
  HostFixture f;
  for (int dx = -3; dx <= 3; ++dx)
    for (int dy = -3; dy <= 3; ++dy) f.put({C.x + dx, C.y + dy}, T_DEEP);
  f.put(C, T_VORBLE_CRYSTAL);
  const Cell support{C.x, C.y + 1};
  f.put(support, T_STONE);
  f.me().position = f.w.ground->cell_to_world({C.x + 2, C.y - 1});
  f.me().hunger = 5;
  f.w.explosives._server_request_explode_crystal(1, C);
  EXPECT_TRUE(f.empty(C));
  EXPECT_EQ(f.at(support), T_STONE);
  EXPECT_TRUE(f.w.mining.state()._protected_cells.empty());
  // Dirt around left cave wall and dropped dirt; the crystal itself dropped nothing.
  EXPECT_EQ(f.at({C.x - 3, C.y - 3}), T_CAVESTONE);
  EXPECT_EQ(f.drops(), std::vector<int>(47, ITEM_DIRT));
  // The clicker, two cells off, was hurt.
  EXPECT_LT(f.me().health, 10);
}

TEST(Explosives, AChainOfFiftyChargesBreaksEveryOneAndTheirSoundsMerge) {
  HostFixture f;
  Instance& client = join(f.h, "c");
  ASSERT_TRUE(f.h.run_until([&] { return has_players(client, 2); }));
  f.h.frames(10);
  std::vector<Cell> charges;
  for (int i = 0; i < 50; ++i) charges.push_back({C.x + (i % 10) * 2, C.y + (i / 10) * 2});
  for (const Cell c : charges) f.put(c, T_DYNAMITE);
  f.w.explosives._server_ignite_dynamite(charges.front(), DYN_FUSE_SEC);
  // The first fuse, then generations of chain fuses of at most 0.75 s each.
  for (int s = 0; s < 20 && f.w.explosives.lit_count() > 0; ++s) f.h.frames(60);
  EXPECT_EQ(f.w.explosives.lit_count(), 0u);
  f.h.frames(10);
  for (const Cell c : charges) {
    EXPECT_TRUE(f.empty(c)) << c.x << "," << c.y;
    EXPECT_TRUE(world(client)->ground->cell_source(c) < 0) << c.x << "," << c.y;
  }
  EXPECT_TRUE(f.drops().empty());
  // Every peer heard fewer sounds than blasts: those within 0.08 s of each other merged.
  for (Instance* i : {&f.host, &client}) {
    int booms = 0;
    for (const auto& r : dynamic_cast<eng::NullAudio&>(i->ctx->audio()).records_of(eng::AudioRecord::Kind::Play))
      if (r.stream.rfind("sounds/explosion/Explosion", 0) == 0) ++booms;
    EXPECT_GT(booms, 0) << i->tag;
    EXPECT_LT(booms, 50) << i->tag;
  }
}

TEST(Explosives, TheBoomBucketPlaysOneSoundAtTheMeanPositionQuieterAsMoreMerge) {
  const std::pair<int, double> gains[] = {{1, 8}, {2, 6}, {3, 8 - 2 * std::log2(3.0)}, {4, 4}, {8, 2}, {16, 0}, {32, 0}};
  for (const auto& [n, db] : gains) EXPECT_NEAR(explosion_gain_db(n), db, 1e-9) << n;
  HostFixture f;
  auto booms = [&] {
    std::vector<eng::AudioRecord> out;
    for (const auto& r : dynamic_cast<eng::NullAudio&>(f.host.ctx->audio()).records_of(eng::AudioRecord::Kind::Play))
      if (r.stream.rfind("sounds/explosion/Explosion", 0) == 0) out.push_back(r);
    return out;
  };
  f.w.explosives._queue_boom({0, 0});
  f.w.explosives._queue_boom({300, 0});
  f.w.explosives._queue_boom({0, 600});
  f.h.frames(3);
  EXPECT_TRUE(booms().empty());
  f.h.frames(3);  // 0.1 s
  ASSERT_EQ(booms().size(), 1u);
  EXPECT_NEAR(booms()[0].volume_db, 8 - 2 * std::log2(3.0), 1e-9);
  EXPECT_NEAR(booms()[0].position.x, 100, 1e-9);
  EXPECT_NEAR(booms()[0].position.y, 200, 1e-9);
  // One after the flush starts the next burst.
  f.w.explosives._queue_boom({50, 50});
  f.h.frames(6);
  ASSERT_EQ(booms().size(), 2u);
  EXPECT_NEAR(booms()[1].volume_db, 8, 1e-9);
}

}  // namespace
