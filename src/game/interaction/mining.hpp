// Timed mining on this machine: the cell under the cursor gains progress by frame time over its
// break time, and at full progress the host is asked to break it. Nothing of the progress travels.
#pragma once
#include <functional>
#include <optional>

#include "engine/core/rng.hpp"
#include "engine/core/types.hpp"
#include "engine/net/rpc_table.hpp"
#include "game/interaction/interaction_state.hpp"
#include "game/world_model/tiles.hpp"

namespace eng {
class Entity2D;
class Node;
}

namespace world_model {
class Terrain;
}

namespace game::interaction {
class Breaking;
}

namespace game::interaction {

// One frame of the mining step, as the world sees it.
struct MiningFrame {
  double dt = 0;
  world_model::Cell target;
  bool want = false;       // the left button is held
  bool trackable = false;  // a minable tile within reach
  bool modal_open = false;
  double break_time = 1;   // of the target's tile with the selected item
};

// What the frame asks the world to do.
struct MiningEffects {
  bool dust = false;        // a small debris burst at the target
  bool sound = false;       // a mining sound of the target's material
  bool stop_sound = false;  // mining stopped this frame
  std::optional<world_model::Cell> break_cell;  // reached full progress: ask the host
};

// How far each mining dust burst strays from the cell's centre, drawn uniformly in each axis.
inline constexpr eng::Vec2 DUST_OFFSET_MIN{-4, -6}, DUST_OFFSET_MAX{4, 2};

// Progress, cadences and decay of one frame; pure on the state, for the world and for tests.
MiningEffects mining_step(InteractionState& s, const MiningFrame& f);

struct MiningHooks {
  // This machine's own player object; null while it has none.
  std::function<eng::Entity2D*()> local_player;
  // A modal panel is open: mouse play is off.
  std::function<bool()> modal_open;
  std::function<void(eng::Vec2 center)> dust;
  std::function<void(world_model::TileMaterial)> play_mining;
  std::function<void()> stop_mining;
};

class Mining {
 public:
  // `st`: this machine's progress; at full progress `breaking` asks the host.
  Mining(eng::Node& world, world_model::Terrain& terrain, Breaking& breaking, InteractionState& st)
      : world_(world), terrain_(terrain), breaking_(breaking), st_(st) {}
  MiningHooks hooks;
  InteractionState& state() { return st_; }

  static void register_rpcs(eng::RpcPart<Mining>& t);

  // The step of the world's frame: reads the mouse, the local player and the hotbar.
  void update(double dt);
  // Whether a tile at this cell can gain progress for the local player at `player_cell`.
  bool _is_trackable(world_model::Cell target, world_model::Cell player_cell) const;
  void cli_reset_local_mine_progress();

 private:
  eng::Vec2 _dust_offset();

  eng::Node& world_;
  world_model::Terrain& terrain_;
  Breaking& breaking_;
  InteractionState& st_;
  // Its own stream, seeded on the first burst, so that dust never shifts the draws the world's play depends on.
  eng::Rng dust_rng_;
  bool dust_rng_seeded_ = false;
};

}  // namespace game::interaction
