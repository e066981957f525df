// Edits and rebuilding without a network: a chunk of every biome, edited in place through the
// tile broadcasts' local effects, is the same cells after it is unloaded and built again, and the
// same as a chunk that another peer builds from the record alone, in any order of neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/rng.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/world_model/terrain_fixture.hpp"

namespace wm = world_model;
using terrain_test::seeded_world;

namespace {

constexpr int SKY_ROW = -220;  // above the summit's sphere

struct Cells {
  int x0, top, rows;
  std::vector<std::array<int, 4>> v;  // source, atlas x, atlas y, alternative
};

// Every cell of the chunk's columns from the sky down to below its rectangle.
Cells cells_of(game::World& w, int cx, int bottom) {
  Cells c{cx * wm::CHUNK_SIZE, SKY_ROW, bottom - SKY_ROW, {}};
  for (int x = c.x0; x < c.x0 + wm::CHUNK_SIZE; ++x)
    for (int y = SKY_ROW; y < bottom; ++y) {
      const wm::Cell at{x, y};
      const int src = w.ground->cell_source(at);
      const wm::AtlasCoords ac = w.ground->cell_atlas(at);
      c.v.push_back({src, ac.x, ac.y, src < 0 ? -1 : w.ground->cell_alt(at)});
    }
  return c;
}

// The cells that differ, named for the failure message.
std::string differences(const Cells& a, const Cells& b) {
  std::string out;
  int n = 0;
  for (size_t i = 0; i < a.v.size(); ++i) {
    if (a.v[i] == b.v[i]) continue;
    if (++n <= 5)
      out += " (" + std::to_string(a.x0 + int(i) / a.rows) + "," + std::to_string(a.top + int(i) % a.rows) + ")";
  }
  return n ? std::to_string(n) + " cells differ:" + out : "";
}

struct BiomeChunk {
  const char* name;
  int (wm::Terrain::*first)();
  int offset;
};

const BiomeChunk CHUNKS[] = {
    {"plain land", nullptr, -1},
    {"snowy forest", &wm::Terrain::_snowy_left_threshold, 0},
    {"evil forest", &wm::Terrain::_evil_left_threshold, 0},
    {"desert", &wm::Terrain::_desert_left_threshold, 0},
    {"canal", &wm::Terrain::_quarrow_left_threshold, 0},
    {"vorbleland", &wm::Terrain::_vorble_left_threshold, 0},
    {"vorble city", &wm::Terrain::_vorblecity_left_threshold, 0},
    {"mountain", &wm::Terrain::_vorblemountain_left_threshold, 1},
};

struct Edit {
  wm::Cell c;
  std::optional<wm::AtlasCoords> tile;  // none: erased
};

// Breaks and places as play makes them: a filled cell is emptied or left as cave wall, an empty
// one gets a block; near the surface, in the plants and deep down.
std::vector<Edit> edits_for(game::World& w, int cx, uint64_t seed) {
  eng::Rng rng(seed);
  const eng::Rect2i r = w.terrain.state().chunk_rects.at({cx, 0});
  std::vector<Edit> out;
  // A placed pole too: the record keeps no alternative, and the pole's is restored from its tile.
  const wm::AtlasCoords blocks[] = {wm::T_WHITE_CONCRETE, wm::T_CRAFT, wm::T_STONE, wm::T_PLATFORM, wm::T_MID, wm::T_POLE};
  for (int i = 0; i < 160; ++i) {
    const int x = int(rng.randi_range(r.position.x, r.end().x - 1));
    const int s = w.terrain._get_surface_y_at(x);
    // Mostly within a few rows of the surface, where the passes and plants work.
    const int y = i % 4 == 0 ? int(rng.randi_range(r.position.y, r.end().y - 1)) : s + int(rng.randi_range(-8, 6));
    const wm::Cell c{x, y};
    if (w.ground->cell_source(c) >= 0) {
      out.push_back({c, rng.randf() < 0.5 ? std::optional<wm::AtlasCoords>{} : wm::T_CAVESTONE});
    } else {
      out.push_back({c, blocks[size_t(rng.randi_range(0, int64_t(std::size(blocks)) - 1))]});
    }
  }
  return out;
}

// Edits chunk cx in place, then unloads and builds it again, alone and with its neighbours in
// the other order; every time the cells must be those edited in place. Returns them.
Cells edit_and_rebuild(game::World& w, int cx, uint64_t seed) {
  wm::Terrain& t = w.terrain;
  for (int n : {cx - 1, cx, cx + 1})
    if (!w.terrain.state().chunks.contains({n, 0})) t._generate_chunk({n, 0});
  const int bottom = w.terrain.state().chunk_rects.at({cx, 0}).end().y + 4;

  // Edited in place, as every peer applies the host's tile broadcasts.
  for (const Edit& e : edits_for(w, cx, seed)) {
    if (e.tile) {
      w.edits.cli_set_cell(e.c, wm::SRC, *e.tile);
    } else {
      w.edits.cli_erase_cell(e.c);
    }
  }
  const Cells in_place = cells_of(w, cx, bottom);

  t._despawn_chunk_and_cleanup({cx, 0});
  t._generate_chunk({cx, 0});
  EXPECT_EQ(differences(in_place, cells_of(w, cx, bottom)), "") << "rebuilt";

  for (int n : {cx - 1, cx, cx + 1}) t._despawn_chunk_and_cleanup({n, 0});
  for (int n : {cx + 1, cx, cx - 1}) t._generate_chunk({n, 0});
  EXPECT_EQ(differences(in_place, cells_of(w, cx, bottom)), "") << "rebuilt with its neighbours";
  return in_place;
}

TEST(EditRebuild, AnEditedChunkOfEveryBiomeIsBuiltAgainCellForCell) {
  for (const terrain_test::SeedPair s : {terrain_test::SeedPair{12345, 67890}, {777, 424242}}) {
    for (const BiomeChunk& b : CHUNKS) {
      SCOPED_TRACE(testing::Message() << b.name << " seeds " << s.ws << "/" << s.as);
      auto w = seeded_world(s.ws, s.as);
      const int cx = (b.first ? (w->terrain.*b.first)() : 0) + b.offset;
      const Cells in_place = edit_and_rebuild(*w, cx, uint64_t(s.ws) + uint64_t(cx));

      // Another peer that holds the record before it builds anything builds the same cells alone.
      auto other = seeded_world(s.ws, s.as);
      for (const auto& [c, ac] : w->terrain.state().cell_overrides) other->terrain._record_override(c, ac);
      for (const auto& c : w->terrain.state().removed_cells) other->terrain._record_removed(c);
      other->terrain._generate_chunk({cx, 0});
      EXPECT_EQ(differences(in_place, cells_of(*other, cx, in_place.top + in_place.rows)), "") << "built from the record";
    }
  }
}

// The summit chunk on a world hosted alone: the set-piece, the sphere the host fills and the
// edits come back cell for cell.
TEST(EditRebuild, TheEditedSummitChunkIsBuiltAgainCellForCell) {
  using namespace hosting_test;
  Harness h(opts());
  Instance& host = host_world(h);
  game::World& w = *world(host);
  const int cx = build_summit_chunk(w);
  ASSERT_EQ(w.summit._summit_apex_y, -10) << "the set-piece stands";
  // Edits on the pole, the sphere and around the apex, too.
  const int ax = int(w.summit._summit_apex_x);
  w.edits.cli_erase_cell({ax, -20});
  w.edits.cli_erase_cell({ax + 1, -170});
  w.edits.cli_set_cell({ax - 1, -171}, wm::SRC, wm::T_CRAFT);
  w.edits.cli_set_cell({ax + 3, -12}, wm::SRC, wm::T_WHITE_CONCRETE);
  edit_and_rebuild(w, cx, 99);
}

}  // namespace
