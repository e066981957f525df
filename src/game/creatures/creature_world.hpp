// What a bug or fish object asks of the world it lives in: the night flag, its viewers, the players near it,
// the touch that hurts one, and the host's kill. The world's creatures facet answers; a creature without a
// world counts as seen, by day, with nobody around.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/types.hpp"
#include "engine/physics/collision_shape.hpp"
#include "game/creatures/creature_water.hpp"

namespace eng {
class Entity2D;
class TileLayer;
}  // namespace eng

namespace game::creatures {

// A live player as the creatures see it this step.
struct PlayerView {
  eng::Entity2D* body = nullptr;
  eng::Vec2 pos;
  std::vector<eng::WorldShape> hurtbox;  // its enabled hurtbox shapes on bit 7, this step
};

class CreatureWorld {
 public:
  virtual ~CreatureWorld() = default;
  // The world's tile layer, its transform taken this step.
  virtual const GroundGrid& ground_grid() const = 0;
  // The project's gravity, px/s².
  virtual double gravity() const = 0;
  // The sky's night flag as this fixed step reads it (by day without a sky).
  virtual bool sky_is_night() const = 0;
  virtual bool _bug_has_any_viewer(int64_t bid) const = 0;
  // Live players in the players table's order.
  virtual const std::vector<PlayerView>& player_views() const = 0;
  // `cli_receive_damage` on the player object, sent to its owner.
  virtual void send_touch_damage(eng::Entity2D& player, int amount, eng::Vec2 knockback) = 0;
  // This machine's screen shows the bug (true) or no longer does.
  virtual void report_bug_visible(int64_t bid, bool visible) = 0;
  virtual void fish_bite_anim_to_all(int64_t fid, double duration) = 0;
  virtual void _server_kill_bug_with_fade(int64_t bid) = 0;
  virtual void _server_kill_fish_with_fade(int64_t fid) = 0;
  // Host: the creature is gone everywhere, its record too (one that fell out of the world).
  virtual void _server_despawn_bug(int64_t bid) = 0;
  virtual void _server_despawn_fish(int64_t fid) = 0;
};

// The nearest player (the first found wins a tie); null without any.
const PlayerView* nearest_player(const std::vector<PlayerView>& players, eng::Vec2 from);
// The nearest player whose hurtbox meets the circle; null without any.
const PlayerView* nearest_touched_player(const std::vector<PlayerView>& players, eng::Vec2 centre, double radius);
// The sign of (to − from) with 0 counting as +1.
inline int side_sign(double from_x, double to_x) { return to_x - from_x < 0 ? -1 : 1; }
// Moves `v` toward `target` by at most `step`.
double move_toward(double v, double target, double step);

}  // namespace game::creatures
