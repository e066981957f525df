// The numbers and sound lists that mining, digging, explosives, the pearl and the anchors share,
// and the small look-ups that turn a tile or a tool into a break time or a sound list.
#pragma once
#include <optional>
#include <span>
#include <string_view>

#include "engine/core/rng.hpp"
#include "game/world_model/tiles.hpp"

namespace world_model {

// --- Mining ---
inline constexpr int BREAK_REACH_CELLS = 2;
inline constexpr double BREAK_TIME_SURFACE = 0.6;
inline constexpr double BREAK_TIME_LEAVES = 0.4;
inline constexpr double BREAK_TIME_LOG = 3.0;
inline constexpr double BREAK_TIME_STONE = 5.0;
inline constexpr double BREAK_TIME_MIN = 0.05;
inline constexpr double BREAK_DECAY_TIME = 0.35;
inline constexpr double DUST_MIN_INTERVAL = 0.25;
inline constexpr double MINING_SFX_INTERVAL = 0.25;

// One row of the tool bonus table: seconds a tool takes off the base time, per material.
struct ToolBreakBonus {
  int item;
  TileMaterial material;
  double seconds;
};
std::span<const ToolBreakBonus> tool_break_bonus_table();

int _chebyshev(Cell a, Cell b);
bool _is_leaves_tile(AtlasCoords ac);
double _break_time_base_for_ac(AtlasCoords ac);
// 0 when the item or the material has no entry.
double _tool_break_bonus_seconds(int item, TileMaterial material);
double _effective_break_time_for_ac(AtlasCoords ac, int selected_item);
bool _is_pickaxe_item(int id);
bool _is_mining_tool(int id);
bool _is_sword(int id);
bool _is_stone_like(AtlasCoords ac);
bool _can_harvest_tile_with_tool(AtlasCoords ac, int tool);

// --- Sound lists (packaged paths; one random member plays each time) ---
using SoundList = std::span<const std::string_view>;
SoundList _mine_bank_for_material(TileMaterial m);
SoundList _dig_bank_for_material(TileMaterial m);
// One member with equal chance; none for an empty list.
std::optional<std::string_view> _pick_rand(SoundList list, eng::Rng& rng);

inline constexpr std::string_view EXPLOSION_1 = "sounds/explosion/Explosion1.ogg";
inline constexpr std::string_view EXPLOSION_2 = "sounds/explosion/Explosion2.ogg";
inline constexpr std::string_view EXPLOSION_3 = "sounds/explosion/Explosion3.ogg";
inline constexpr std::string_view EXPLOSION_4 = "sounds/explosion/Explosion4.ogg";
inline constexpr std::string_view FUSE = "sounds/explosion/Fuse.ogg";
inline constexpr std::string_view TELEPORT_1 = "sounds/pearl/Teleport1.ogg";
inline constexpr std::string_view TELEPORT_2 = "sounds/pearl/Teleport2.ogg";
inline constexpr std::string_view THROW = "sounds/pearl/Throw.ogg";
inline constexpr std::string_view SPYGLASS_USE_OGG = "sounds/spyglass/Spyglass_use.ogg";
inline constexpr std::string_view SPYGLASS_STOP_OGG = "sounds/spyglass/Spyglass_stop.ogg";
inline constexpr std::string_view RESPAWN_ANCHOR_CHARGE_1_OGG = "sounds/anchor/Anchor_charge1.ogg";
inline constexpr std::string_view RESPAWN_ANCHOR_CHARGE_2_OGG = "sounds/anchor/Anchor_charge2.ogg";
inline constexpr std::string_view RESPAWN_ANCHOR_CHARGE_3_OGG = "sounds/anchor/Anchor_charge3.ogg";

// --- The thrown pearl ---
inline constexpr double PEARL_THROW_SPEED = 1020.0;
inline constexpr double PEARL_UP_THROW = 560.0;
inline constexpr double PEARL_MAX_LIFETIME_S = 10.0;

// --- Explosives ---
inline constexpr double DYN_FUSE_SEC = 2.6;
inline constexpr double DYN_CHAIN_MIN = 0.25, DYN_CHAIN_MAX = 0.75;
inline constexpr int DYN_RADIUS_CELLS = 3;
inline constexpr double DYN_RADIUS_PX = double(TILE_SIZE_PX) * DYN_RADIUS_CELLS;
inline constexpr int CRYSTAL_BREAK_RADIUS_CELLS = 3;
inline constexpr double CRYSTAL_DAMAGE_RADIUS_PX = 370.0;
inline constexpr double BOOM_BUCKET_SEC = 0.08;
inline constexpr double EXPLOSION_BASE_GAIN_DB = 8.0;
inline constexpr double EXPLOSION_MIX_PER_DOUBLING_DB = -2.0;
// The volume of n explosions heard as one sound.
double explosion_gain_db(int n);

}  // namespace world_model
