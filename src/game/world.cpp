// The world object's construction, its start order and the order of its per-frame work.
#include "game/world.hpp"

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "game/items/tool_durability.hpp"
#include "game/player/player_sounds.hpp"
#include "game/player/sound_relay.hpp"
#include "game/sky/chunk_clouds.hpp"
#include "game/sky/world_night.hpp"
#include "game/world_model/ground_tile_set.hpp"

namespace game {

World::World() : eng::Entity2D("World") {
  auto layer = std::make_unique<eng::TileLayer>("Ground", world_model::make_ground_tile_set());
  layer->z_index = 1;
  layer->z_relative = false;
  ground = add(std::move(layer));
  terrain.attach(ground, this);
  // Passes of generation itself run on every world, bare ones in tests and tools included.
  terrain.install_mountain_passes();
  terrain.hooks.biome_pass[size_t(world_model::BiomePass::QuarrowCanal)] = [this](world_model::ChunkCoord cc) {
    terrain._apply_quarrow_canal_for_chunk(cc);
  };
  wire_vitals_hosting_hooks(*this);
  // The host answers a joiner's chunk with that chunk's recorded edits; the build command edits
  // through the same broadcast as play.
  hosting.hooks.chunk_diff = [this](eng::PeerId asker, world_model::ChunkCoord cc) {
    edits.answer_chunk_diff(asker, cc);
  };
  console.hooks.set_cell = [](World& w, world_model::Cell cell, world_model::AtlasCoords ac) {
    w.edits.broadcast_set_cell(cell, ac);
  };
  // The host's wear orders act on this machine's own hotbar.
  breaking.hooks.wear_selected_tool = [this](int n) { items::cli_damage_selected_tool(ctx(), n); };
  breaking.hooks.wear_lighter = [this] { items::cli_consume_lighter_durability(ctx()); };
}

World::~World() = default;

void World::bind_rpcs(eng::RpcTable<World>& t) {
  hosting::Hosting::register_rpcs(t);
  hosting::DevConsole::register_rpcs(t);
  bind_vitals_world_rpcs(t);
  world_model::Summit::register_rpcs(t);
  bind_sound_relay_rpcs(t);
  bind_player_sound_world_rpcs(t);
  interaction::TileEdits::register_rpcs(t);
  interaction::Breaking::register_rpcs(t);
  interaction::Mining::register_rpcs(t);
}

void World::enter_tree() {
  join_role("world");
  // Every machine must know the operations before the first message for them arrives.
  ctx().net().register_rpcs<World>();
  eng::Net* net = &ctx().net();
  identity_.local_peer = [this, net]() -> std::optional<eng::PeerId> {
    // A world being replaced owns nothing any more: its copies must not act (or save) as this machine's.
    if (run_start_up && !hosting.is_current()) return std::nullopt;
    if (net->is_server() || net->status() == eng::ConnStatus::Connected) return net->unique_id();
    return std::nullopt;
  };
  ctx().set_service<PeerIdentity>(&identity_);
  // The latest world plays the break sound of a worn-out tool on its own player.
  ctx().singleton<items::ToolDurability>().play_tool_break = [w = ref_as<World>()] {
    if (World* live = w.get()) _play_tool_break_local(*live);
  };
}

void World::exit_tree() {
  // A following world screen may have registered its own already.
  if (ctx().service<PeerIdentity>() == &identity_) ctx().set_service<PeerIdentity>(nullptr);
}

void World::wire_terrain_hooks() {
  using world_model::ChunkRequest;
  auto& h = terrain.hooks;
  h.is_host = [this] { return ctx().net().is_server(); };
  h.player_world_xs = [this] {
    std::vector<double> xs;
    for (const auto& [pid, ref] : st.hosting.players.entries())
      if (eng::Entity2D* p = ref.get(); p && !p->is_queued_for_free()) xs.push_back(p->global_position().x);
    return xs;
  };
  h.send_to_host = [this](ChunkRequest r, world_model::ChunkCoord cc) {
    static constexpr const char* OPS[] = {"srv_client_chunk_loaded", "srv_request_chunk_diff",
                                          "srv_request_bugs_for_chunk", "srv_request_fishes_for_chunk",
                                          "srv_client_chunk_unloaded"};
    ctx().net().call_host(*this, OPS[size_t(r)], cc);
  };
  h.srv_world_ready = [this] { ctx().net().call_host(*this, "srv_world_ready"); };
  h.spawn_clouds_for_chunk = [this](world_model::ChunkCoord cc) { sky::spawn_clouds_for_chunk(*this, cc); };
  if (!h.is_night_now) h.is_night_now = [this] { return world_is_night_now(*this); };
}

void World::ready() {
  z_index = 2;
  z_relative = false;
  if (!run_start_up) return;
  wire_terrain_hooks();
  summit.install();
  terrain._ensure_clouds_layer();
  hosting._try_bind_target();
  local_player_ready.connect([this](eng::Entity2D* p) { st.hosting._target = p->ref_as<eng::Entity2D>(); },
                             lifetime());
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
  if (!run_start_up || !st.terrain.world_inited) return;
  mining.update(dt);
  eng::Entity2D* target = st.hosting._target.get();
  if (!target || target->is_queued_for_free()) {
    hosting._try_bind_target();
    target = st.hosting._target.get();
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
