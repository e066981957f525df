// The world object's construction, its start order and the order of its per-frame work.
#include "game/assembly/world.hpp"

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "game/assembly/wiring.hpp"
#include "game/player/player_sounds.hpp"
#include "game/player/sound_relay.hpp"
#include "game/world_model/ground_tile_set.hpp"

namespace game {

World::World() : eng::Entity2D("World") {
  auto layer = std::make_unique<eng::TileLayer>("Ground", world_model::make_ground_tile_set());
  layer->z_index = 1;
  layer->z_relative = false;
  ground = add(std::move(layer));
  terrain.attach(ground, this);
  wire_world(*this);
}

World::~World() = default;

void World::bind_rpcs(eng::RpcTable<World>& t) {
  // Each facet binds through the one accessor that finds it on the node a call arrives at.
  using eng::Node;
  using eng::RpcPart;
  RpcPart<hosting::Hosting> hosting_part(t, [](Node& n) -> hosting::Hosting& { return static_cast<World&>(n).hosting; });
  hosting::Hosting::register_rpcs(hosting_part);
  RpcPart<hosting::DevConsole> console_part(t,
                                            [](Node& n) -> hosting::DevConsole& { return static_cast<World&>(n).console; });
  hosting::DevConsole::register_rpcs(console_part);
  RpcPart<PlayerWorld> player_part(t, [](Node& n) -> PlayerWorld& { return static_cast<World&>(n); });
  bind_vitals_world_rpcs(player_part);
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
}

void World::install_player_hooks(Player& p) { wire_player(*this, p); }

eng::Entity2D* World::listed_player(eng::PeerId pid) const { return hosting.st().players.get(pid); }

void World::srv_request_respawn(bool keep_inventory) { hosting.srv_request_respawn(keep_inventory); }

void World::srv_set_desired_stats(int64_t h, int64_t hu, double sat, double exh) {
  hosting.srv_set_desired_stats(h, hu, sat, exh);
}

void World::enter_tree() {
  join_role("world");
  // Every machine must know the operations before the first message for them arrives.
  ctx().net().register_rpcs<World>();
  ctx().set_service<PeerIdentity>(&identity);
}

void World::exit_tree() {
  // A following world screen may have registered its own already.
  if (ctx().service<PeerIdentity>() == &identity) ctx().set_service<PeerIdentity>(nullptr);
}

void World::ready() {
  z_index = 2;
  z_relative = false;
  if (!run_start_up) return;
  wire_running_world(*this);
  terrain._ensure_clouds_layer();
  hosting._try_bind_target();
  // Touch controls and the prize button belong to phones; none exist on the desktop world screen yet.
  rng.randomize(ctx());
  hosting.connect_peer_events();
  if (ctx().net().is_server()) hosting.host_branch();
  hosting.connect_lost_host();
  if (!find("Pickups")) {
    auto* pickups = make_child<eng::Entity2D>("Pickups");
    pickups->z_index = hosting::PICKUPS_Z_LAYER;
    pickups->z_relative = false;
  }
  console._ensure_command_box();
  console._connect_cmd_box_signals();
  hosting._register_local_character_choice();
}

void World::update(double dt) {
  if (!run_start_up || !terrain.state().world_inited) return;
  mining.update(dt);
  eng::Entity2D* target = hosting.st()._target.get();
  if (!target || target->is_queued_for_free()) {
    hosting._try_bind_target();
    target = hosting.st()._target.get();
  }
  if (!target) return;
  if (ctx().net().is_server()) {
    terrain._ensure_chunks_for_all_players(world_model::ACTIVE_RADIUS_CHUNKS);
  } else {
    terrain._ensure_and_cleanup_chunks_by_cx(terrain._chunk_index_from_world_x(target->global_position().x),
                                             world_model::ACTIVE_RADIUS_CHUNKS);
  }
}

void World::fixed_update(double) {}

void World::on_input(eng::InputEvent& ev) {
  if (!run_start_up) return;
  // While the command box is shown, the world's other input handling waits.
  if (console.world_input(ev)) return;
}

void World::on_notification(eng::Notification what) {
  if (run_start_up && what == eng::Notification::WindowCloseRequest) hosting.on_window_close();
}

}  // namespace game
