// Materials, the item-tile maps, surface looks and cell addressing.
#include "game/world_model/tiles.hpp"

#include <cmath>

#include "engine/core/hash.hpp"
#include "game/session/world_save.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/seeds_noise.hpp"

namespace world_model {

// The save files sit below the world model and keep their own copy of these numbers; they must agree.
static_assert(game::WorldSave::CHUNK_SIZE == CHUNK_SIZE && game::WorldSave::ALT_POLE == ALT_POLE &&
              game::WorldSave::T_POLE_AC == T_POLE);

namespace {

constexpr std::array<std::string_view, 6> MATERIAL_NAMES{"grass", "stone", "wood", "snow", "sand", "gravel"};

// The five surface items pick a look of their list by cell; the other blocks place one tile.
struct SurfaceItem {
  int id;
  std::span<const AtlasCoords> looks;
};
const std::array<SurfaceItem, 5> SURFACE_ITEMS{{
    {ITEM_GRASS, T_SURFACE_VARIANTS},
    {ITEM_SNOW, T_SURFACE_VARIANTS_SNOW},
    {ITEM_DARK_GRASS, T_SURFACE_VARIANTS_DARK},
    {ITEM_SAND, T_SURFACE_VARIANTS_SAND},
    {ITEM_VORBLE_GRASS, T_SURFACE_VARIANTS_VORBLE},
}};

// Floor division that also rounds negative quotients down.
int floor_div(int a, int b) {
  int q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int floor_to_int(double v) {
  if (!std::isfinite(v)) return 0;
  double f = std::floor(v);
  if (f < -2147483648.0) return INT32_MIN;
  if (f > 2147483647.0) return INT32_MAX;
  return int(f);
}

}  // namespace

std::string_view material_name(TileMaterial m) { return MATERIAL_NAMES[size_t(m)]; }

std::optional<TileMaterial> material_from_name(std::string_view name) {
  for (size_t i = 0; i < MATERIAL_NAMES.size(); ++i)
    if (MATERIAL_NAMES[i] == name) return TileMaterial(i);
  return std::nullopt;
}

TileMaterial material_for_ac(AtlasCoords ac) {
  const TileDef* d = tile_def(ac);
  return d ? d->material : TileMaterial::Grass;
}

int atlas_to_item_id(AtlasCoords ac) {
  const TileDef* d = tile_def(ac);
  return d ? d->item : ITEM_NONE;
}

AtlasCoords variant_at(int x, int y, std::span<const AtlasCoords> list, int32_t appearance_seed) {
  if (list.empty()) return NO_TILE;
  // The hash is unsigned, so its absolute value is itself.
  return list[eng::stable_hash(seed_text::surface_variant_text(x, y, appearance_seed).view()) % list.size()];
}

AtlasCoords item_id_to_atlas(int id, int x, int y, int32_t appearance_seed) {
  for (const auto& s : SURFACE_ITEMS)
    if (s.id == id) return variant_at(x, y, s.looks, appearance_seed);
  const ItemDef* d = item_def(id);
  return d && d->places_tile ? d->icon_tile : NO_TILE;
}

AtlasCoords item_icon_tile(int id) {
  const ItemDef* d = item_def(id);
  return d ? d->icon_tile : NO_TILE;
}

Cell world_to_cell(eng::Vec2 layer_pos) {
  return {floor_to_int(layer_pos.x / CELL_SIZE_PX), floor_to_int(layer_pos.y / CELL_SIZE_PX)};
}

eng::Vec2 cell_center(Cell c) {
  return {double(c.x) * CELL_SIZE_PX + CELL_SIZE_PX / 2.0, double(c.y) * CELL_SIZE_PX + CELL_SIZE_PX / 2.0};
}

int chunk_index_for_cell_x(int x) { return floor_div(x, CHUNK_SIZE); }

int chunk_index_from_world_x(double layer_x) { return floor_to_int(layer_x / double(CELL_SIZE_PX * CHUNK_SIZE)); }

std::vector<ChunkCoord> chunks_in_radius(ChunkCoord center, int r, int vertical) {
  std::vector<ChunkCoord> out;
  for (int dx = -r; dx <= r; ++dx)
    for (int dy = -vertical; dy <= vertical; ++dy) out.push_back({center.x + dx, center.y + dy});
  return out;
}

}  // namespace world_model
