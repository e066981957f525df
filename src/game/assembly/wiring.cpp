// Connects every facet's hooks. Each block names the facet whose hooks it fills; the order inside a block
// follows the facet's own declaration.
#include "game/assembly/wiring.hpp"

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "game/assembly/world.hpp"
#include "game/items/hotbar.hpp"
#include "game/player/player.hpp"
#include "game/player/player_sounds.hpp"
#include "game/player/player_water.hpp"
#include "game/player/vitals.hpp"
#include "game/sky/chunk_clouds.hpp"
#include "game/sky/world_night.hpp"

namespace game {

namespace {

void wire_generation(World& w) {
  // Passes of generation itself run on every world, bare ones in tests and tools included.
  w.terrain.install_mountain_passes();
  w.terrain.hooks.biome_pass[size_t(world_model::BiomePass::QuarrowCanal)] = [&w](world_model::ChunkCoord cc) {
    w.terrain._apply_quarrow_canal_for_chunk(cc);
  };
}

void wire_hosting(World& w) {
  auto& h = w.hosting.hooks;
  h.make_player = [&w](eng::PeerId pid, int kind, eng::Vec2 pos) -> eng::Entity2D* {
    return make_player(w, pid, kind, pos);
  };
  h.snap_teleport = [](eng::Entity2D& body, eng::Vec2 pos) {
    if (auto* p = dynamic_cast<Player*>(&body))
      p->cli_snap_teleport_to(pos);
    else
      body.position = pos;
  };
  h.respawn_at = send_respawn_to_owner;
  h.apply_stats = apply_reported_stats;
  // The host answers a joiner's chunk with that chunk's recorded edits.
  h.chunk_diff = [&w](eng::PeerId asker, world_model::ChunkCoord cc) { w.edits.answer_chunk_diff(asker, cc); };
}

void wire_console(World& w) {
  // The build command edits through the same broadcast as play.
  w.console.hooks.set_cell = [&w](world_model::Cell cell, world_model::AtlasCoords ac) {
    w.edits.broadcast_set_cell(cell, ac);
  };
}

void wire_interaction(World& w) {
  w.breaking.hooks.live_player = [&w](eng::PeerId pid) -> eng::Entity2D* {
    eng::Entity2D* p = w.hosting.st().players.get(pid);
    return p && !p->is_queued_for_free() ? p : nullptr;
  };
  w.mining.hooks.local_player = [&w] { return w.hosting.st().local_player.get(); };
  w.mining.hooks.modal_open = [&w] { return w.vitals_state()._ui_modal_open; };
}

void wire_identity(World& w) {
  w.identity.local_peer = [&w]() -> std::optional<eng::PeerId> {
    if (!w.is_inside_tree()) return std::nullopt;
    // A world being replaced owns nothing any more: its copies must not act (or save) as this machine's.
    if (w.run_start_up && !w.hosting.is_current()) return std::nullopt;
    eng::Net& net = w.ctx().net();
    if (net.is_server() || net.status() == eng::ConnStatus::Connected) return net.unique_id();
    return std::nullopt;
  };
}

void wire_streaming(World& w) {
  using world_model::ChunkRequest;
  auto& h = w.terrain.hooks;
  h.is_host = [&w] { return w.ctx().net().is_server(); };
  h.player_world_xs = [&w] {
    std::vector<double> xs;
    for (const auto& [pid, ref] : w.hosting.st().players.entries())
      if (eng::Entity2D* p = ref.get(); p && !p->is_queued_for_free()) xs.push_back(p->global_position().x);
    return xs;
  };
  h.send_to_host = [&w](ChunkRequest r, world_model::ChunkCoord cc) {
    static constexpr const char* OPS[] = {"srv_client_chunk_loaded", "srv_request_chunk_diff",
                                          "srv_request_bugs_for_chunk", "srv_request_fishes_for_chunk",
                                          "srv_client_chunk_unloaded"};
    w.ctx().net().call_host(w, OPS[size_t(r)], cc);
  };
  h.srv_world_ready = [&w] { w.ctx().net().call_host(w, "srv_world_ready"); };
  h.spawn_clouds_for_chunk = [&w](world_model::ChunkCoord cc) { sky::spawn_clouds_for_chunk(w.terrain, cc); };
  if (!h.is_night_now)
    h.is_night_now = [&w] {
      return world_is_night_now(w, w.hosting.st()._dn_epoch_server_sec, hosting::DAYNIGHT_CYCLE_SEC);
    };
}

void wire_summit(World& w) {
  w.terrain.hooks.biome_pass[size_t(world_model::BiomePass::MountainSummit)] = [&w](world_model::ChunkCoord cc) {
    w.summit._apply_vorblemountain_summit_for_chunk(cc);
  };
  w.hosting.hooks.restore_summit_apex = [&w] { w.summit._maybe_init_summit_apex_and_broadcast(); };
  w.hosting.hooks.send_summit_apex = [&w](eng::PeerId pid) { w.summit.send_apex_to(pid); };
}

}  // namespace

void wire_world(World& w) {
  wire_generation(w);
  wire_hosting(w);
  wire_console(w);
  wire_interaction(w);
  wire_identity(w);
}

void wire_running_world(World& w) {
  wire_streaming(w);
  wire_summit(w);
  w.hosting.local_player_ready.connect([&w](eng::Entity2D* p) { w.hosting.st()._target = p->ref_as<eng::Entity2D>(); },
                                       w.lifetime());
}

void wire_player(World&, Player& p) {
  // The order matters: the statistics' oxygen rules run after the water measurement they read.
  install_water(p);
  install_vitals(p);
  install_player_sounds(p);
  p.hooks.update_animation = [](Player& pl, int, bool running) { pl._update_animation_state(running); };
}

void wire_world_screen(World& w, items::Hotbar& hotbar) {
  // A change of the selected slot clears this machine's mining progress.
  hotbar.hooks.reset_local_mine_progress = [ref = w.ref_as<World>()] {
    if (World* live = ref.get()) live->mining.cli_reset_local_mine_progress();
  };
}

}  // namespace game
