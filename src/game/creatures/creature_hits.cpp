// The host's decision on every hit on a bug or a fish: reach, hit points, the hit shown on every peer, the
// attacker's exhaustion and sword wear, and at 0 hit points the kill; a killed bug's string.
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "game/creatures/bug.hpp"
#include "game/creatures/creatures.hpp"
#include "game/creatures/fish.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/interaction/explosives.hpp"
#include "game/interaction/melee.hpp"
#include "game/player/actor_reach.hpp"
#include "game/player/player.hpp"
#include "game/player/vitals.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/mining_tables.hpp"
#include "game/world_model/seeds_noise.hpp"
#include "game/world_model/terrain.hpp"

namespace game::creatures {

// The attacker is the sender the network layer reports, not an argument of the message, and a
// sender of 0 is refused. The item is set as equipped first because the damage lookup receives
// only the attacker's id.
void Creatures::srv_request_click_hit_bug(int64_t bid, int64_t selected_item_id) {
  if (!is_host() || ctx().net().rpc_sender() == 0) return;
  const eng::PeerId attacker = ctx().net().rpc_sender();
  melee_.set_equipped(attacker, int(selected_item_id));
  _server_click_hit_bug(attacker, bid);
}

void Creatures::srv_request_click_hit_fish(int64_t fid, int64_t selected_item_id) {
  if (!is_host() || ctx().net().rpc_sender() == 0) return;
  ctx().log().trace("HIT THE FISH");
  const eng::PeerId attacker = ctx().net().rpc_sender();
  melee_.set_equipped(attacker, int(selected_item_id));
  _server_click_hit_fish(attacker, fid);
}

// Null when the attacker has no live player, is farther away than the reach in cells, or is not a
// Player; callers treat all three as no hit.
Player* Creatures::attacker_within(eng::PeerId attacker_id, eng::Vec2 target, int reach_cells) {
  const auto listed = [this](eng::PeerId pid) { return hosting_.live_player(pid); };
  return dynamic_cast<Player*>(
      game::actor_in_reach(listed, attacker_id, target, game::cells_reach_px(reach_cells)).player);
}

// Needs both a live object, for the position, and a record, for the hit points. Everything that
// costs the attacker something comes after the reach check, so a click from too far away changes
// nothing.
void Creatures::_server_click_hit_bug(eng::PeerId attacker_id, int64_t bid) {
  if (!is_host()) return;
  auto obj = st_.bugs.find(bid);
  auto rec = st_._server_bugs.find(bid);
  if (obj == st_.bugs.end() || !obj->second.get() || obj->second.get()->is_queued_for_free() ||
      rec == st_._server_bugs.end())
    return;
  Bug& bug = *obj->second.get();
  Player* p = attacker_within(attacker_id, bug.global_position(), MELEE_RANGE_CELLS_BUG);
  if (!p) return;
  const int damage = melee_._attack_damage_for(attacker_id);
  // Clamped so that the test for 0 below catches overkill: 3 hit points less 5 damage gives 0, not
  // -2.
  rec->second.hp = std::max(0, rec->second.hp - damage);
  ctx().net().rpc(bug, "cli_bug_take_damage", damage);
  melee_._charge_attacker(*p, attacker_id);
  if (rec->second.hp == 0) _server_kill_bug_with_fade(bid);
}

void Creatures::_server_click_hit_fish(eng::PeerId attacker_id, int64_t fid) {
  if (!is_host()) return;
  auto obj = st_.fishes.find(fid);
  auto rec = st_._server_fishes.find(fid);
  if (obj == st_.fishes.end() || !obj->second.get() || obj->second.get()->is_queued_for_free() ||
      rec == st_._server_fishes.end())
    return;
  Fish& fish = *obj->second.get();
  // Reach is checked before the pace, so a click on a distant fish does not use up the attacker's
  // next hit.
  Player* p = attacker_within(attacker_id, fish.global_position(), MELEE_RANGE_CELLS_FISH);
  if (!p) return;
  // Fish share the host's pace of hits on players.
  if (!melee_._take_attack_pace(attacker_id)) return;
  const int damage = melee_._attack_damage_for(attacker_id);
  rec->second.hp = std::max(0, rec->second.hp - damage);
  ctx().net().rpc(fish, "cli_fish_take_damage", damage);
  melee_._charge_attacker(*p, attacker_id);
  if (rec->second.hp == 0) _server_kill_fish_with_fade(fid);
}

void Creatures::_maybe_drop_string_from_bug(int64_t bid, eng::Vec2 where) {
  if (!is_host()) return;
  // Whether string drops, and how much, depends only on the bug's id and the world seed. The
  // sideways scatter below uses the shared generator instead and is not tied to the id.
  eng::Rng drop = world_model::rng_from_text(world_model::seed_text::bug_drop(bid, terrain_.state().world_seed));
  // The roll must not exceed the chance: with a chance of 0.25, a roll of 0.3 drops nothing.
  if (drop.randf() > BUG_STRING_DROP_CHANCE) return;
  const int64_t count = drop.randi_range(BUG_STRING_DROP_MIN, BUG_STRING_DROP_MAX);
  for (int64_t i = 0; i < count; ++i) {
    // Each piece starts up to 10 pixels to either side and 6 above the spot, so several do not lie
    // exactly on top of each other.
    const eng::Vec2 at = where + eng::Vec2{rng_.randf_range(-10, 10), -6};
    if (hooks.spawn_pickup) hooks.spawn_pickup(world_model::ITEM_STRING, at);
  }
}

// Damage and push come from the distance to the centre by way of blast_hit_at, and creatures for
// which it returns nothing are skipped. No attacker is involved, so reach, pace and exhaustion
// play no part.
void Creatures::_server_apply_explosion_damage(eng::Vec2 centre, double radius, int base, double strength) {
  if (!is_host()) return;
  // The kills change the tables: collect the hits first.
  std::vector<std::pair<int64_t, interaction::BlastHit>> bug_hits, fish_hits;
  for (const auto& [bid, ref] : st_.bugs) {
    const Bug* bug = ref.get();
    if (!bug || bug->is_queued_for_free() || !st_._server_bugs.contains(bid)) continue;
    if (auto hit = interaction::blast_hit_at(centre, bug->global_position(), radius, base, strength))
      bug_hits.emplace_back(bid, *hit);
  }
  for (const auto& [fid, ref] : st_.fishes) {
    const Fish* fish = ref.get();
    if (!fish || fish->is_queued_for_free() || !st_._server_fishes.contains(fid)) continue;
    if (auto hit = interaction::blast_hit_at(centre, fish->global_position(), radius, base, strength))
      fish_hits.emplace_back(fid, *hit);
  }
  for (const auto& [bid, hit] : bug_hits) {
    // Looked up again rather than kept from the first pass, because an earlier kill in this loop
    // may have removed entries.
    auto rec = st_._server_bugs.find(bid);
    Bug* bug = st_.bugs.contains(bid) ? st_.bugs.at(bid).get() : nullptr;
    if (rec == st_._server_bugs.end() || !bug) continue;
    rec->second.hp = std::max(0, rec->second.hp - hit.damage);
    bug->cli_bug_take_damage(hit.damage);
    bug->cli_bug_knockback(hit.push);
    if (rec->second.hp == 0) _server_kill_bug_with_fade(bid);
  }
  for (const auto& [fid, hit] : fish_hits) {
    auto rec = st_._server_fishes.find(fid);
    Fish* fish = st_.fishes.contains(fid) ? st_.fishes.at(fid).get() : nullptr;
    if (rec == st_._server_fishes.end() || !fish) continue;
    // Fish take the damage without a knockback.
    rec->second.hp = std::max(0, rec->second.hp - hit.damage);
    fish->cli_fish_take_damage(hit.damage);
    // A fish blown to 0 goes at once, without a fade.
    if (rec->second.hp == 0) _server_despawn_fish(fid);
  }
}

}  // namespace game::creatures
