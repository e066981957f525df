// The world object's construction, its start order and the order of its per-frame work.
#include "game/assembly/world.hpp"

#include <algorithm>

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/render/viewport.hpp"
#include "game/assembly/wiring.hpp"
#include "game/interaction/dig_sounds.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/item_grants.hpp"
#include "game/player/player_sounds.hpp"
#include "game/player/sound_relay.hpp"
#include "game/player/touch_controls.hpp"
#include "game/player/zou_world.hpp"
#include "game/world_model/ground_tile_set.hpp"

namespace game {

// Builds the running world's node and passes the engine's callbacks on to the facets it holds.
// Construction makes the ground layer and wires the facets together; entering the tree registers
// the remote calls and the peer identity service; ready then starts hosting and the console,
// provided run_start_up is set. After that, frames, drawing and input go mainly to the loop, while
// falling sand, asset release and the dig sound broadcast run on the host alone. Sand, asset
// release and unhandled clicks also wait until the terrain reports its world initialised.
World::World() : eng::Entity2D("World") {
  ground_tiles_ = world_model::make_ground_tile_set();
  auto layer = std::make_unique<eng::TileLayer>("Ground", ground_tiles_);
  layer->z_index = 1;
  layer->z_relative = false;
  // The node tree takes ownership of the layer here; ground is a borrowed pointer that the terrain
  // and PlayerWorld's ground_layer share.
  ground = add(std::move(layer));
  terrain.attach(ground, this);
  // Wiring comes last, when ground is set and the terrain is attached, so the hooks start from a
  // complete set of facets.
  wire_world(*this);
}

World::~World() = default;

// The assets facet calls this through a lambda at the time of use, because it is built with the
// world, before there is a tree and a context to ask.
eng::Assets* World::asset_service() { return is_inside_tree() ? &ctx().assets() : nullptr; }

// The table belongs to the class, not to one world, so the accessors capture nothing and find
// their facet on the node they are given. Their static_cast is unchecked and relies on this table
// serving World nodes. A new facet with remote calls needs its part added here.
void World::bind_rpcs(eng::RpcTable<World>& t) {
  // Each facet binds through the one accessor that finds it on the node a call arrives at.
  using eng::Node;
  using eng::RpcPart;
  RpcPart<hosting::Hosting> hosting_part(t, [](Node& n) -> hosting::Hosting& { return static_cast<World&>(n).hosting; });
  hosting::Hosting::register_rpcs(hosting_part);
  RpcPart<hosting::DevConsole> console_part(t,
                                            [](Node& n) -> hosting::DevConsole& { return static_cast<World&>(n).console; });
  hosting::DevConsole::register_rpcs(console_part);
  // This part views the world as a PlayerWorld and is shared by the vitals, zou, sound relay and
  // player sound binders, which need no knowledge of World itself.
  RpcPart<PlayerWorld> player_part(t, [](Node& n) -> PlayerWorld& { return static_cast<World&>(n); });
  bind_vitals_world_rpcs(player_part);
  bind_zou_world_rpcs(player_part);
  RpcPart<world_model::Summit> summit_part(t, [](Node& n) -> world_model::Summit& { return static_cast<World&>(n).summit; });
  world_model::Summit::register_rpcs(summit_part);
  bind_sound_relay_rpcs(player_part);
  bind_player_sound_world_rpcs(player_part);
  RpcPart<interaction::TileEdits> edits_part(t,
                                             [](Node& n) -> interaction::TileEdits& { return static_cast<World&>(n).edits; });
  interaction::TileEdits::register_rpcs(edits_part);
  RpcPart<interaction::Breaking> breaking_part(
      t, [](Node& n) -> interaction::Breaking& { return static_cast<World&>(n).breaking; });
  interaction::Breaking::register_rpcs(breaking_part);
  RpcPart<interaction::Mining> mining_part(t, [](Node& n) -> interaction::Mining& { return static_cast<World&>(n).mining; });
  interaction::Mining::register_rpcs(mining_part);
  RpcPart<creatures::Creatures> creatures_part(
      t, [](Node& n) -> creatures::Creatures& { return static_cast<World&>(n).creatures; });
  creatures::Creatures::register_rpcs(creatures_part);
  RpcPart<interaction::Pickups> pickups_part(
      t, [](Node& n) -> interaction::Pickups& { return static_cast<World&>(n).pickups; });
  interaction::Pickups::register_rpcs(pickups_part);
  RpcPart<interaction::Effects> effects_part(
      t, [](Node& n) -> interaction::Effects& { return static_cast<World&>(n).effects; });
  interaction::Effects::register_rpcs(effects_part);
  RpcPart<interaction::Placing> placing_part(
      t, [](Node& n) -> interaction::Placing& { return static_cast<World&>(n).placing; });
  interaction::Placing::register_rpcs(placing_part);
  RpcPart<items::BoxTable> boxes_part(t, [](Node& n) -> items::BoxTable& { return static_cast<World&>(n).boxes; });
  items::BoxTable::register_rpcs(boxes_part);
  RpcPart<interaction::Melee> melee_part(t, [](Node& n) -> interaction::Melee& { return static_cast<World&>(n).melee; });
  interaction::Melee::register_rpcs(melee_part);
  RpcPart<interaction::Explosives> explosives_part(
      t, [](Node& n) -> interaction::Explosives& { return static_cast<World&>(n).explosives; });
  interaction::Explosives::register_rpcs(explosives_part);
  RpcPart<interaction::Pearl> pearl_part(t, [](Node& n) -> interaction::Pearl& { return static_cast<World&>(n).pearl; });
  interaction::Pearl::register_rpcs(pearl_part);
  RpcPart<interaction::Anchors> anchors_part(
      t, [](Node& n) -> interaction::Anchors& { return static_cast<World&>(n).anchors; });
  interaction::Anchors::register_rpcs(anchors_part);
  RpcPart<World> self(t, [](Node& n) -> World& { return static_cast<World&>(n); });
  // The lambda drops the leftover count, so nothing travels back to the caller; the taker learns
  // of it from the console hint.
  self.bind_call<int64_t, int64_t>("cli_give_item", {eng::RpcMode::AnyPeer, true, eng::Transfer::Unreliable},
                                   [](World& w, int64_t item, int64_t count) { w.cli_give_item(item, count); });
  self.bind_call<std::string, eng::Vec2>(
      "cli_play_dig_material", {eng::RpcMode::AnyPeer, true, eng::Transfer::Reliable},
      [](World& w, const std::string& material, eng::Vec2 pos) { w.cli_play_dig_material(material, pos); });
}

// Collects player positions first, lets peers_within_hearing choose among them, then sends one
// call per chosen peer. On a machine that is not the server it does nothing.
void World::_broadcast_dig_sound(world_model::TileMaterial m, eng::Vec2 pos) {
  if (!ctx().net().is_server()) return;
  std::vector<std::pair<eng::PeerId, eng::Vec2>> heard;
  // A listed player may already be gone or waiting to be freed; such entries are skipped before
  // their position is read.
  for (const auto& [pid, ref] : hosting.st().players.entries())
    if (eng::Entity2D* p = ref.get(); p && !p->is_queued_for_free()) heard.emplace_back(pid, p->global_position());
  // The material crosses the network as its name, converted once for all receivers, and
  // cli_play_dig_material takes that same text.
  const std::string material(world_model::material_name(m));
  for (eng::PeerId pid : interaction::peers_within_hearing(heard, pos))
    ctx().net().rpc_to(pid, *this, "cli_play_dig_material", material, pos);
}

void World::cli_play_dig_material(const std::string& material, eng::Vec2 pos) {
  interaction::_play_dig_material_at(*this, assets, material, pos);
}

int World::cli_give_item(int64_t item_id, int64_t count) {
  // The clamp works on 64 bits before the narrowing to int. A count of 4294967297 would otherwise
  // wrap to 1 instead of stopping at the upper limit.
  const int n = int(std::clamp<int64_t>(count, hosting::GIVE_COUNT_MIN, hosting::GIVE_COUNT_MAX));
  auto* hotbar = ctx().tree().first_in_role_as<items::Hotbar>("hotbar");
  auto* inventory = ctx().tree().first_in_role_as<items::InventoryMenu>("inventory");
  // The result is what is left of the clamped count, not of the count asked for: with n at 5 and
  // room for 3, rest is 2 and the hint is shown.
  const int rest = items::give_without_meta(hotbar, inventory, hosting.st()._target.get(), item_id, n);
  if (rest > 0) console._show_cmd_info(items::no_room_text(item_id, rest));
  return rest;
}

void World::install_player_hooks(Player& p) { wire_player(*this, p); }

eng::Entity2D* World::listed_player(eng::PeerId pid) const { return hosting.st().players.get(pid); }

// Player objects reach hosting through the PlayerWorld interface, so this and the next method
// merely pass their arguments on.
void World::srv_request_respawn(bool keep_inventory) { hosting.srv_request_respawn(keep_inventory); }

void World::srv_set_desired_stats(int64_t h, int64_t hu, double sat, double exh) {
  hosting.srv_set_desired_stats(h, hu, sat, exh);
}

void World::enter_tree() {
  join_role("world");
  // A packaged atlas replaces the drawn one before the first cell is drawn or an icon is cut from it.
  assets.use_packaged_atlas(*ground_tiles_);
  // Every machine must know the operations before the first message for them arrives.
  ctx().net().register_rpcs<World>();
  // The service is a plain pointer to a member of this world, so it must be withdrawn in exit_tree
  // before the world is destroyed.
  ctx().set_service<PeerIdentity>(&identity);
}

void World::exit_tree() {
  // A following world screen may have registered its own already.
  if (ctx().service<PeerIdentity>() == &identity) ctx().set_service<PeerIdentity>(nullptr);
}

void World::ready() {
  z_index = 2;
  z_relative = false;
  // A bare world stops here with its drawing order set. The per-frame and input callbacks test the
  // same flag, so they never run on facets that were not started.
  if (!run_start_up) return;
  wire_running_world(*this);
  // Before the host's start, which restores the saved dropped items into it.
  if (!find(interaction::PICKUPS_LAYER_NAME)) {
    // Made only when no child of that name exists, so a layer that is already there keeps its
    // contents.
    auto* layer = make_child<eng::Entity2D>(interaction::PICKUPS_LAYER_NAME);
    layer->z_index = hosting::PICKUPS_Z_LAYER;
    layer->z_relative = false;
  }
  terrain._ensure_clouds_layer();
  hosting._try_bind_target();
  // Touch controls belong to phones; the prize button, also a phone's, comes with the prize wheel.
  show_touch_controls_for_platform(*this);
  // Hosting and several other facets were handed this same generator, so it is seeded before the
  // host's branch can draw from it.
  rng.randomize(ctx());
  // Peer events are connected ahead of the host's branch, so a peer that arrives during or after
  // it finds the handlers in place.
  hosting.connect_peer_events();
  if (ctx().net().is_server()) hosting.host_branch();
  hosting.connect_lost_host();
  // The box is ensured first because the next call connects to its signals.
  console._ensure_command_box();
  console._connect_cmd_box_signals();
  hosting._register_local_character_choice();
}

void World::update(double dt) {
  if (!run_start_up) return;
  loop.step(dt);
  // The end of the host's per-frame vacuum: the caches then hold only what one frame loaded.
  if (ctx().net().is_server() && terrain.state().world_inited) assets.unload_unused_assets();
}

void World::draw(eng::DrawList& d) {
  if (run_start_up) loop.draw(d);
}

// The step length is ignored: sand advances once per fixed step, on the host, whatever the frame
// rate.
void World::fixed_update(double) {
  if (!run_start_up || !terrain.state().world_inited) return;
  if (ctx().net().is_server()) sand._tick_falling_sand();
}

void World::on_input(eng::InputEvent& ev) {
  if (!run_start_up) return;
  // While the command box is shown, the world's other input handling waits.
  if (console.world_input(ev)) return;
  loop.on_input(ev);
}

void World::on_unhandled_input(eng::InputEvent& ev) {
  if (!run_start_up || !terrain.state().world_inited) return;
  // A left press no panel took: an anchor, the pearl, the lighter on dynamite, a crystal.
  if (ev.kind != eng::InputEvent::Kind::MouseButton || ev.button != eng::MouseButton::Left || !ev.pressed) return;
  // The position comes from the viewport in world coordinates, not from the event. The press is
  // accepted only if the explosives facet used it; otherwise it stays open to other handlers.
  if (explosives.on_world_click(ctx().viewport().mouse_world())) ev.accept();
}

void World::on_notification(eng::Notification what) {
  if (run_start_up && what == eng::Notification::WindowCloseRequest) hosting.on_window_close();
}

eng::Record World::get_vorble_space_fade_profile() {
  if (summit._summit_apex_y == 0) return eng::Record::object();
  return summit.get_vorble_space_fade_profile();
}

}  // namespace game
