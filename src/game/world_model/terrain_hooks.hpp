// What terrain generation and streaming call in other subsystems (clouds, biome passes,
// plants, cakes, creatures, the host link) and what they read of the session (role, players).
// Every hook may stay empty: an empty hook does nothing, answers "no" or the stated default.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/types.hpp"
#include "game/world_model/tiles.hpp"

namespace eng {
class Node;
class Rng;
}

namespace world_model {

// The passes a chunk's biome runs after its clouds and before its plants.
enum class BiomePass {
  Snowy,
  Evil,
  Desert,
  QuarrowCanal,
  Vorble,  // Vorbleland and Vorble City
  MountainMakeRealSurface,
  MountainFixGap,
  MountainOverlays,
  MountainEnforceSurface,
  MountainSummit,
  Count,
};

// The client's messages to the host about one chunk. The loaded and unloaded reports, the diff
// request and the fish request go reliably (a lost one leaves this peer wrong for good); the
// bug request unreliably.
enum class ChunkRequest { ClientChunkLoaded, RequestChunkDiff, RequestBugs, RequestFishes, ClientChunkUnloaded };

struct TerrainHooks {
  using ChunkFn = std::function<void(ChunkCoord)>;

  // Session: true on the host (and alone); empty means host.
  std::function<bool()> is_host;
  // World x (pixels) of every entry of the players table, in the table's order, dead players
  // included, missing or freed objects left out.
  std::function<std::vector<double>()> player_world_xs;

  // Sky: the chunk's clouds at every generation, added under Terrain::_ensure_clouds_layer()
  // and listed in TerrainState::chunk_clouds, which unloading frees.
  ChunkFn spawn_clouds_for_chunk;
  // Biome passes, by pass; the dispatcher runs the chunk's passes in their order.
  std::array<ChunkFn, size_t(BiomePass::Count)> biome_pass;
  // Plants: returns the smallest (topmost) row written, if any.
  std::function<std::optional<int>(ChunkCoord)> spawn_trees_for_chunk;
  // Plants: the bush placers Vorble City shares with Vorbleland, each (column, surface row,
  // generator) -> the smallest row written, or the surface row when nothing was written.
  using PlacerFn = std::function<int(int x, int y0, eng::Rng& rng)>;
  PlacerFn place_plain_bush_with_berries_at;
  PlacerFn place_vorble_bush_at;

  // Host tail of generation.
  ChunkFn ensure_cakes_for_chunk;
  ChunkFn ensure_bugs_for_chunk;
  std::function<bool()> is_night_now;  // empty means day
  ChunkFn ensure_surface_bugs_for_chunk;
  ChunkFn server_try_spawn_evil_dovvin_if_ready;
  // Creatures, host only: stocks a canal chunk with fish once (the canal pass calls it).
  ChunkFn server_try_seed_fish_for_chunk;
  // Host unloading: the chunk's bugs (with their seeding marks) and fish objects.
  ChunkFn server_despawn_bugs_in_chunk;
  ChunkFn free_fish_objects_in_chunk;

  // Creatures: a new stalking enemy standing with its feet at the world position (its object
  // template's instance, placed with its spawn_at_feet); empty or null means none.
  std::function<std::unique_ptr<eng::Node>(eng::Vec2 feet_wp)> instance_evil_dovvin;

  // Client: one message to the host.
  std::function<void(ChunkRequest, ChunkCoord)> send_to_host;
  std::function<void()> srv_world_ready;

  // Summit: the cell is one of the set-piece's pole cells above the apex this peer was told.
  std::function<bool(Cell)> is_summit_pole_cell;
};

}  // namespace world_model
