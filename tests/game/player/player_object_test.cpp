// The player object's shape: name, owner, role, children, camera authority and the character switch.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics_queries.hpp"
#include "game/player/peer_identity.hpp"
#include "game/player/player_replication.hpp"
#include "player_fixture.hpp"

namespace {

using game::CharacterKind;
using game::Player;
using player_test::Scene;

// Counts the body shapes that are switched on, asking for the collider of each entry in
// game::characters(). The pointer is not checked, so a listed character without a collider crashes
// the test instead of failing it.
int enabled_shapes(const Player& p) {
  int n = 0;
  for (const auto& c : game::characters()) n += p.collider(c.kind)->disabled ? 0 : 1;
  return n;
}

TEST(PlayerObject, IsNamedOwnedAndPlacedUnderTheWorld) {
  Scene s;
  Player* p = s.spawn({100, 50}, 0, 7);
  s.frames();
  EXPECT_EQ(p->name(), "Player_7");
  EXPECT_EQ(p->parent(), s.world);
  EXPECT_EQ(p->owner_peer(), 7);
  EXPECT_EQ(p->sprite->owner_peer(), 7);
  EXPECT_TRUE(p->has_role("player"));
  EXPECT_EQ(p->z_index, 3);
  EXPECT_FALSE(p->z_relative);
  EXPECT_EQ(p->position, eng::Vec2(100, 50));
  ASSERT_NE(p->hurtbox(), nullptr);
  EXPECT_EQ(p->hurtbox()->name(), "Hurtbox");
  EXPECT_EQ(p->hurtbox()->collision_layer, eng::HURTBOX_MASK);
  // An empty mask means the hurtbox looks for nothing itself. It is there to be found by others,
  // which takes both its layer and monitorable.
  EXPECT_EQ(p->hurtbox()->collision_mask, 0u);
  EXPECT_TRUE(p->hurtbox()->monitorable);
  EXPECT_EQ(p->safe_margin, Player::SAFE_MARGIN_PX);
}

TEST(PlayerObject, CameraIsEnabledOnlyOnTheOwnersMachine) {
  Scene s;
  // This machine counts as peer 1, so the first player is owned here and the second, with peer 5,
  // is a copy of someone else's.
  Player* mine = s.spawn({0, 0}, 0, 1);
  Player* theirs = s.spawn({200, 0}, 0, 5);
  s.frames();
  EXPECT_TRUE(mine->cam->enabled());
  EXPECT_FALSE(theirs->cam->enabled());
  EXPECT_TRUE(mine->cam->is_current());
}

TEST(PlayerCharacters, EveryValueEnablesExactlyItsOwnColliderAndOffsets) {
  Scene s;
  Player* p = s.spawn({0, 0});
  struct Row {
    int k;
    CharacterKind want;
    const game::AnimOffsets* offsets;
  };
  // Numbers that match no character, below the range or above it, must fall back to DOVVIN with
  // its collider and offsets.
  std::vector<Row> rows{{-1, CharacterKind::DOVVIN, &game::ANIM_X_OFFSETS},
                        {20, CharacterKind::DOVVIN, &game::ANIM_X_OFFSETS},
                        {1000, CharacterKind::DOVVIN, &game::ANIM_X_OFFSETS}};
  for (const auto& c : game::characters()) rows.push_back({int(c.kind), c.kind, c.offsets});
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "kind " << r.k);
    // One player goes through all the rows, so a shape, glow or shading left over from an earlier
    // kind shows up as a failure in a later row.
    p->apply_kind(r.k);
    EXPECT_EQ(p->_character, r.want);
    EXPECT_EQ(enabled_shapes(*p), 1);
    EXPECT_FALSE(p->collider(r.want)->disabled);
    EXPECT_EQ(p->_active_collider(), p->collider(r.want));
    EXPECT_EQ(p->_active_collider()->name(), game::character_info(r.want).shape_name);
    EXPECT_EQ(p->_offsets, r.offsets);
    EXPECT_EQ(p->krundy_glow->visible, r.want == CharacterKind::KRUNDY);
    EXPECT_EQ(p->sprite->unshaded, r.want == CharacterKind::KRUNDY);
    ASSERT_NE(p->sprite->frames, nullptr);
    for (auto anim : game::ANIM_NAMES) EXPECT_TRUE(p->sprite->frames->has(anim)) << anim;
  }
}

eng::Rect2 box_of(const eng::CollisionShape& s) { return s.world_shape().bounds(); }

// Equal centres and a triple width mean the hurtbox sticks out by one body width on each side: a
// shape 10 wide gets a hurtbox 30 wide.
TEST(PlayerCharacters, TheHurtboxIsThreeTimesAsWideAsTheActiveShapeAndAsTall) {
  Scene s;
  Player* p = s.spawn({0, 0});
  for (const auto& c : game::characters()) {
    SCOPED_TRACE(std::string(c.name));
    p->apply_kind(int(c.kind));
    const eng::CollisionShape* active = p->_active_collider();
    auto hurt = p->hurtbox()->world_box();
    ASSERT_TRUE(hurt);
    const eng::Rect2 body = box_of(*active);
    EXPECT_NEAR(hurt->size.x, 3 * body.size.x, 1e-9);
    EXPECT_NEAR(hurt->size.y, body.size.y, 1e-9);
    EXPECT_NEAR(hurt->center().x, body.center().x, 1e-9);
    EXPECT_NEAR(hurt->center().y, body.center().y, 1e-9);
    // Areas on the hurtbox layer find it, and the body itself is not on that layer.
    auto found = s.ctx.physics().point(p->global_position() + active->position, eng::HURTBOX_MASK, true, true, 8);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].collider, p->hurtbox());
  }
}

TEST(PlayerCharacters, TurningMirrorsTheBodyShapesButNotTheHurtbox) {
  Scene s;
  s.ground(-10, 10, 1, 1);
  Player* p = s.spawn({0, Scene::standing_y(1)}, int(CharacterKind::MUFTIK));
  s.frames(2);
  const double shape_x = p->_active_collider()->position.x;
  // MUFTIK is used because its shape sits off centre. With an offset of 0 the mirrored position
  // would equal the old one and the turn would prove nothing.
  ASSERT_GT(shape_x, 0);
  // Reads the position afresh on every call. The cast is unchecked and relies on the hurtbox's
  // first child being an Entity2D.
  auto hurt_shape_of = [p] { return static_cast<eng::Entity2D*>(p->hurtbox()->children().at(0))->position; };
  const eng::Vec2 hurt_shape = hurt_shape_of();
  s.press("left");
  s.frames(3);
  EXPECT_TRUE(p->sprite->flip_h);
  EXPECT_EQ(p->_active_collider()->position.x, -shape_x);
  // DOVVIN's collider is disabled here, yet it has to turn to the left along with the active one.
  EXPECT_EQ(p->collider(CharacterKind::DOVVIN)->position.x, -std::fabs(p->collider(CharacterKind::DOVVIN)->position.x));
  EXPECT_EQ(hurt_shape_of(), hurt_shape);
  // The walk's offset is mirrored too (MUFTIK walks at 0, runs at 2); the run shows after both transitions.
  s.press("ui_run");
  s.frames(40);
  EXPECT_EQ(p->sprite->animation(), "run");
  EXPECT_EQ(p->sprite->position.x, -2.0);
}

TEST(PlayerCharacters, KrundyHasNoOxygen) {
  Scene s;
  Player* p = s.spawn({0, 0}, int(CharacterKind::KRUNDY));
  EXPECT_EQ(p->oxygen, 0);
  // A TROSK player is the contrast: it starts with 5, so the 0 above belongs to KRUNDY and is not
  // simply the starting value of every player.
  Player* q = s.spawn({0, 0}, int(CharacterKind::TROSK), 4);
  EXPECT_EQ(q->oxygen, 5);
}

TEST(PlayerCharacters, OnlyTheOwnerDropsTheOtherCharactersSets) {
  Scene s;
  Player* mine = s.spawn({0, 0}, 0, 1);
  Player* theirs = s.spawn({0, 0}, 0, 3);
  // Both players start with kind 0 and switch twice, going through DOVVIN, SMOVEL and HEXO. Of
  // these three the owner's cache keeps the last, the copy's all.
  for (Player* p : {mine, theirs}) {
    p->apply_kind(int(CharacterKind::SMOVEL));
    p->apply_kind(int(CharacterKind::HEXO));
  }
  EXPECT_FALSE(mine->asset_cached(game::DOVVIN_PATH));
  EXPECT_FALSE(mine->asset_cached(game::SMOVEL_PATH));
  EXPECT_TRUE(mine->asset_cached(game::HEXO_PATH));
  for (auto path : {game::DOVVIN_PATH, game::SMOVEL_PATH, game::HEXO_PATH})
    EXPECT_TRUE(theirs->asset_cached(path)) << path;
  EXPECT_NE(mine->sprite->frames, nullptr);
  EXPECT_NE(theirs->sprite->frames, nullptr);
}

TEST(PlayerAssetCache, EvictsTheOldestEntryPast48ButNeverACharacterSet) {
  Scene s;
  for (int i = 0; i < 60; ++i) {
    const std::string path = "test/res" + std::to_string(i);
    s.ctx.assets().catalog().add_resource<eng::AnimationSet>(
        path, [](eng::Assets&, std::string_view) { return std::make_shared<eng::AnimationSet>(); });
  }
  Player* p = s.spawn({0, 0}, 0, 3);  // not owned here: keeps every character set it loads
  // The character sets go in first, which makes them the oldest entries. Eviction by age alone
  // would throw them out before any test set.
  for (const auto& c : game::characters()) p->_sprite_frames(c.anim_path);
  for (int i = 0; i < 60; ++i) ASSERT_NE(p->_sprite_frames("test/res" + std::to_string(i)), nullptr);
  EXPECT_EQ(p->asset_cache_size(), Player::ASSET_CACHE_MAX);
  EXPECT_FALSE(p->asset_cached("test/res0"));
  EXPECT_TRUE(p->asset_cached("test/res59"));
  for (const auto& c : game::characters()) EXPECT_TRUE(p->asset_cached(c.anim_path));
  EXPECT_EQ(p->_sprite_frames("no/such/set"), nullptr);
  EXPECT_FALSE(p->asset_cached("no/such/set"));
  EXPECT_EQ(p->_sprite_frames(""), nullptr);
  p->_cleanup_asset_cache();
  EXPECT_EQ(p->asset_cache_size(), 4u);  // DOVVIN (also the current set), KRUNDY, SMOVEL, TROSK
}

TEST(PlayerReplication, FieldsCarryPositionAnimationFacingAndOffsetToACopy) {
  Scene s;
  s.ground(-10, 10, 1, 1);
  Player* mine = s.spawn({0, Scene::standing_y(1)}, 0, 1);
  // The copy starts far from the owner's player, so equal positions afterwards can only come from
  // the fields.
  Player* copy = s.spawn({500, -500}, 0, 2);
  s.press("left");
  s.frames(30);  // past the "towalk" transition
  auto from = game::replicated_fields(*mine);
  auto to = game::replicated_fields(*copy);
  ASSERT_EQ(from.size(), to.size());
  // The two lists are matched by index, so replicated_fields has to return the same fields in the
  // same order for every player. Values go straight from getter to setter, with no network
  // between.
  for (size_t i = 0; i < from.size(); ++i) to[i].set(from[i].get());
  EXPECT_EQ(copy->position, mine->position);
  EXPECT_EQ(copy->sprite->animation(), "walk");
  EXPECT_TRUE(copy->sprite->flip_h);
  EXPECT_EQ(copy->sprite->position, mine->sprite->position);
  // Values of the wrong shape leave the copy as it was.
  for (auto& f : to) f.set(eng::Record("junk"));
  // Two numbers are the shape a position could have, but one is NAN. If it got through, the
  // position check would fail, because NAN equals nothing.
  for (auto& f : to) f.set(eng::Record::array({NAN, 1.0}));
  EXPECT_EQ(copy->position, mine->position);
  EXPECT_EQ(copy->sprite->animation(), "walk");
}

TEST(PlayerObject, TheWorldGivesEveryNewPlayerItsHooksBeforeItStarts) {
  Scene s;
  Player* mine = s.spawn({0, 0}, 0, 1);
  Player* other = s.spawn({0, 0}, 0, 2);
  // Peer 2 is not this machine, so the copies get their hooks as well as the player owned here.
  for (Player* p : {mine, other}) {
    SCOPED_TRACE(p->name());
    // Water, statistics and sounds, as the world's assembly installs them.
    EXPECT_TRUE(p->hooks.measure_water && p->hooks.swim_rule);
    EXPECT_TRUE(p->hooks.apply_damage && p->hooks.hud_start);
    EXPECT_TRUE(p->hooks.sample_surface && p->hooks.footstep_cadence);
    EXPECT_NE(p->find("Vitals"), nullptr);
  }
}

}  // namespace
