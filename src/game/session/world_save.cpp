// Writing and reading a world's metadata and chunk files, with the filing rules for chunk numbers.
#include "game/session/world_save.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <cstdio>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/context.hpp"
#include "engine/platform/files.hpp"
#include "game/session/game_session.hpp"
#include "game/session/seeds.hpp"
#include "game/session/world_reach.hpp"

namespace game {

using eng::Record;
using eng::Vec2;
using eng::Vec2i;

namespace {

constexpr double CELL_SIZE_PX = 74.0;
constexpr const char* WORLDS_DIR = "worlds";
// A chunk file the load refused something of is kept beside itself as "c_<n>.json.damaged-<k>".
constexpr const char* DAMAGED_COPY_TAG = "damaged";

bool valid_world_name(std::string_view name) {
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

Record pair_of(int x, int y) { return Record::array({x, y}); }
Record pair_of(double x, double y) { return Record::array({x, y}); }

// Held to the int range, never wrapped into it: a value beyond lands at its end, outside the world's reach.
int to_int(int64_t v) {
  return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<Vec2i> int_pair(const Record& v) {
  if (!v.is_array() || v.size() < 2 || !v[0].is_number() || !v[1].is_number()) return std::nullopt;
  return Vec2i{to_int(eng::rec::as_int(v[0], 0)), to_int(eng::rec::as_int(v[1], 0))};
}
std::optional<Vec2> real_pair(const Record& v) {
  if (!v.is_array() || v.size() < 2 || !v[0].is_number() || !v[1].is_number()) return std::nullopt;
  return Vec2{eng::rec::as_real(v[0], 0), eng::rec::as_real(v[1], 0)};
}

std::optional<int64_t> parse_int(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// The chunk number in a file name "c_<n>.json", or nothing for any other name.
std::optional<int64_t> chunk_number_of_file(std::string_view name) {
  constexpr std::string_view PREFIX = "c_", SUFFIX = ".json";
  if (name.size() <= PREFIX.size() + SUFFIX.size() || name.substr(0, PREFIX.size()) != PREFIX ||
      name.substr(name.size() - SUFFIX.size()) != SUFFIX)
    return std::nullopt;
  auto digits = name.substr(PREFIX.size(), name.size() - PREFIX.size() - SUFFIX.size());
  if (digits.find(' ') != std::string_view::npos || digits.find('+') != std::string_view::npos) return std::nullopt;
  return parse_int(digits);
}

bool holds_records(const Record& chunk) {
  if (!chunk.is_object()) return false;
  for (const auto& [key, value] : chunk.items())
    if ((value.is_array() || value.is_object()) && !value.empty()) return true;
  return false;
}

std::string text_form(const Record& v) {
  if (v.is_null()) return "";
  if (v.is_string()) return v.get<std::string>();
  return eng::rec::dump_compact(v);
}

// splitmix64: a small seedable generator for the world id's 16 bytes; ids need no cross-build reproducibility.
uint64_t next_mix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

int64_t WorldSaveLink::chunk_index_from_world_x(double x) const {
  if (!std::isfinite(x)) return 0;
  return int64_t(std::floor(x / (CELL_SIZE_PX * WorldSave::CHUNK_SIZE)));
}

void WorldSaveLink::server_spawn_pickup(WorldRecords& w, int64_t item_id, Vec2 pos, Vec2i ac, int alt,
                                        const Record& options) {
  PickupRecord p;
  p.id = int64_t(w.server_pickups.size()) + 1;
  p.item_id = item_id;
  p.pos = pos;
  p.ac = ac;
  p.alt = alt;
  if (options.is_object() && options.contains("meta")) p.meta = options["meta"];
  w.server_pickups.push_back(std::move(p));
}

void WorldSaveLink::spawn_bug_at_world(WorldRecords& w, Vec2 pos, bool is_cave) {
  w.bugs.push_back(BugRecord{int64_t(w.bugs.size()) + 1, pos, is_cave});
}

// ---- keys, paths and value forms --------------------------------------------------------------------------------

std::string WorldSave::_k(Vec2i cell) { return "[" + std::to_string(cell.x) + "," + std::to_string(cell.y) + "]"; }

std::optional<Vec2i> WorldSave::_cell_from_k(std::string_view key) {
  std::string s;
  for (char ch : key)
    if (ch != '[' && ch != ']') s.push_back(ch);
  auto comma = s.find(',');
  if (comma == std::string::npos) return std::nullopt;
  auto second_end = s.find(',', comma + 1);
  auto x = parse_int(std::string_view(s).substr(0, comma));
  auto y = parse_int(std::string_view(s).substr(comma + 1, second_end == std::string::npos ? std::string::npos
                                                                                          : second_end - comma - 1));
  if (!x || !y) return std::nullopt;
  return Vec2i{to_int(*x), to_int(*y)};
}

Vec2i WorldSave::_parse_xy_key(std::string_view key) {
  auto comma = key.find(',');
  if (comma == std::string_view::npos) return {0, 0};
  auto second_end = key.find(',', comma + 1);
  auto x = parse_int(key.substr(0, comma));
  auto y = parse_int(key.substr(comma + 1, second_end == std::string_view::npos ? std::string_view::npos
                                                                                : second_end - comma - 1));
  return {to_int(x.value_or(0)), to_int(y.value_or(0))};
}

Record WorldSave::_json_sanitize_meta(const Record& v) {
  if (v.is_object()) {
    Record out = Record::object();
    for (const auto& [key, value] : v.items()) out[key] = _json_sanitize_meta(value);
    return out;
  }
  if (v.is_array()) {
    Record out = Record::array();
    for (const auto& e : v) out.push_back(_json_sanitize_meta(e));
    return out;
  }
  if (v.is_number_float() && !std::isfinite(v.get<double>())) return eng::rec::dump_compact(v);
  if (v.is_binary()) return eng::rec::dump_compact(v);
  return v;
}

int64_t WorldSave::_cell_file_number(int x) { return x / CHUNK_SIZE; }  // C++ division truncates toward zero

std::string WorldSave::_world_dir(std::string_view world_name) {
  return world_name.empty() ? std::string(WORLDS_DIR) : std::string(WORLDS_DIR) + "/" + std::string(world_name);
}

std::string WorldSave::_chunk_path(std::string_view world_name, int64_t n) {
  return _world_dir(world_name) + "/chunks/c_" + std::to_string(n) + ".json";
}

// ---- metadata ---------------------------------------------------------------------------------------------------

Record WorldSave::read_meta(eng::Context& ctx, std::string_view world_name) {
  if (!valid_world_name(world_name)) return Record::object();
  auto r = eng::read_json_file(ctx.files(), _world_dir(world_name) + "/world.json", ctx.log());
  if (r && r->is_object()) return *r;
  if (r) ctx.log().warning("world.json of '" + std::string(world_name) + "' is not an object");
  return Record::object();
}

bool WorldSave::write_meta(eng::Context& ctx, std::string_view world_name, const Record& meta) {
  if (!valid_world_name(world_name)) return false;
  return ctx.files().write_text(_world_dir(world_name) + "/world.json", eng::rec::dump_compact(meta));
}

namespace {
// Seeds are numbers, truncated to integers when read (12.0 reads as 12) and masked to 31 bits; anything else
// is not a seed. A number beyond the 64-bit integers (1e308, or an unsigned one past them) once read as the
// clamped end of that range, and the terrain under the saved edits silently changed.
bool usable_seed(const Record& v) {
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max());
  if (v.is_number_integer()) return true;
  if (!v.is_number_float()) return false;
  // Inside the range the readers convert without clamping (a little short of 2^63).
  constexpr double CONVERTED_EXACTLY_BELOW = 9.2e18;
  const double d = v.get<double>();
  return std::isfinite(d) && std::fabs(d) < CONVERTED_EXACTLY_BELOW;
}

// The id names the players' files: a value of another type once named one after its text form ("true.json").
// Missing or empty, it is made at the next save, as for a world that never had one.
bool usable_world_id(const Record& v) {
  return v.is_string() && (v.get<std::string>().empty() || GameSession::is_valid_world_id(v.get<std::string>()));
}
}  // namespace

std::optional<std::string> WorldSave::unreadable_reason(eng::Context& ctx, std::string_view world_name) {
  if (!valid_world_name(world_name)) return std::nullopt;
  using Kind = eng::Files::EntryKind;
  const eng::Files& files = ctx.files();
  const std::string dir = _world_dir(world_name);
  // A world folder that leads out of the data folder once loaded as a new, empty world (its files unseen).
  if (files.entry_kind(dir) == Kind::Refused) return "its folder leads out of the data folder";
  const Kind chunks = files.entry_kind(dir + "/chunks");
  if (chunks != Kind::None && chunks != Kind::Dir) return "its \"chunks\" folder is not a folder of its own";
  const std::string meta_path = dir + "/world.json";
  bool has_edits = false;
  for (const auto& name : files.list_dir(dir + "/chunks")) has_edits = has_edits || chunk_number_of_file(name);
  switch (files.entry_kind(meta_path)) {
    case Kind::None: return has_edits ? std::optional<std::string>("its world.json is missing") : std::nullopt;
    case Kind::File: break;
    case Kind::Refused: return "its world.json leads out of the data folder";
    default: return "its world.json is not a file";
  }
  auto text = files.read_text(meta_path, eng::rec::MAX_DOC_BYTES);
  if (!text) return "its world.json cannot be opened";
  auto meta = eng::rec::parse(*text);
  if (!meta || !meta->is_object()) return "its world.json is damaged";
  // A seed of the wrong type would give other terrain under the saved edits; a missing one too, once there
  // are edits to lose.
  for (const char* key : {"world_seed", "appearance_seed"}) {
    auto it = meta->find(key);
    if (it == meta->end() ? has_edits : !usable_seed(*it))
      return std::string("its world.json has no usable \"") + key + "\"";
  }
  if (auto it = meta->find("world_id"); it != meta->end() && !usable_world_id(*it))
    return "its world.json has no usable \"world_id\"";
  return std::nullopt;
}

std::string WorldSave::unreadable_message(std::string_view world_name, std::string_view reason) {
  return "The world \"" + std::string(world_name) + "\" cannot be read: " + std::string(reason) +
         ". Its files are left as they are.";
}

std::string WorldSave::ensure_world_id(eng::Context& ctx, std::string_view world_name) {
  // An unreadable world.json is never written over, not even to give it an id.
  if (unreadable_reason(ctx, world_name)) return _make_uuid(ctx);
  Record meta = read_meta(ctx, world_name);
  std::string id = meta.contains("world_id") ? text_form(meta["world_id"]) : "";
  if (id.empty()) {
    id = _make_uuid(ctx);
    meta["world_id"] = id;
    write_meta(ctx, world_name, meta);
  }
  return id;
}

std::string WorldSave::_make_uuid(uint64_t unix_ms, uint32_t unseeded_draw) {
  uint64_t state = unix_ms ^ uint64_t(unseeded_draw);
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    auto byte = unsigned(next_mix(state) & 0xFFu);
    out.push_back(HEX[byte >> 4]);
    out.push_back(HEX[byte & 0xFu]);
  }
  return out;
}

std::string WorldSave::_make_uuid(eng::Context& ctx) {
  std::random_device rd;  // stands in for the instance's unseeded generator: one 32-bit draw
  return _make_uuid(uint64_t(ctx.clock().unix_seconds() * 1000.0), uint32_t(rd()));
}

// ---- save -------------------------------------------------------------------------------------------------------

namespace {

// Every record of the tables that one chunk file holds, in each table's own order.
struct ChunkRows {
  std::vector<const Vec2i*> removed;
  std::vector<const CellOverride*> overrides;
  std::vector<const PickupRecord*> pickups;
  std::vector<const BugRecord*> bugs;
  std::vector<const Vec2i*> cakes;
  std::vector<const std::pair<std::string, Record>*> boxes;
};

// One pass over each table, each record filed under its chunk number.
std::unordered_map<int64_t, ChunkRows> rows_by_chunk(const WorldRecords& w, const WorldSaveLink& link) {
  std::unordered_map<int64_t, ChunkRows> rows;
  for (const Vec2i& c : w.removed_cells) rows[WorldSave::_cell_file_number(c.x)].removed.push_back(&c);
  for (const auto& o : w.cell_overrides) rows[WorldSave::_cell_file_number(o.cell.x)].overrides.push_back(&o);
  for (const auto& p : w.server_pickups) rows[link.chunk_index_from_world_x(p.pos.x)].pickups.push_back(&p);
  for (const auto& b : w.bugs) rows[link.chunk_index_from_world_x(b.pos.value_or(Vec2{0, 0}).x)].bugs.push_back(&b);
  for (const Vec2i& c : w.collected_cake_cells) rows[WorldSave::_cell_file_number(c.x)].cakes.push_back(&c);
  for (const auto& box : w.server_boxes)
    rows[WorldSave::_cell_file_number(WorldSave::_parse_xy_key(box.first).x)].boxes.push_back(&box);
  return rows;
}

Record chunk_of(const ChunkRows& rows, const WorldSaveLink& link) {
  Record bugs = Record::array(), cakes = Record::array(), containers = Record::object();
  Record overrides = Record::object(), pickups = Record::array(), removed = Record::array();

  for (const Vec2i* c : rows.removed) removed.push_back(pair_of(c->x, c->y));
  for (const CellOverride* o : rows.overrides)
    overrides[WorldSave::_k(o->cell)] =
        Record{{"ac", pair_of(o->ac.x, o->ac.y)}, {"alt", link.tile_alternative_at(o->cell)}};
  for (const PickupRecord* p : rows.pickups) {
    Record meta = p->meta.is_object() ? WorldSave::_json_sanitize_meta(p->meta) : Record::object();
    pickups.push_back(Record{{"item_id", p->item_id},
                             {"pos", pair_of(p->pos.x, p->pos.y)},
                             {"ac", pair_of(p->ac.x, p->ac.y)},
                             {"alt", p->alt},
                             {"meta", std::move(meta)}});
  }
  for (const BugRecord* b : rows.bugs) {
    Vec2 pos = b->pos.value_or(Vec2{0, 0});
    bugs.push_back(Record{{"pos", pair_of(pos.x, pos.y)}, {"is_cave", b->is_cave.value_or(false)}});
  }
  for (const Vec2i* c : rows.cakes) cakes.push_back(pair_of(c->x, c->y));
  for (const auto* entry : rows.boxes) {
    const Record& record = entry->second;
    const Record* box = record.is_object() && record.contains("box") ? &record["box"] : nullptr;
    containers[WorldSave::_k(WorldSave::_parse_xy_key(entry->first))] =
        box ? WorldSave::_json_sanitize_meta(*box) : Record::object();
  }
  // Keys in name order, as the files have always been written.
  Record chunk = Record::object();
  chunk["bugs"] = std::move(bugs);
  chunk["cakes_collected"] = std::move(cakes);
  chunk["containers"] = std::move(containers);
  chunk["overrides"] = std::move(overrides);
  chunk["pickups"] = std::move(pickups);
  chunk["removed"] = std::move(removed);
  return chunk;
}

}  // namespace

Record WorldSave::_build_chunk(int64_t n, const WorldRecords& w, const WorldSaveLink& link) {
  auto rows = rows_by_chunk(w, link);
  auto it = rows.find(n);
  return chunk_of(it == rows.end() ? ChunkRows{} : it->second, link);
}

void WorldSave::save_world(eng::Context& ctx, std::string_view world_name, const WorldRecords& w,
                           const WorldSaveLink& link, bool wait) {
  if (!valid_world_name(world_name)) {
    ctx.log().warning("refusing to save a world under the name '" + std::string(world_name) + "'");
    return;
  }
  eng::Files& files = ctx.files();
  for (const std::string& failed : files.take_failed_writes()) ctx.log().warning("could not write " + failed);
  if (auto why = unreadable_reason(ctx, world_name)) {
    ctx.log().warning("not saving over the world '" + std::string(world_name) + "': " + *why);
    return;
  }
  const std::string dir = _world_dir(world_name);
  files.make_dirs(dir + "/chunks");

  Record meta = read_meta(ctx, world_name);
  if (!meta.contains("world_id") || text_form(meta["world_id"]).empty()) meta["world_id"] = _make_uuid(ctx);
  meta["version"] = 1;
  meta["created_at"] = ctx.clock().unix_seconds();
  meta["world_seed"] = w.world_seed;
  meta["appearance_seed"] = w.appearance_seed;
  meta["dn_epoch_server_sec"] = double(w.dn_epoch_server_sec);
  meta["sky_epoch_sec"] = double(w.sky_epoch_sec);
  meta["sky_wind"] = pair_of(w.sky_wind.x, w.sky_wind.y);
  // Off the frame too when not waiting: any later read or write of world.json waits for this one first.
  const bool meta_written = wait ? write_meta(ctx, world_name, meta)
                                 : files.write_text_behind(dir + "/world.json", eng::rec::dump_compact(meta));
  if (!meta_written) ctx.log().warning("could not write " + dir + "/world.json");

  // The file numbers to write, in the order their tables are walked; storage boxes add none.
  std::vector<int64_t> numbers;
  std::unordered_set<int64_t> seen;
  auto add = [&](int64_t n) {
    if (seen.insert(n).second) numbers.push_back(n);
  };
  for (Vec2i c : w.removed_cells) add(_cell_file_number(c.x));
  for (const auto& o : w.cell_overrides) add(_cell_file_number(o.cell.x));
  for (const auto& p : w.server_pickups) add(link.chunk_index_from_world_x(p.pos.x));
  for (const auto& b : w.bugs) add(link.chunk_index_from_world_x(b.pos.value_or(Vec2{0, 0}).x));
  for (Vec2i c : w.collected_cake_cells) add(_cell_file_number(c.x));

  // A file that held records at an earlier save but has none of its number now is rewritten with what its number
  // holds now, so picked-up items and killed bugs do not come back at the next load. A file this instance wrote
  // and nothing changed since is known without reading it.
  for (const auto& name : files.list_dir(dir + "/chunks")) {
    auto n = chunk_number_of_file(name);
    if (!n || seen.count(*n)) continue;
    const std::string path = dir + "/chunks/" + name;
    auto text = files.known_text(path);
    if (!text) text = files.read_text(path);
    auto old = eng::rec::parse(text.value_or(""));
    if (old && holds_records(*old)) add(*n);
  }

  // Only files whose text changes are written, by the background writer.
  const auto rows = rows_by_chunk(w, link);
  for (int64_t n : numbers) {
    auto it = rows.find(n);
    std::string text = eng::rec::dump_compact(chunk_of(it == rows.end() ? ChunkRows{} : it->second, link));
    if (!files.write_text_behind(_chunk_path(world_name, n), std::move(text)))
      ctx.log().warning("could not write " + _chunk_path(world_name, n));
  }
  if (!wait) return;
  files.finish_writes();
  for (const std::string& failed : files.take_failed_writes()) ctx.log().warning("could not write " + failed);
}

// ---- load -------------------------------------------------------------------------------------------------------

namespace {

// What the load refused of one chunk file, counted by field and reason and reported once for the file.
class ChunkRefusals {
 public:
  void add(std::string_view field, std::string_view why) { ++counts_[{std::string(field), std::string(why)}]; }
  bool empty() const { return counts_.empty(); }
  // One warning a field, naming the file, and a copy of the file beside it.
  void report(eng::Context& ctx, const std::string& path, std::string_view text) const {
    for (const auto& [what, count] : counts_) {
      const auto& [field, why] = what;
      ctx.log().warning(field.empty() ? "refusing " + path + ": " + why
                                      : "refusing " + std::to_string(count) + " record(s) of \"" + field +
                                            "\" in " + path + ": " + why);
    }
    if (auto copy = ctx.files().keep_copy(path, text, DAMAGED_COPY_TAG))
      ctx.log().warning("kept a copy of " + path + " as " + *copy);
    else
      ctx.log().warning("could not keep a copy of " + path);
  }

 private:
  std::map<std::pair<std::string, std::string>, int> counts_;
};

}  // namespace

bool WorldSave::load_world(eng::Context& ctx, std::string_view world_name, WorldRecords& w, WorldSaveLink& link) {
  if (!valid_world_name(world_name)) return false;
  if (auto why = unreadable_reason(ctx, world_name)) {
    ctx.log().warning("not loading the world '" + std::string(world_name) + "': " + *why);
    return false;
  }
  const std::string dir = _world_dir(world_name);
  auto meta = eng::read_json_file(ctx.files(), dir + "/world.json", ctx.log());
  if (!meta) return false;
  if (!meta->is_object()) {
    ctx.log().warning(dir + "/world.json is not an object");
    return false;
  }

  const int64_t world_seed = eng::rec::get_int(*meta, "world_seed", 0) & SEED_MASK;
  const int64_t appearance_seed = eng::rec::get_int(*meta, "appearance_seed", 0) & SEED_MASK;
  w.world_seed = world_seed;
  w.appearance_seed = appearance_seed;
  link.broadcast_world_seeds(world_seed, appearance_seed);

  w.dn_epoch_server_sec = eng::rec::get_real(*meta, "dn_epoch_server_sec", 0.0);
  w.sky_epoch_sec = eng::rec::get_real(*meta, "sky_epoch_sec", 0.0);
  w.sky_wind = meta->contains("sky_wind") ? real_pair((*meta)["sky_wind"]).value_or(Vec2{8.0, 0.0}) : Vec2{8.0, 0.0};

  // Collected cakes and the container table are kept: only the edit record, pickups and bugs start over.
  w.removed_cells.clear();
  w.cell_overrides.clear();
  w.server_pickups.clear();
  w.bugs.clear();

  std::unordered_map<Vec2i, size_t, eng::Vec2iHash> override_at;
  std::unordered_set<Vec2i, eng::Vec2iHash> removed_set;
  std::unordered_set<Vec2i, eng::Vec2iHash> cake_set(w.collected_cake_cells.begin(), w.collected_cake_cells.end());
  std::unordered_set<int> cake_columns(w.collected_cake_columns.begin(), w.collected_cake_columns.end());
  std::unordered_map<std::string, size_t> box_at;
  for (size_t i = 0; i < w.server_boxes.size(); ++i) box_at[w.server_boxes[i].first] = i;

  const std::string chunks_dir = dir + "/chunks";
  for (const auto& name : ctx.files().list_dir(chunks_dir)) {
    if (name.size() < 5 || name.compare(name.size() - 5, 5, ".json") != 0) continue;
    const std::string path = chunks_dir + "/" + name;
    // Records are taken only from the file the save files them under: a damaged file holding other chunks'
    // cells once replaced good edits kept in their own file, and which won hung on the order of the listing.
    const auto n = chunk_number_of_file(name);
    // Only the name the save gives that number: "c_-0.json" or "c_007.json" would be a second file of it.
    if (!n || path != _chunk_path(world_name, *n)) {
      ctx.log().warning("ignoring " + path + ": the save never writes a file of that name");
      continue;
    }
    auto text = ctx.files().read_text(path, eng::rec::MAX_DOC_BYTES);
    if (!text) {
      ctx.log().warning("could not read " + path + " (unreadable or too large)");
      continue;
    }
    ChunkRefusals refused;
    auto chunk = eng::rec::parse(*text);
    if (!chunk) refused.add("", "it does not parse (not JSON, or nested too deeply)");
    else if (!chunk->is_object()) refused.add("", "it is not an object");
    static const Record NO_RECORDS = Record::object();
    const Record& c = chunk && chunk->is_object() ? *chunk : NO_RECORDS;
    auto field = [&](const char* key, bool object) -> const Record* {
      auto it = c.find(key);
      if (it == c.end()) return nullptr;
      if (object ? it->is_object() : it->is_array()) return &*it;
      refused.add(key, object ? "it is not an object" : "it is not an array");
      return nullptr;
    };
    auto filed_here = [&](const char* key, int64_t filed_under) {
      if (filed_under == *n) return true;
      refused.add(key, "records filed under another chunk file");
      return false;
    };
    auto cell_of_key = [&](const char* key, std::string_view k) -> std::optional<Vec2i> {
      auto cell = _cell_from_k(k);
      if (!cell) refused.add(key, "cell keys that cannot be read");
      else if (!game::cell_in_reach(*cell)) refused.add(key, "cells outside the world");
      else if (filed_here(key, _cell_file_number(cell->x))) return cell;
      return std::nullopt;
    };
    auto cell_of_pair = [&](const char* key, const Record& e) -> std::optional<Vec2i> {
      auto cell = int_pair(e);
      if (!cell) refused.add(key, "entries that are not cells");
      else if (!game::cell_in_reach(*cell)) refused.add(key, "cells outside the world");
      else if (filed_here(key, _cell_file_number(cell->x))) return cell;
      return std::nullopt;
    };
    auto position_here = [&](const char* key, std::optional<Vec2> pos) -> std::optional<Vec2> {
      if (!pos) refused.add(key, "positions that cannot be read");
      else if (!game::position_in_reach(*pos)) refused.add(key, "positions outside the world");
      else if (filed_here(key, link.chunk_index_from_world_x(pos->x))) return pos;
      return std::nullopt;
    };
    auto number_or = [&](const char* key, const Record& e, const char* member, int64_t def) {
      auto it = e.find(member);
      if (it == e.end()) return def;
      if (it->is_number()) return eng::rec::as_int(*it, def);
      refused.add(key, std::string("a \"") + member + "\" that is not a number");
      return def;
    };

    if (const Record* overrides = field("overrides", true)) {
      for (const auto& [key, value] : overrides->items()) {
        auto cell = cell_of_key("overrides", key);
        if (!cell) continue;
        Vec2i ac;
        int alt = 0;
        if (auto old_form = int_pair(value)) {
          ac = *old_form;
          alt = ac == T_POLE_AC ? ALT_POLE : 0;
        } else if (auto tile = value.is_object() && value.contains("ac") ? int_pair(value["ac"]) : std::nullopt) {
          ac = *tile;
          alt = to_int(number_or("overrides", value, "alt", 0));
        } else {
          // Never read as tile (0, 0): that would put another tile over the cell.
          refused.add("overrides", "tiles that cannot be read");
          continue;
        }
        if (auto found = override_at.find(*cell); found != override_at.end()) {
          w.cell_overrides[found->second].ac = ac;
        } else {
          override_at[*cell] = w.cell_overrides.size();
          w.cell_overrides.push_back({*cell, ac});
        }
        link.set_cell_tile(*cell, ac, alt);
      }
    }
    if (const Record* removed = field("removed", false)) {
      for (const auto& e : *removed) {
        auto cell = cell_of_pair("removed", e);
        if (!cell) continue;
        if (removed_set.insert(*cell).second) w.removed_cells.push_back(*cell);
        link.erase_cell_tile(*cell);
      }
    }
    if (const Record* cakes = field("cakes_collected", false)) {
      for (const auto& e : *cakes) {
        auto cell = cell_of_pair("cakes_collected", e);
        if (!cell) continue;
        if (cake_set.insert(*cell).second) w.collected_cake_cells.push_back(*cell);
        if (cake_columns.insert(cell->x).second) w.collected_cake_columns.push_back(cell->x);
      }
    }
    if (const Record* pickups = field("pickups", false)) {
      for (const auto& e : *pickups) {
        if (!e.is_object()) {
          refused.add("pickups", "entries that are not objects");
          continue;
        }
        auto pos = position_here("pickups", e.contains("pos") ? real_pair(e["pos"]) : std::nullopt);
        if (!pos) continue;
        if (!e.contains("item_id") || !e["item_id"].is_number()) {
          refused.add("pickups", "items that cannot be read");
          continue;
        }
        Vec2i ac{-1, -1};
        if (e.contains("ac")) {
          if (auto pair = int_pair(e["ac"])) ac = *pair;
          else refused.add("pickups", "an \"ac\" that is not a pair of numbers");
        }
        Record meta = Record::object();
        if (e.contains("meta")) {
          if (e["meta"].is_object()) meta = e["meta"];
          else refused.add("pickups", "a \"meta\" that is not an object");
        }
        Record options = Record::object();
        options["meta"] = std::move(meta);
        link.server_spawn_pickup(w, eng::rec::as_int(e["item_id"], 0), *pos, ac,
                                 to_int(number_or("pickups", e, "alt", 0)), options);
      }
    }
    if (const Record* containers = field("containers", true)) {
      for (const auto& [key, value] : containers->items()) {
        auto cell = cell_of_key("containers", key);
        if (!cell) continue;
        if (!value.is_object()) {
          refused.add("containers", "boxes that are not objects");
          continue;
        }
        std::string table_key = std::to_string(cell->x) + "," + std::to_string(cell->y);
        Record entry = Record::object();
        entry["box"] = value;
        if (auto found = box_at.find(table_key); found != box_at.end()) {
          w.server_boxes[found->second].second = std::move(entry);
        } else {
          box_at[table_key] = w.server_boxes.size();
          w.server_boxes.emplace_back(table_key, std::move(entry));
        }
      }
    }
    if (const Record* bugs = field("bugs", false)) {
      for (const auto& e : *bugs) {
        if (!e.is_object()) {
          refused.add("bugs", "entries that are not objects");
          continue;
        }
        // A bug saved without a position counts as lying at (0, 0); one that cannot be read is refused.
        auto pos = position_here("bugs", e.contains("pos") ? real_pair(e["pos"]) : Vec2{0, 0});
        if (!pos) continue;
        bool is_cave = false;
        if (e.contains("is_cave")) {
          if (e["is_cave"].is_boolean()) is_cave = e["is_cave"].get<bool>();
          else refused.add("bugs", "an \"is_cave\" that is not true or false");
        }
        link.spawn_bug_at_world(w, *pos, is_cave);
      }
    }
    // Kept aside before any save rewrites the file (its number's records, or empty when it has none): what
    // was refused stays on disk for whoever mends it by hand.
    if (!refused.empty()) refused.report(ctx, path, *text);
  }
  link.broadcast_bug_reconcile();
  return true;
}

}  // namespace game
