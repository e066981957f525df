// The player object's shape: name, owner, role, children, camera authority and the character switch.
#include <gtest/gtest.h>

#include "game/player/peer_identity.hpp"
#include "player_fixture.hpp"

namespace {

using game::CharacterKind;
using game::Player;
using player_test::Scene;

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
  EXPECT_EQ(p->hurtbox()->collision_mask, 0u);
  EXPECT_TRUE(p->hurtbox()->monitorable);
  EXPECT_EQ(p->safe_margin, Player::SAFE_MARGIN_PX);
}

TEST(PlayerObject, CameraIsEnabledOnlyOnTheOwnersMachine) {
  Scene s;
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
  std::vector<Row> rows{{-1, CharacterKind::DOVVIN, &game::ANIM_X_OFFSETS},
                        {20, CharacterKind::DOVVIN, &game::ANIM_X_OFFSETS},
                        {1000, CharacterKind::DOVVIN, &game::ANIM_X_OFFSETS}};
  for (const auto& c : game::characters()) rows.push_back({int(c.kind), c.kind, c.offsets});
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "kind " << r.k);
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
}  // namespace
