// One world on disk: the metadata file and one file per chunk number holding what play changed there (host only).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/record.hpp"
#include "engine/core/types.hpp"

namespace eng {
class Context;
}

namespace game {

// The world's members that the save files hold, as plain data in each table's own order.
struct CellOverride {
  eng::Vec2i cell;
  eng::Vec2i ac;  // recorded atlas coordinates
};
struct PickupRecord {
  int64_t id = 0;  // the host's dropped-item id; not saved (a load gives new ids)
  int64_t item_id = 0;
  eng::Vec2 pos;   // world pixels
  eng::Vec2i ac{-1, -1};  // (−1, −1) for an item shown by an image
  int alt = 0;
  eng::Record meta;  // an object, or null for none
};
struct BugRecord {
  int64_t id = 0;  // not saved
  std::optional<eng::Vec2> pos;   // none counts as (0, 0)
  std::optional<bool> is_cave;    // none counts as false
};
struct WorldRecords {
  int64_t world_seed = 0;
  int64_t appearance_seed = 0;
  double dn_epoch_server_sec = 0.0;
  double sky_epoch_sec = 0.0;
  eng::Vec2 sky_wind{8.0, 0.0};
  std::vector<CellOverride> cell_overrides;
  std::vector<eng::Vec2i> removed_cells;
  std::vector<PickupRecord> server_pickups;
  std::vector<BugRecord> bugs;
  std::vector<eng::Vec2i> collected_cake_cells;
  std::vector<int> collected_cake_columns;
  // The host's container table: "x,y" → {"box": BoxRecord, "rev": revision}.
  std::vector<std::pair<std::string, eng::Record>> server_boxes;
};

// The world object's operations that a save reads and a load calls. The defaults suit a world without a tile
// layer or peers: they only keep the records.
class WorldSaveLink {
 public:
  virtual ~WorldSaveLink() = default;
  // The alternative tile the host's tile layer holds at the cell, −1 when it holds none.
  virtual int tile_alternative_at(eng::Vec2i /*cell*/) const { return -1; }
  // `_chunk_index_from_world_x`: floor of x in the tile layer's frame over the chunk's width in pixels.
  virtual int64_t chunk_index_from_world_x(double x) const;
  // Broadcast `cli_set_world_seeds` to every peer, this machine included.
  virtual void broadcast_world_seeds(int64_t /*world_seed*/, int64_t /*appearance_seed*/) {}
  virtual void set_cell_tile(eng::Vec2i /*cell*/, eng::Vec2i /*ac*/, int /*alt*/) {}
  virtual void erase_cell_tile(eng::Vec2i /*cell*/) {}
  // `_server_spawn_pickup`: a new id, a broadcast and the cake rules; the default appends the record.
  virtual void server_spawn_pickup(WorldRecords& w, int64_t item_id, eng::Vec2 pos, eng::Vec2i ac, int alt,
                                   const eng::Record& options);
  // `_spawn_bug_at_world`: a new id, new hit points and a broadcast; the default appends the record.
  virtual void spawn_bug_at_world(WorldRecords& w, eng::Vec2 pos, bool is_cave);
  // `_broadcast_bug_reconcile`: every peer frees the bugs the host no longer records.
  virtual void broadcast_bug_reconcile() {}
};

class WorldSave {
 public:
  // The world model's numbers, which sits above the save files; world_model/tiles.cpp checks they agree.
  static constexpr int CHUNK_SIZE = 64;
  static constexpr int ALT_POLE = 14;
  static constexpr eng::Vec2i T_POLE_AC{1, 7};

  // Writes world.json and the chunk files whose text changed. With `wait` false the files are written by the
  // background writer and this returns at once; failures are reported at the next save. Writes nothing
  // into a world whose files cannot be read (see unreadable_reason): they stay as they are.
  static void save_world(eng::Context& ctx, std::string_view world_name, const WorldRecords& w,
                         const WorldSaveLink& link, bool wait = true);
  // Why the world's files cannot be read, or nothing when they can or when no world is there yet: a world
  // folder that leads out of the data folder; a world.json that is missing beside chunk files, is not a
  // regular file inside the data folder, cannot be read, does not parse, is not an object, has seeds that are
  // not finite numbers within the 64-bit integers (or none, beside chunk files) or a "world_id" that is not a
  // text fit to name a file; or a "chunks" entry that is not a folder inside the data folder.
  // Such a world is never loaded, started afresh or written over.
  static std::optional<std::string> unreadable_reason(eng::Context& ctx, std::string_view world_name);
  // What the lobby says of such a world.
  static std::string unreadable_message(std::string_view world_name, std::string_view reason);
  // False, with nothing changed, when world.json is missing, does not parse or is not an object. A chunk
  // file gives only the records the save files under its number; whatever else it holds, or cannot be read,
  // is refused with a warning naming the file and the field, and the file is kept beside itself
  // ("c_<n>.json.damaged-<k>") before any save may write over it.
  static bool load_world(eng::Context& ctx, std::string_view world_name, WorldRecords& w, WorldSaveLink& link);

  static eng::Record read_meta(eng::Context& ctx, std::string_view world_name);  // always an object
  // Does not create the world's folder: without it the write does nothing.
  static bool write_meta(eng::Context& ctx, std::string_view world_name, const eng::Record& meta);
  static std::string ensure_world_id(eng::Context& ctx, std::string_view world_name);
  static std::string _make_uuid(eng::Context& ctx);
  static std::string _make_uuid(uint64_t unix_ms, uint32_t unseeded_draw);  // 8-4-4-4-12 lower-case hex

  static std::string _k(eng::Vec2i cell);                               // "[x,y]"
  static std::optional<eng::Vec2i> _cell_from_k(std::string_view key);  // nothing without two integers
  static eng::Vec2i _parse_xy_key(std::string_view key);                // "x,y"; (0, 0) without a comma
  static eng::Record _json_sanitize_meta(const eng::Record& v);
  // Edits, cakes and boxes go under the cell's x over 64 rounded toward zero (not down).
  static int64_t _cell_file_number(int x);

  static std::string _world_dir(std::string_view world_name);  // relative to the data folder
  static std::string _chunk_path(std::string_view world_name, int64_t n);
  // The six entries of chunk file n, in the order the files are written.
  static eng::Record _build_chunk(int64_t n, const WorldRecords& w, const WorldSaveLink& link);
};

}  // namespace game
