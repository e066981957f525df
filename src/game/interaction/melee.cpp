// The attack step, cursor picking and the host's judgement of a hit on a player.
#include "game/interaction/melee.hpp"

#include <charconv>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/net/net.hpp"
#include "engine/physics/collision_object.hpp"
#include "engine/physics/physics_queries.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/render/viewport.hpp"
#include "game/player/actor_reach.hpp"
#include "game/player/damage.hpp"
#include "game/player/player.hpp"
#include "game/player/relay_limits.hpp"
#include "game/player/vitals.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/mining_tables.hpp"

namespace game::interaction {

using namespace world_model;

namespace {

// An attack begins on the attacker's own machine, which picks the object under the cursor and runs
// a local cool-down. Hits on players go to the host, which checks both players, the reach and its
// own pace before it sends damage and charges the attacker. Hits on bugs and fish leave through
// hooks. The item a peer last claimed is remembered per peer, so it has to be stored before damage
// is worked out.
struct SwordBonus {
  int item;
  int bonus;
};
constexpr std::array<SwordBonus, 4> SWORD_BONUSES{{{ITEM_WOODEN_SWORD, WOODEN_SWORD_DAMAGE_BONUS},
                                                   {ITEM_STONE_SWORD, STONE_SWORD_DAMAGE_BONUS},
                                                   {ITEM_IRON_SWORD, IRON_SWORD_DAMAGE_BONUS},
                                                   {ITEM_VORBLITE_SWORD, VORBLITE_SWORD_DAMAGE_BONUS}}};

// The number after `prefix` in a node's name, or -1.
int id_after(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix) return -1;
  int v = -1;
  const auto rest = name.substr(prefix.size());
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
  // The whole rest must be a number: "Bug_12" gives 12, while "Bug_12x" and "Bug_" give -1.
  return ec == std::errc() && end == rest.data() + rest.size() ? v : -1;
}

Cell cell_of(eng::Vec2 world_pos) { return world_to_cell(world_pos); }

// Null, or an object that is not a Player, counts as alive.
bool is_dead(const eng::Entity2D* p) {
  const auto* pl = dynamic_cast<const Player*>(p);
  return pl && pl->is_dead();
}

}  // namespace

// Items are matched against the table one by one, so a new sword deals only the bare damage until
// it has a row there.
int sword_damage_bonus(int item) {
  for (const auto& s : SWORD_BONUSES)
    if (s.item == item) return s.bonus;
  return 0;
}

void Melee::register_rpcs(eng::RpcPart<Melee>& t) {
  // A click lost on the way is simply a missed hit, as nothing here sends it again.
  t.bind_call<int, int>("srv_request_click_hit", {eng::RpcMode::AnyPeer, false, eng::Transfer::Unreliable, HIT_REQUESTS_PER_SEC},
                        [](Melee& m, int victim, int item) { m.srv_request_click_hit(victim, item); },
                        int(ITEM_NONE));
}

// A monotonic clock keeps the pace right when the system's time of day is changed.
double Melee::_now() const { return world_.ctx().clock().monotonic_sec(); }

eng::Node* Melee::object_under_cursor(std::string_view role) const {
  if (!world_.is_inside_tree()) return nullptr;
  eng::Context& ctx = world_.ctx();
  const eng::Vec2 mouse = ctx.viewport().mouse_world();
  // The collider may be a child of the object wanted, so each contact is climbed towards the root
  // until the role matches. A contact without that role doesn't block the ones after it, but only
  // the first CURSOR_PICK_MAX_RESULTS are looked at.
  for (const eng::PhysicsContact& hit : ctx.physics().point(mouse, eng::HURTBOX_MASK, false, true, CURSOR_PICK_MAX_RESULTS))
    for (eng::Node* n = hit.collider; n; n = n->parent())
      if (n->has_role(role)) return n;
  return nullptr;
}

int Melee::_peer_under_cursor() const {
  const eng::Node* n = object_under_cursor("player");
  return n ? int(n->owner_peer()) : -1;
}

int Melee::_bug_under_cursor() const {
  const eng::Node* n = object_under_cursor("bug");
  return n ? id_after(n->name(), "Bug_") : -1;
}

int Melee::_fish_under_cursor() const {
  const eng::Node* n = object_under_cursor("fish");
  return n ? id_after(n->name(), "Fish_") : -1;
}

bool Melee::attack_step(double dt) {
  // The cool-down is lowered ahead of all the early returns, so it also runs out while the button
  // is up or a modal is open.
  _local_attack_cd = std::max(0.0, _local_attack_cd - dt);
  eng::Context& ctx = world_.ctx();
  if (!ctx.input().is_mouse_button_pressed(eng::MouseButton::Left)) return false;
  eng::Entity2D* local = hooks.local_player ? hooks.local_player() : nullptr;
  if (!local || (hooks.modal_open && hooks.modal_open())) return false;
  if (_local_attack_cd > 0) return false;
  eng::Net& net = ctx.net();
  const eng::PeerId self = net.unique_id();
  const auto selected = [&] { return hooks.selected_item ? hooks.selected_item() : int(ITEM_NONE); };

  // Players come before bugs, and bugs before fish. The attacker's own body and ids of 0 or less
  // are not taken as victims.
  const int victim = _peer_under_cursor();
  eng::Entity2D* victim_obj = victim > 0 && eng::PeerId(victim) != self && hooks.live_player
                                  ? hooks.live_player(eng::PeerId(victim))
                                  : nullptr;
  if (victim_obj &&
      _chebyshev(cell_of(local->global_position()), cell_of(victim_obj->global_position())) <= MELEE_RANGE_CELLS) {
    // The local cool-down starts when the attack is made, without waiting to learn whether the
    // host accepts it.
    _local_attack_cd = MELEE_COOLDOWN;
    const int item = selected();
    if (net.is_server()) {
      // The item must be stored before the hit, because the damage is looked up from it.
      set_equipped(self, item);
      _server_click_hit(self, eng::PeerId(victim));
    } else {
      net.call_host(world_, "srv_request_click_hit", victim, item);
    }
    return true;
  }
  if (const int bug = _bug_under_cursor(); bug != -1) {
    _local_attack_cd = MELEE_COOLDOWN;
    const int item = selected();
    if (net.is_server()) set_equipped(self, item);
    // No range is tested for creatures here; the hook gets the id and the item and takes it from
    // there.
    if (hooks.hit_bug) hooks.hit_bug(bug, item);
    return true;
  }
  if (const int fish = _fish_under_cursor(); fish != -1) {
    _local_attack_cd = MELEE_COOLDOWN;
    const int item = selected();
    ctx.log().trace(std::to_string(fish));
    ctx.log().trace(net.is_server() ? "fish: server local call" : "fish: client -> rpc_id");
    if (net.is_server()) set_equipped(self, item);
    if (hooks.hit_fish) hooks.hit_fish(fish, item);
    return true;
  }
  return false;
}

int Melee::_attack_damage_for(eng::PeerId pid) const {
  const auto it = _equipped_item.find(pid);
  // A peer that claimed an iron sword deals 1 + 3 = 4, and one with no recorded item deals 1.
  return MELEE_DAMAGE + sword_damage_bonus(it == _equipped_item.end() ? ITEM_NONE : it->second);
}

bool Melee::_take_attack_pace(eng::PeerId pid) {
  const double now = _now();
  const auto it = _last_attack_at.find(pid);
  // A refused try doesn't move the stored time. After a hit at 10.00 s, a try at 10.30 is turned
  // down and one at 10.50 lands, since the wait still counts from 10.00.
  if (it != _last_attack_at.end() && now - it->second < MELEE_COOLDOWN) return false;
  _last_attack_at[pid] = now;
  return true;
}

void Melee::_server_click_hit(eng::PeerId attacker_id, eng::PeerId victim_id) {
  eng::Net& net = world_.ctx().net();
  if (!net.is_server() || attacker_id == victim_id || !hooks.live_player) return;
  eng::Entity2D* victim = hooks.live_player(victim_id);
  // A dead player neither hits nor is hit: the victim's machine would ignore the damage, and the attacker
  // would tire and wear its sword for nothing.
  if (!victim || is_dead(victim)) return;
  const eng::Vec2 v = victim->global_position();
  eng::Entity2D* attacker =
      game::actor_in_reach(hooks.live_player, attacker_id, v, game::cells_reach_px(MELEE_RANGE_CELLS)).player;
  if (!attacker) return;
  const eng::Vec2 a = attacker->global_position();
  // The pace is taken after the other checks because a successful call also records the time;
  // asked earlier, a hit out of reach would block the next good one.
  if (!_take_attack_pace(attacker_id)) return;
  // An attacker at x 100 and a victim at x 60 give -1, so the impulse is (-220, -140). Equal x
  // counts as a push to the right.
  const double dir = v.x - a.x < 0 ? -1.0 : 1.0;
  const eng::Vec2 impulse{MELEE_KNOCKBACK.x * dir, MELEE_KNOCKBACK.y};
  send_damage(*victim, _attack_damage_for(attacker_id), impulse);
  _charge_attacker(*attacker, attacker_id);
}

void Melee::_charge_attacker(eng::Entity2D& attacker, eng::PeerId attacker_id) {
  eng::Net& net = world_.ctx().net();
  // Exhaustion is sent to the attacker's player object on its owner's machine, while sword wear
  // goes to the world on that peer. Attacks without a sword cost exhaustion only.
  net.rpc_to(attacker.owner_peer(), attacker, "cli_add_exhaustion", EXH_PER_ATTACK);
  if (const auto it = _equipped_item.find(attacker_id); it != _equipped_item.end() && _is_sword(it->second))
    net.rpc_to(attacker_id, world_, "cli_damage_selected_tool", 1);
}

void Melee::srv_request_click_hit(int victim_id, int selected_item_id) {
  eng::Net& net = world_.ctx().net();
  if (!net.is_server()) return;
  const eng::PeerId s = net.rpc_sender();
  const eng::PeerId attacker = s == 0 ? eng::SERVER_PEER : s;
  // The claimed item is stored even when the victim id is then rejected, and it stays in force
  // until the peer's next claim.
  set_equipped(attacker, selected_item_id);
  if (victim_id <= 0) return;
  _server_click_hit(attacker, eng::PeerId(victim_id));
}

}  // namespace game::interaction
