// Ways a storage box used to lose items: a box too deep for a put, a carry at Leave or at death, answers that
// arrive after the panel closed, a take answered with a snapshot, and a box closed by walking away.
#include <gtest/gtest.h>

#include <optional>

#include "engine/net/memory_transport.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/player/damage.hpp"
#include "game/player/player.hpp"
#include "game/session/game_session.hpp"
#include "game/session/player_save.hpp"
#include "game/session/world_save.hpp"
#include "box_fixture.hpp"

namespace {

using namespace box_test;
using game::items::BoxDest;
namespace wm = world_model;

Record coal(int64_t n) { return {{"id", wm::ITEM_COAL}, {"count", n}}; }

int64_t count_of(const std::map<int64_t, int64_t>& t, int64_t id) {
  auto it = t.find(id);
  return it == t.end() ? 0 : it->second;
}

// The host's packets on the channel, or the joiners' (to the host), arrive `ticks` frames late, in their
// order, until the rules are cleared.
void hold(BoxWorld& b, bool from_host, eng::Channel channel, int ticks) {
  const uint16_t host = b.h.host_port();
  b.h.memory()->add_rule({[=](const eng::MemoryPacket& pk) {
                            return (from_host ? pk.from_port == host : pk.to_port == host) && pk.channel == channel;
                          },
                          eng::MemoryRule::Action::Delay, ticks, -1});
}

// The joiner opens the box and takes its 10 coal into the panel's carry.
bool carry_ten_coal(BoxWorld& b, Instance& c) {
  b.stock(0, coal(10));
  if (!b.open(c)) return false;
  panel(c)->_click_slot(0);
  return b.h.run_until([&] { return game::items::slot_count(panel(c)->_carry) == 10; }, 30);
}

// Coal in the hotbar.
int64_t hotbar_coal(Instance& c) {
  std::map<int64_t, int64_t> slots;
  add_slots(slots, hotbar(c)->slots());
  return count_of(slots, wm::ITEM_COAL);
}

// The levels of the box item in a peer's hotbar or inventory, none when it holds no box.
std::optional<int> held_box_levels(Instance& i) {
  for (auto* slots : {&hotbar(i)->slots(), &inventory(i)->slots()})
    for (const Record& s : *slots)
      if (game::items::slot_id(s) == wm::ITEM_VORBLITE_BOX) return game::items::box_levels(s);
  return std::nullopt;
}

std::optional<eng::Vec2i> free_cell_near(Instance& c) {
  game::World* w = world(c);
  const eng::Vec2i at = w->ground->world_to_cell(hs(c).local_player.get()->global_position());
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy)
      if (w->placing._can_place_at(at + eng::Vec2i{dx, dy})) return at + eng::Vec2i{dx, dy};
  return std::nullopt;
}

TEST(BoxTable, ABoxAtTheNestingLimitIsPlacedAndBrokenWholeAndAPutOfItIsRefusedOrHandedBack) {
  BoxWorld b;
  Instance& c = *b.c1;
  auto* hb = hotbar(c);
  const Record deepest = nested_box(game::items::BOX_NEST_MAX, coal(5));
  hb->slots()[0] = deepest;
  hb->selected = 0;
  ASSERT_TRUE(b.open(c));
  VorbliteBoxMenu* p = panel(c);
  // The panel keeps it in the hand.
  p->_swap_with_hotbar_from_box(3);
  b.h.frames(10);
  EXPECT_EQ(game::items::box_levels(hb->slots()[0]), game::items::BOX_NEST_MAX);
  EXPECT_TRUE(game::items::slot_empty(host_slots(b.host, b.cell)[3]));
  // Sent anyway, as a put and as a swap: each comes back whole.
  b.stock(4, coal(7));
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap ? "swap" : "put");
    hb->slots()[0] = game::items::empty_slot();
    if (swap)
      world(c)->boxes.send_swap(b.cell, 4, coal(7), deepest, BoxDest::Selected);
    else
      world(c)->boxes.send_put(b.cell, 3, deepest, BoxDest::Selected);
    b.h.frames(10);
    EXPECT_EQ(held_box_levels(c), game::items::BOX_NEST_MAX);
    EXPECT_TRUE(game::items::slot_empty(host_slots(b.host, b.cell)[3]));
    EXPECT_EQ(game::items::slot_count(host_slots(b.host, b.cell)[4]), 7);
  }
  // Placed, it is filed with every level; broken, it drops whole and its placer picks it up again.
  p->_commit_and_close();
  const auto target = free_cell_near(c);
  ASSERT_TRUE(target);
  world(c)->placing._request_place_at_cell(*target);
  b.h.frames(20);
  const Record* filed = world(b.host)->boxes.entry(*target);
  ASSERT_NE(filed, nullptr);
  EXPECT_EQ(game::items::box_levels(
                {{"id", wm::ITEM_VORBLITE_BOX}, {"count", 1}, {"meta", {{"box", (*filed)["box"]}}}}),
            game::items::BOX_NEST_MAX);
  EXPECT_FALSE(held_box_levels(c));
  c.net().call_host(*world(c), "srv_request_break", *target, 0);
  b.h.frames(3);
  EXPECT_EQ(world(b.host)->boxes.entry(*target), nullptr);
  // The player steps over to where the box fell.
  eng::Entity2D* me = hs(c).local_player.get();
  const eng::Vec2 fell = world(c)->ground->cell_to_world(*target);
  b.h.run_until(
      [&] {
        me->position += (fell - me->position) * 0.2;
        return held_box_levels(c).has_value();
      },
      60);
  EXPECT_TRUE(b.h.run_until([&] { return held_box_levels(c).has_value(); }, 300));
  EXPECT_EQ(held_box_levels(c), game::items::BOX_NEST_MAX);
}

TEST(BoxPanel, LeaveWhileCarryingKeepsTheCarryInThePlayerFile) {
  BoxWorld b;
  Instance& c = *b.c1;
  ASSERT_TRUE(carry_ten_coal(b, c));
  const std::string id = c.ctx->singleton<game::GameSession>().current_world_id;
  ASSERT_FALSE(id.empty());
  game::leave_to_lobby(*c.ctx);
  ASSERT_TRUE(b.h.run_until([&] { return !world(c); }, 300));
  const Record file = c.ctx->singleton<game::PlayerSave>()._read_or_default(id);
  std::map<int64_t, int64_t> saved;
  for (const char* key : {"hotbar", "inventory"}) add_slots(saved, file[key].get<std::vector<Record>>());
  EXPECT_EQ(count_of(saved, wm::ITEM_COAL), 10);
}

TEST(BoxPanel, DeathWhileCarryingGivesTheCarryBack) {
  BoxWorld b;
  Instance& c = *b.c1;
  ASSERT_TRUE(carry_ten_coal(b, c));
  auto* me = dynamic_cast<game::Player*>(hs(c).local_player.get());
  ASSERT_NE(me, nullptr);
  game::apply_damage(*me, 100);
  b.h.frames(2);
  EXPECT_TRUE(game::items::slot_empty(panel(c)->_carry));
  EXPECT_EQ(hotbar_coal(c), 10);
}

TEST(BoxPanel, ATakeAnsweredAfterThePanelClosedLandsInTheHotbar) {
  BoxWorld b;
  Instance& c = *b.c1;
  b.stock(0, coal(10));
  ASSERT_TRUE(b.open(c));
  VorbliteBoxMenu* p = panel(c);
  hold(b, true, eng::Channel::Reliable, 10);
  p->_click_slot(0);  // into the carry
  b.h.frame();
  p->_commit_and_close();
  b.h.frames(30);
  b.h.memory()->clear_rules();
  b.h.frames(5);
  EXPECT_TRUE(game::items::slot_empty(p->_carry));
  EXPECT_EQ(hotbar_coal(c), 10);
  EXPECT_TRUE(game::items::slot_empty(host_slots(b.host, b.cell)[0]));
}

TEST(BoxPanel, ARefreshAnsweredAfterThePanelClosedOpensNothing) {
  BoxWorld b;
  Instance& c = *b.c1;
  ASSERT_TRUE(b.open(c));
  VorbliteBoxMenu* p = panel(c);
  hold(b, true, eng::Channel::Unreliable, 10);
  // The refresh goes out once a second; its answer is still on its way when the player closes the box and
  // opens the inventory.
  b.h.frames(int(VorbliteBoxMenu::REFRESH_SEC * 60) + 2);
  p->_commit_and_close();
  inventory(c)->toggle_visible();
  b.h.frames(20);
  b.h.memory()->clear_rules();
  b.h.frames(5);
  EXPECT_FALSE(p->is_open());
  EXPECT_TRUE(inventory(c)->is_open());
}

TEST(BoxPanel, ATakeAnsweredWithASnapshotHoldsNoRoomAfterwards) {
  BoxWorld b;
  Instance* cs[] = {b.c1, b.c2};
  // Each joiner has room for one stack of coal: one empty inventory slot.
  for (Instance* c : cs) {
    for (auto& s : hotbar(*c)->slots()) s = {{"id", wm::ITEM_STONE}, {"count", 64}, {"meta", Record::object()}};
    for (auto& s : inventory(*c)->slots()) s = {{"id", wm::ITEM_STONE}, {"count", 64}, {"meta", Record::object()}};
    inventory(*c)->slots()[31] = game::items::empty_slot();
  }
  b.stock(0, coal(64));
  for (Instance* c : cs) ASSERT_TRUE(b.open(*c));
  // Both ask for the whole stack at once: one gets it, the other's take is answered with the box as it is.
  for (Instance* c : cs) panel(*c)->_quick_move_to_player(0);
  b.h.frames(20);
  Instance* winner = count_of(carried(*b.c1), wm::ITEM_COAL) == 64 ? b.c1 : b.c2;
  Instance* loser = winner == b.c1 ? b.c2 : b.c1;
  ASSERT_EQ(count_of(carried(*winner), wm::ITEM_COAL), 64);
  ASSERT_EQ(count_of(carried(*loser), wm::ITEM_COAL), 0);
  // The winner puts it back; the loser's shift-move takes it into its empty slot.
  auto* whb = hotbar(*winner);
  auto* winv = inventory(*winner);
  std::swap(whb->slots()[0], winv->slots()[31]);
  whb->selected = 0;
  panel(*winner)->_swap_with_hotbar_from_box(5);
  b.h.frames(20);
  ASSERT_EQ(game::items::slot_count(panel(*loser)->box["slots"][5]), 64);
  panel(*loser)->_quick_move_to_player(5);
  b.h.frames(20);
  EXPECT_EQ(count_of(carried(*loser), wm::ITEM_COAL), 64);
}

TEST(BoxPanel, WalkingAwayClosesThePanelAndTheHostSavesTheBox) {
  BoxWorld b;
  Instance& c = *b.c1;
  hotbar(c)->slots()[0] = {{"id", wm::ITEM_COAL}, {"count", 20}, {"meta", Record::object()}};
  hotbar(c)->selected = 0;
  ASSERT_TRUE(b.open(c));
  VorbliteBoxMenu* p = panel(c);
  p->_swap_with_hotbar_from_box(2);
  b.h.frames(10);
  ASSERT_EQ(game::items::slot_count(host_slots(b.host, b.cell)[2]), 20);
  // A few steps up and away, until the panel closes by itself; its commit reaches the host after the
  // position it closed at.
  hold(b, false, eng::Channel::Reliable, 5);
  eng::Entity2D* me = hs(c).local_player.get();
  ASSERT_TRUE(b.h.run_until(
      [&] {
        me->position += eng::Vec2{6, -2};
        return !p->is_open();
      },
      120));
  b.h.frames(10);
  b.h.memory()->clear_rules();
  b.h.frames(5);
  game::WorldRecords r;
  game::WorldSaveLink link;
  ASSERT_TRUE(game::WorldSave::load_world(*b.host.ctx, "BoxWorld", r, link));
  const std::string key = game::items::BoxTable::_cell_key(b.cell);
  int64_t saved = 0;
  for (const auto& [k, e] : r.server_boxes)
    if (k == key) saved = game::items::slot_count(e["box"]["slots"][2]);
  EXPECT_EQ(saved, 20);
}

}  // namespace
