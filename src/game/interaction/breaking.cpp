// The host's break: tests, drops, the tile change, the dig sound and the tool's wear.
#include "game/interaction/breaking.hpp"

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/interaction/selected_item.hpp"
#include "game/player/actor_reach.hpp"
#include "game/player/player.hpp"
#include "game/player/relay_limits.hpp"
#include "game/interaction/tile_edits.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/mining_tables.hpp"
#include "game/session/world_reach.hpp"

namespace game::interaction {

using namespace world_model;

namespace {

// Tiles that leave cave wall behind; every other broken tile leaves the cell empty.
constexpr std::array<AtlasCoords, 6> LEAVES_CAVE_WALL{T_DEEP, T_STONE, T_IRONSTONE, T_COALSTONE, T_GOLDSTONE,
                                                      T_VORBLITESTONE};

// One row of the ore table: the broken tile and the item it yields in place of its own block.
struct OreDrop {
  AtlasCoords ac;
  int item;
};
// decide_break_drop searches this before its general stone test, so an ore added here gets the
// tool check and the 1 to 4 units without further code.
constexpr std::array<OreDrop, 4> ORE_DROPS{{{T_IRONSTONE, ITEM_RAW_IRON},
                                            {T_COALSTONE, ITEM_COAL},
                                            {T_GOLDSTONE, ITEM_RAW_GOLD},
                                            {T_VORBLITESTONE, ITEM_VORBLITE}}};

// For drops whose item differs from the broken tile. The (-1, -1) marks that no tile picture is
// shown; drops of the tile itself carry its coordinates and alternative instead.
BreakDrop sprite_drop(int item, int units) { return BreakDrop{item, units, {-1, -1}, 0, false}; }

}  // namespace

int _random_item_id_like_wheel(eng::Rng& rng) {
  // Ids 1 … ITEM_COUNT - 1 without the victory block: draw among one fewer and skip over it.
  int id = int(rng.randi_range(1, ITEM_COUNT - 2));
  // Closes the gap left by the shorter range: a draw equal to ITEM_VICTORY becomes the id after
  // it, and the top draw, ITEM_COUNT - 2, becomes ITEM_COUNT - 1. Each remaining id is thus
  // reached by exactly one draw.
  if (id >= ITEM_VICTORY) ++id;
  return id;
}

// The order of the tests is the rule. The storage box comes before suppress_drop, so it drops even
// when other drops are suppressed, and a lucky block comes before the tool test, so any tool or
// none will do. An empty result means the cell still breaks but leaves no item.
std::optional<BreakDrop> decide_break_drop(AtlasCoords ac, int alt, int item, bool suppress_drop, eng::Rng& rng) {
  if (ac == T_VORBLITE_BOX) return BreakDrop{ITEM_VORBLITE_BOX, 1, ac, alt, true};
  if (suppress_drop) return std::nullopt;
  if (ac == T_LUCKY) return sprite_drop(_random_item_id_like_wheel(rng), int(rng.randi_range(LUCKY_MIN_STACK, LUCKY_MAX_STACK)));
  const bool harvestable = _can_harvest_tile_with_tool(ac, item);
  for (const auto& o : ORE_DROPS)
    if (o.ac == ac) {
      // Returning here keeps an ore mined with an unfit tool from reaching the last lines, where
      // it could drop as its own block.
      if (!harvestable) return std::nullopt;
      return sprite_drop(o.item, int(rng.randi_range(1, 4)));
    }
  if (_is_stone_like(ac) && !harvestable) return std::nullopt;
  if (ac == T_BUSH_LEAVES_BERRIES) return sprite_drop(ITEM_VORBLEBERRY, int(rng.randi_range(1, 4)));
  const int own = atlas_to_item_id(ac);
  if (own == ITEM_NONE) return std::nullopt;
  return BreakDrop{own, 1, ac, alt, false};
}

void Breaking::register_rpcs(eng::RpcPart<Breaking>& t) {
  using eng::RpcMode, eng::Transfer;
  const eng::RpcSpec local_u{RpcMode::AnyPeer, true, Transfer::Unreliable};
  t.bind_call<eng::Vec2i, int>("srv_request_break", {RpcMode::AnyPeer, false, Transfer::Unreliable, CELL_REQUESTS_PER_SEC},
                               [](Breaking& b, eng::Vec2i c, int item) { b.srv_request_break(c, item); });
  t.bind_call<int>("cli_damage_selected_tool", local_u, [](Breaking& b, int n) { b.cli_damage_selected_tool(n); });
  t.bind_call<>("cli_consume_lighter_durability", local_u, [](Breaking& b) { b.cli_consume_lighter_durability(); });
}

// Without a ground layer this and _world_to_cell fall back on the free grid functions, so
// positions can still be converted before the layer exists.
eng::Vec2 Breaking::_cell_world_center(Cell c) const {
  return terrain_.ground() ? terrain_.ground()->cell_to_world(c) : cell_center(c);
}

Cell Breaking::_world_to_cell(eng::Vec2 p) const { return terrain_.ground() ? terrain_.ground()->world_to_cell(p) : world_to_cell(p); }

// On the host the result tells whether the cell broke. On a client true means no more than that
// the request was sent, and the host may still refuse it.
bool Breaking::_try_break_at_world(eng::Vec2 world_pos) {
  const Cell cell = _world_to_cell(world_pos);
  const int item = selected_item_id(world_.ctx().tree());
  eng::Net& net = world_.ctx().net();
  if (net.is_server()) return _server_break_cell(cell, net.unique_id(), item);
  net.call_host(world_, "srv_request_break", cell, item);
  return true;
}

bool Breaking::_cell_is_breakable(Cell c) const {
  if (!terrain_.ground() || st_._protected_cells.contains(c)) return false;
  if (terrain_.ground()->cell_source(c) != SRC) return false;  // empty cells read as -1
  const AtlasCoords ac = terrain_.ground()->cell_atlas(c);
  // Cave wall cannot be broken, and stone turns into it when broken, so a stone cell yields once
  // and then stays as wall.
  return ac != T_CAVESTONE && ac != T_WATER;
}

// The tile, its alternative, the drop and the box's record are all taken before the cell is
// edited, because afterwards the cell reads as cave wall or empty. The world's generator serves
// both the drop and the scatter of the items.
bool Breaking::_server_break_cell(Cell c, eng::PeerId actor, int item, bool suppress_drop) {
  eng::Net& net = world_.ctx().net();
  if (!net.is_server() || !_cell_is_breakable(c)) return false;
  const AtlasCoords ac = terrain_.ground()->cell_atlas(c);
  const int alt = terrain_.ground()->cell_alt(c);
  const std::optional<BreakDrop> drop = decide_break_drop(ac, alt, item, suppress_drop, rng_);
  // The box drops itself with its contents (an empty box when the host holds no record of it).
  std::optional<eng::Record> box_meta;
  if (drop && drop->box) {
    box_meta = eng::Record::object();
    if (std::optional<eng::Record> rec = hooks.break_box ? hooks.break_box(c) : std::nullopt; rec && rec->is_object())
      (*box_meta)["box"] = *rec;
  }
  const eng::Vec2 center = _cell_world_center(c);
  if (hooks.block_particles) hooks.block_particles(center, ac);
  if (std::find(LEAVES_CAVE_WALL.begin(), LEAVES_CAVE_WALL.end(), ac) != LEAVES_CAVE_WALL.end())
    edits_.broadcast_set_cell(c, T_CAVESTONE);
  else
    edits_.broadcast_erase_cell(c);
  if (hooks.dig_sound) hooks.dig_sound(material_for_ac(ac), center);
  // Each unit becomes a pickup of its own: three raw iron make three calls. They appear 16 px
  // above the cell's centre (10 + 6) and at most 16 px to either side (6 + 10), the first offset
  // being shared by the whole drop.
  if (drop && drop->units > 0 && hooks.spawn_pickup) {
    const eng::Vec2 base = center + eng::Vec2{rng_.randf_range(-6, 6), -10};
    const eng::Record meta = box_meta ? *box_meta : eng::Record::object();
    for (int i = 0; i < drop->units; ++i)
      hooks.spawn_pickup(drop->item, base + eng::Vec2{rng_.randf_range(-10, 10), -6}, drop->shown_ac,
                         drop->shown_alt, meta);
  }
  // Wear follows from the break and not from the drop, so a tool that harvests nothing still loses
  // durability. The host's own tool is worn by a direct call, a client's through a message to that
  // peer.
  if (_is_mining_tool(item)) {
    if (actor == eng::SERVER_PEER)
      cli_damage_selected_tool(1);
    else
      net.rpc_to(actor, world_, "cli_damage_selected_tool", 1);
  }
  return true;
}

void Breaking::srv_request_break(Cell c, int item) {
  if (!world_.ctx().net().is_server() || !game::cell_in_reach(c)) return;
  const eng::PeerId s = world_.ctx().net().rpc_sender();
  const eng::PeerId actor = s == 0 ? eng::SERVER_PEER : s;
  // The item comes from the request, but the distance is measured by the host, from the actor it
  // finds through live_player to the centre of the cell.
  if (!game::actor_in_reach(hooks.live_player, actor, _cell_world_center(c), game::cells_reach_px(BREAK_REACH_CELLS)))
    return;
  _server_break_cell(c, actor, item);
}

void Breaking::cli_damage_selected_tool(int amount) {
  if (hooks.wear_selected_tool) hooks.wear_selected_tool(amount);
}

void Breaking::cli_consume_lighter_durability() {
  if (hooks.wear_lighter) hooks.wear_lighter();
}

}  // namespace game::interaction
