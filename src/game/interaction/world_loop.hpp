// The world's per-frame loop, the same code on host and clients: the host's bookkeeping or a client's chunk
// streaming, then what the held left button does (a click attack, placing in build mode, timed mining), the
// biome the local player stands in told to the sky and the backdrop, the build-mode toggle, and the build
// preview and mining overlay drawn over the ground.
#pragma once
#include <functional>

#include "engine/core/types.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/draw_list.hpp"
#include "game/world_model/biome_layout.hpp"
#include "game/world_model/tiles.hpp"

namespace eng {
class Entity2D;
}
namespace world_model {
class Terrain;
}

namespace game::interaction {

class Mining;
class Placing;
class Pickups;

inline constexpr eng::Color PREVIEW_OK{0.2f, 1.0f, 0.2f, 0.25f};
inline constexpr eng::Color PREVIEW_BAD{1.0f, 0.2f, 0.2f, 0.25f};
inline constexpr float PREVIEW_OUTLINE_OK_ALPHA = 0.7f, PREVIEW_OUTLINE_BAD_ALPHA = 0.35f;
inline constexpr float OVERLAY_DARK_ALPHA = 0.6f;
inline constexpr float OVERLAY_OUTLINE_BASE = 0.12f, OVERLAY_OUTLINE_GAIN = 0.18f;
inline constexpr float OVERLAY_LINE_PX = 2;

// The colours of one cell's mining overlay at progress p (clamped to 0 … 1); no outline at 0.
struct OverlayLook {
  eng::Color fill;
  std::optional<eng::Color> outline;
};
OverlayLook mining_overlay_look(double p);

struct WorldLoopHooks {
  // `_target`: the local player as bound (bound again when missing); null while there is none.
  std::function<eng::Entity2D*()> bind_target;
  // `local_player`, as start-up made it.
  std::function<eng::Entity2D*()> local_player;
  // The death screen's lock: the left button does nothing in the world meanwhile.
  std::function<bool()> modal_open;
  // The host's creature bookkeeping, in the loop's order, and the fuses of lit dynamite.
  std::function<void()> update_bug_indices_and_positions;
  std::function<void()> vacuum_dead_chunks_and_bugs;
  std::function<void(double dt)> tick_dynamite;
  std::function<void()> tick_bug_safety;
  std::function<void()> night_start;
  // The click attack on a player, a bug or a fish under the cursor (its cool-down lowered by dt); true when
  // one was hit.
  std::function<bool(double dt)> attack_step;
};

class WorldLoop {
 public:
  WorldLoop(eng::Entity2D& world, world_model::Terrain& terrain, Mining& mining, Placing& placing, Pickups& pickups)
      : world_(world), terrain_(terrain), mining_(mining), placing_(placing), pickups_(pickups) {}
  WorldLoopHooks hooks;

  // Per machine, never sent or saved.
  bool build_mode = false;
  int current_biome = world_model::BIOME_NORMAL;

  void step(double dt);
  // The build-mode toggle (after the console's keys); never marks the event handled.
  void on_input(const eng::InputEvent& ev);
  // The build preview and the mining overlay, in the world object's own coordinates.
  void draw(eng::DrawList& d) const;

  void _update_player_biome_ui();
  world_model::Cell cell_under_cursor() const;
  // The square of one cell in the world object's coordinates.
  eng::Rect2 _cell_rect_local(world_model::Cell c) const;
  // The build preview's test: the placement test, the selected item's tile and a crystal's stone.
  bool preview_ok(world_model::Cell c) const;

 private:
  // Mining stops: no progress kept, the mining sound silent.
  void stop_mining();
  eng::Entity2D& world_;
  world_model::Terrain& terrain_;
  Mining& mining_;
  Placing& placing_;
  Pickups& pickups_;
};

}  // namespace game::interaction
