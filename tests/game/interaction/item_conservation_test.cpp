// Items are never made or destroyed by the network: three peers break, drop, pick up and place logs at
// random while a tenth of all unreliable packets is lost, and the logs in hotbars, on the ground and in
// placed blocks always add up to the same number.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/rng.hpp"
#include "engine/input/keys.hpp"
#include "engine/net/memory_transport.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/interaction/interaction_peers.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/mining_tables.hpp"
#include "game/player/player.hpp"

namespace {

using namespace hosting_test;
using namespace interaction_test;
using world_model::Cell;

constexpr int LOGS_EACH = 12;

int log_item() { return world_model::atlas_to_item_id(world_model::T_LOG); }

// Every log: carried, lying on the ground (the host's records) or standing as a placed block.
int total_logs(ThreeWorlds& t) {
  int n = 0;
  for (Instance* i : t.all) n += carried(*i, log_item());
  game::World& hw = *world(*t.host);
  for (const auto& [id, r] : hw.pickups.server_pickups()) n += r.item_id == log_item();
  for (const auto& [cell, ac] : hw.terrain.state().cell_overrides) n += ac == world_model::T_LOG;
  return n;
}

std::string debug_counts(ThreeWorlds& t) {
  std::string o;
  for (Instance* i : t.all) {
    o += i->tag + "=" + std::to_string(carried(*i, log_item()));
    if (auto* p = dynamic_cast<game::Player*>(own(*i))) o += p->is_dead() ? "(dead)" : "";
    o += " ";
  }
  game::World& hw = *world(*t.host);
  o += "records=" + std::to_string(hw.pickups.server_pickups().size());
  int placed = 0;
  for (const auto& [cell, ac] : hw.terrain.state().cell_overrides) placed += ac == world_model::T_LOG;
  o += " placed=" + std::to_string(placed);
  for (Instance* i : t.all) o += " shown_" + i->tag + "=" + std::to_string(world(*i)->pickups.shown_count()) + " pend=" + std::to_string(world(*i)->placing.pending().size());
  return o;
}

// The cells in reach of this machine's player where its placement test passes, leaving its body free.
std::vector<Cell> placeable(Instance& i) {
  game::World& w = *world(i);
  const Cell pc = w.ground->world_to_cell(own(i)->global_position());
  std::vector<Cell> out;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const Cell c{pc.x + dx, pc.y + dy};
      if (dx == 0 || (std::abs(dx) == 1 && dy <= 0)) continue;
      if (w.placing._can_place_at(c)) out.push_back(c);
    }
  return out;
}

// Placed logs in reach of this machine's player.
std::vector<Cell> breakable_logs(ThreeWorlds& t, Instance& i) {
  game::World& w = *world(i);
  const Cell pc = w.ground->world_to_cell(own(i)->global_position());
  std::vector<Cell> out;
  for (const auto& [cell, ac] : world(*t.host)->terrain.state().cell_overrides)
    if (ac == world_model::T_LOG && world_model::_chebyshev(cell, pc) <= 2) out.push_back(cell);
  return out;
}

TEST(ItemConservation, BreaksDropsPickupsAndPlacesByThreePeersKeepEveryLogUnderLoss) {
  auto o = opts();
  o.real_enet = false;
  ThreeWorlds t(o);
  // Each player in its own stretch of ground, far enough apart that each mostly takes its own drops.
  game::World& hw = *world(*t.host);
  const eng::Vec2 base = own(*t.host)->global_position();
  for (size_t k = 0; k < t.all.size(); ++k)
    hw.hosting._server_dev_tp_coords(t.all[k]->net().unique_id(), base + eng::Vec2{600.0 * double(k), -100});
  t.h.frames(120);
  for (Instance* i : t.all) {
    hotbar(*i)->try_add(log_item(), LOGS_EACH);
    hotbar(*i)->_set_selected(0, false);
  }
  const int expected = total_logs(t);
  ASSERT_EQ(expected, 3 * LOGS_EACH);

  eng::Rng loss(42);
  t.h.memory()->add_rule(eng::MemoryRule{
      [&loss](const eng::MemoryPacket& p) { return p.channel == eng::Channel::Unreliable && loss.randf() < 0.1; },
      eng::MemoryRule::Action::Drop, 0, -1});

  eng::Rng pick(7);
  int places = 0, breaks = 0, drops = 0, walks = 0;
  for (int step = 0; step < 120; ++step) {
    Instance& i = *t.all[size_t(pick.randi_range(0, 2))];
    game::World& w = *world(i);
    switch (pick.randi_range(0, 3)) {
      case 0: {  // hold the button on a free cell for a few frames, in build mode
        const std::vector<Cell> cells = placeable(i);
        if (cells.empty() || carried(i, log_item()) == 0) break;
        const Cell c = cells[size_t(pick.randi_range(0, int64_t(cells.size()) - 1))];
        hotbar(i)->_set_selected(0, false);
        if (game::items::slot_id(hotbar(i)->slots()[0]) != log_item()) break;
        for (int f = 0; f < 6; ++f) {
          w.placing._request_place_at_cell(c);
          t.h.frame();
        }
        ++places;
        break;
      }
      case 1: {  // a finished mining of a placed log
        const std::vector<Cell> cells = breakable_logs(t, i);
        if (cells.empty()) break;
        w.breaking._try_break_at_world(w.ground->cell_to_world(cells[size_t(pick.randi_range(0, int64_t(cells.size()) - 1))]));
        ++breaks;
        break;
      }
      case 2: {  // walk onto a log lying about
        const auto& records = hw.pickups.server_pickups();
        if (records.empty()) break;
        auto it = records.begin();
        std::advance(it, pick.randi_range(0, int64_t(records.size()) - 1));
        hw.hosting._server_dev_tp_coords(i.net().unique_id(), it->second.pos + eng::Vec2{0, -20});
        ++walks;
        break;
      }
      default:  // Q drops one from the selected slot
        press_key(i, eng::keys::Q);
        ++drops;
        break;
    }
    t.h.frames(int(pick.randi_range(1, 12)));
    // Mid-flight a unit may be between machines; once everything has landed the count is whole again.
    if (step % 15 == 14) {
      t.h.frames(150);
      ASSERT_EQ(total_logs(t), expected) << "after step " << step << " " << debug_counts(t);
    }
  }
  t.h.frames(200);
  EXPECT_EQ(total_logs(t), expected);
  EXPECT_GT(t.h.memory()->dropped(), 0);
  EXPECT_GT(places, 5);
  EXPECT_GT(breaks, 5);
  EXPECT_GT(drops, 5);
  EXPECT_GT(walks, 5);
}

}  // namespace
