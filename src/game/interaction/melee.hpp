// Click attacks and player melee: every peer picks the target under its own cursor and paces its own attacks;
// the host decides whether a hit on a player lands and what it deals. Hits on bugs and fish are made here too
// and judged by the creatures' own handling, which shares this damage rule and (for fish) the host's pace.
#pragma once
#include <functional>
#include <unordered_map>

#include "engine/core/types.hpp"
#include "engine/net/net_types.hpp"
#include "engine/net/rpc_table.hpp"

namespace eng {
class Entity2D;
class Node;
}  // namespace eng

namespace game::interaction {

inline constexpr int MELEE_RANGE_CELLS = 2;
inline constexpr double MELEE_COOLDOWN = 0.45;  // s
inline constexpr int MELEE_DAMAGE = 1;
inline constexpr eng::Vec2 MELEE_KNOCKBACK{220.0, -140.0};  // px/s; x times the direction to the victim
inline constexpr int WOODEN_SWORD_DAMAGE_BONUS = 1;
inline constexpr int STONE_SWORD_DAMAGE_BONUS = 2;
inline constexpr int IRON_SWORD_DAMAGE_BONUS = 3;
inline constexpr int VORBLITE_SWORD_DAMAGE_BONUS = 4;
inline constexpr int CURSOR_PICK_MAX_RESULTS = 8;

// The bonus of a claimed sword; 0 for anything else.
int sword_damage_bonus(int item);

struct MeleeHooks {
  // The peer's player object while it is listed and not freed; null otherwise.
  std::function<eng::Entity2D*(eng::PeerId)> live_player;
  // This machine's player (`local_player`), null until spawned; the death screen's modal flag.
  std::function<eng::Entity2D*()> local_player;
  std::function<bool()> modal_open;
  // The selected hotbar item (`ITEM_NONE` without a hotbar).
  std::function<int()> selected_item;
  // A hit on a bug or a fish by this machine: the host's own handling, or the request to the host.
  std::function<void(int bug_id, int item)> hit_bug;
  std::function<void(int fish_id, int item)> hit_fish;
};

class Melee {
 public:
  explicit Melee(eng::Node& world) : world_(world) {}
  MeleeHooks hooks;

  static void register_rpcs(eng::RpcPart<Melee>& t);

  // The attack step of the per-frame loop, with its cool-down lowered once by dt; true when an attack was made.
  bool attack_step(double dt);

  int _peer_under_cursor() const;
  int _bug_under_cursor() const;
  int _fish_under_cursor() const;

  // Host.
  void _server_click_hit(eng::PeerId attacker_id, eng::PeerId victim_id);
  void srv_request_click_hit(int victim_id, int selected_item_id);
  int _attack_damage_for(eng::PeerId pid) const;
  // The host's pace of hits on players and fish, shared: true (and the hit's time taken) when `pid` may hit now.
  bool _take_attack_pace(eng::PeerId pid);
  // A landed hit's cost to its attacker: exhaustion, and a use of the claimed sword.
  void _charge_attacker(eng::Entity2D& attacker, eng::PeerId attacker_id);
  void set_equipped(eng::PeerId pid, int item) { _equipped_item[pid] = item; }
  double _now() const;

  double _local_attack_cd = 0;

 private:
  // The first area under the mouse on the hurtbox layer that climbs to an object of `role`.
  eng::Node* object_under_cursor(std::string_view role) const;

  eng::Node& world_;
  std::unordered_map<eng::PeerId, int> _equipped_item;
  std::unordered_map<eng::PeerId, double> _last_attack_at;
};

}  // namespace game::interaction
