// Who hears a dig, and the one-shot each of them plays.
#include "game/interaction/dig_sounds.hpp"

#include <cmath>
#include <optional>

#include "engine/core/context.hpp"
#include "engine/render/entity2d.hpp"
#include "game/world_model/mining_tables.hpp"
#include "game/world_model/sfx_at.hpp"
#include "game/world_model/world_assets.hpp"

namespace game::interaction {

// Handles a dig sound at both ends: choosing the peers near enough to hear it, with the radius
// itself included, and playing one sound of the material on a machine. The two functions share no
// state.
std::vector<eng::PeerId> peers_within_hearing(const std::vector<std::pair<eng::PeerId, eng::Vec2>>& players,
                                              eng::Vec2 pos, double radius) {
  std::vector<eng::PeerId> out;
  for (const auto& [pid, at] : players)
    if (std::hypot(at.x - pos.x, at.y - pos.y) <= radius) out.push_back(pid);
  return out;
}

void _play_dig_material_at(eng::Entity2D& world, world_model::WorldAssets& assets, const std::string& material,
                           eng::Vec2 pos) {
  const std::optional<world_model::TileMaterial> m = world_model::material_from_name(material);
  if (!m || !std::isfinite(pos.x) || !std::isfinite(pos.y)) return;
  // The list is filtered before the draw, so a sound that fails to load is never picked while
  // others remain. If none loads, the pick is empty and nothing plays.
  const std::vector<std::string_view> loaded = assets.audio_paths_that_load(world_model::_dig_bank_for_material(*m));
  const std::optional<std::string_view> path = world_model::_pick_rand(loaded, world.ctx().rng());
  if (!path) return;
  world_model::_play_sfx_at(world, assets._get_res(*path).sound, *path, pos);
}

}  // namespace game::interaction
