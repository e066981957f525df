// Connects every facet's hooks. Each block names the facet whose hooks it fills; the order inside a block
// follows the facet's own declaration.
#include "game/assembly/wiring.hpp"

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/render/viewport.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/assembly/world.hpp"
#include "game/items/ad_manager.hpp"
#include "game/items/box_menu.hpp"
#include "game/items/crafting_menu.hpp"
#include "game/items/item_grants.hpp"
#include "game/items/oven_menu.hpp"
#include "game/items/wheel_menu.hpp"
#include "engine/ui/button.hpp"
#include "game/interaction/selected_item.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/item_slot.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/tool_durability.hpp"
#include "game/session/game_session.hpp"
#include "game/world_model/items.hpp"
#include "game/player/damage.hpp"
#include "game/player/death_screen.hpp"
#include "game/player/vitals_world.hpp"
#include "game/player/eating.hpp"
#include "game/player/player.hpp"
#include "game/player/player_sounds.hpp"
#include "game/player/player_water.hpp"
#include "game/player/stats_hud.hpp"
#include "game/player/sound_relay.hpp"
#include "game/player/vitals.hpp"
#include "game/player/vitals_world.hpp"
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
  // The give goes to the machine that owns the player, whose hotbar takes the items.
  w.console.hooks.give_item = [&w](eng::Entity2D& target, int item, int count) {
    if (const auto* p = dynamic_cast<const Player*>(&target))
      w.ctx().net().rpc_to(p->owner_peer(), w, "cli_give_item", int64_t(item), int64_t(count));
  };
}

void wire_interaction(World& w) {
  w.breaking.hooks.live_player = [&w](eng::PeerId pid) -> eng::Entity2D* {
    eng::Entity2D* p = w.hosting.st().players.get(pid);
    return p && !p->is_queued_for_free() ? p : nullptr;
  };
  // The host's wear orders act on this machine's own hotbar.
  w.breaking.hooks.wear_selected_tool = [&w](int n) { items::cli_damage_selected_tool(w.ctx(), n); };
  w.breaking.hooks.wear_lighter = [&w] { items::cli_consume_lighter_durability(w.ctx()); };
  w.breaking.hooks.dig_sound = [&w](world_model::TileMaterial m, eng::Vec2 center) {
    w._broadcast_dig_sound(m, center);
  };
  w.mining.hooks.local_player = [&w] { return w.hosting.st().local_player.get(); };
  w.mining.hooks.modal_open = [&w] { return w.vitals_state()._ui_modal_open; };
  auto local = [&w]() -> Player* {
    eng::Entity2D* p = w.hosting.st().local_player.get();
    return p && !p->is_queued_for_free() ? dynamic_cast<Player*>(p) : nullptr;
  };
  w.mining.hooks.play_mining = [&w, local](world_model::TileMaterial m) {
    if (Player* p = local()) play_mining_sound(*p, w.assets, m);
  };
  w.mining.hooks.stop_mining = [local] {
    if (Player* p = local()) stop_mining_sound(*p);
  };
  // Debris where a block broke, on every peer; the dust of mining on this machine only.
  w.breaking.hooks.block_particles = [&w](eng::Vec2 c, world_model::AtlasCoords ac) {
    w.effects.broadcast_block_particles(c, ac);
  };
  w.mining.hooks.dust = [&w](eng::Vec2 c) {
    if (!w.ground) return;
    w.effects._spawn_block_particles(c, w.ground->cell_atlas(w.ground->world_to_cell(c)), interaction::DUST_SCALE_MAX,
                                     interaction::DUST_SCALE_MIN, interaction::DUST_AMOUNT);
  };
}

void wire_placing(World& w) {
  w.placing.hooks.local_player = w.mining.hooks.local_player;
  // The host files a placed box's contents under its cell.
  w.placing.hooks.place_vorblite_box = [&w](world_model::Cell c, const eng::Record& slot) {
    w.boxes.place_vorblite_box(c, slot);
  };
  w.placing.hooks.items_moved = [&w] { w.hosting.request_world_save_soon(); };
  // A broken box leaves the table and drops with its contents.
  w.breaking.hooks.break_box = [&w](world_model::Cell c) { return w.boxes.take_box(c); };
  // The tile change pays the pending placement of its cell.
  w.edits.hooks.after_set_cell = [&w](world_model::Cell c) { w.placing.on_tile_changed(c); };
}

void wire_loop(World& w) {
  auto& h = w.loop.hooks;
  h.bind_target = [&w]() -> eng::Entity2D* {
    eng::Entity2D* t = w.hosting.st()._target.get();
    if (!t || t->is_queued_for_free()) {
      w.hosting._try_bind_target();
      t = w.hosting.st()._target.get();
    }
    return t && !t->is_queued_for_free() ? t : nullptr;
  };
  h.local_player = w.mining.hooks.local_player;
  h.modal_open = w.mining.hooks.modal_open;
}

void wire_pickups(World& w) {
  auto& p = w.pickups.hooks;
  p.live_player = w.breaking.hooks.live_player;
  p.local_player = [&w]() -> eng::Entity2D* {
    eng::Entity2D* lp = w.hosting.st().local_player.get();
    return lp && !lp->is_queued_for_free() ? lp : nullptr;
  };
  p.stack_cap = [](int item) { return items::stack_cap_for(item); };
  p.play_pickup = [&w] {
    Player* own = player_by_peer(w, w.ctx().net().unique_id());
    if (!own) own = local_player(w.ctx());
    eng::AudioPlayer2D* pop = own ? sound_player(*own, "pop") : nullptr;
    if (!pop || !pop->stream) return;
    pop->pitch = w.rng.randf_range(PICKUP_PITCH_MIN, PICKUP_PITCH_MAX);
    pop->stop();
    pop->play();
  };
  p.relay_pickup_sound = [&w](eng::PeerId taker, eng::Vec2 pos) {
    _server_broadcast_player_sfx(w, taker, SFX_KIND_PICKUP, pickup_sound_path(player_by_peer(w, taker)), pos,
                                 interaction::PICKUP_RELAY_DB);
  };
  w.pickups.collected_cake_columns = &w.hosting.st().records.collected_cake_columns;
  w.pickups.collected_cake_cells = &w.hosting.st().records.collected_cake_cells;
  w.breaking.hooks.spawn_pickup = [&w](int item, eng::Vec2 pos, world_model::AtlasCoords ac, int alt,
                                       const eng::Record& meta) {
    w.pickups._server_spawn_pickup(item, pos, ac, alt, eng::Record{{"meta", meta}});
    w.hosting.request_world_save_soon();
  };
  p.items_moved = [&w] { w.hosting.request_world_save_soon(); };
  // A joiner that has begun to leave gets no grant that could arrive after its link closed.
  p.may_take = [&w](eng::PeerId pid) { return !w.hosting.st()._leaving_peers.count(pid); };
  auto& h = w.hosting.hooks;
  h.world_ready_answer = [&w](eng::PeerId peer) { w.pickups.send_all_to(peer); };
  h.pickup_records = [&w] { return w.pickups.records(); };
  h.restore_pickups = [&w](const std::vector<PickupRecord>& saved) {
    // What was spawned before the load (the cakes of the first chunks) goes with its records, so no object is
    // left shown without one; no peer is connected yet to be told.
    std::vector<int64_t> shown;
    for (const auto& [id, r] : w.pickups.server_pickups()) shown.push_back(id);
    for (int64_t id : shown) w.pickups.cli_despawn_pickup(id);
    w.pickups.clear_records();
    for (const PickupRecord& r : saved) {
      eng::Record options{{"bypass_cake_ban", true}, {"reason", "load"}};
      options["meta"] = r.meta.is_object() ? r.meta : eng::Record::object();
      w.pickups._server_spawn_pickup(int(r.item_id), r.pos, r.ac, r.alt, options);
    }
  };
}

void wire_boxes(World& w) {
  items::BoxTable& b = w.boxes;
  b.hooks.live_player = w.breaking.hooks.live_player;
  // What a box cannot take back drops at the player the host found for the request.
  b.hooks.drop_at = [&w](eng::Vec2 pos, const eng::Record& stack) {
    w.pickups.srv_request_drop(items::slot_id(stack), items::slot_count(stack), pos,
                               stack.contains("meta") ? stack["meta"] : eng::Record::object());
  };
  // A closed panel saves the world, once the world has its id: off the frame, with every other file that
  // changed, so no box's contents are in a player's file and the box at once.
  b.hooks.save_world = [&w] { w.hosting.request_world_save_soon(); };
}

// Cakes: seeded on the host at the end of each chunk's generation.
void wire_cakes(World& w) {
  w.terrain.hooks.ensure_cakes_for_chunk = [&w](world_model::ChunkCoord cc) { w.cakes._ensure_cakes_for_chunk(cc); };
}

// Falling sand: the host's tile changes wake the grains they free or put over a hole.
void wire_sand(World& w) {
  // After the placement's payment (wired before this).
  w.edits.hooks.after_set_cell = [&w, pay = w.edits.hooks.after_set_cell](world_model::Cell c) {
    if (pay) pay(c);
    w.sand.on_cell_set(c);
  };
  w.edits.hooks.after_erase_cell = [&w](world_model::Cell c) { w.sand.on_cell_erased(c); };
}

// Click attacks: the hit on a player is judged here; bugs and fish answer their own hits.
void wire_melee(World& w) {
  auto& h = w.melee.hooks;
  h.live_player = w.breaking.hooks.live_player;
  h.local_player = w.mining.hooks.local_player;
  h.modal_open = w.mining.hooks.modal_open;
  h.selected_item = [&w] { return interaction::selected_item_id(w.ctx().tree()); };
  w.loop.hooks.attack_step = [&w](double dt) { return w.melee.attack_step(dt); };
}

// The spyglass zooms this peer's own player's camera.
void wire_spyglass(World& w) {
  w.spyglass.own_player = [&w]() -> eng::Entity2D* {
    if (!w.is_inside_tree()) return nullptr;
    eng::Entity2D* p = w.hosting.st().players.get(w.ctx().net().unique_id());
    return p && !p->is_queued_for_free() ? p : nullptr;
  };
}

// Explosives: the host's blasts hurt every listed player; the click handler starts anchors and pearls first.
void wire_explosives(World& w) {
  auto& h = w.explosives.hooks;
  h.live_player = w.breaking.hooks.live_player;
  h.players = [&w] {
    std::vector<eng::Entity2D*> out;
    for (const auto& [pid, ref] : w.hosting.st().players.entries())
      if (eng::Entity2D* p = ref.get(); p && !p->is_queued_for_free()) out.push_back(p);
    return out;
  };
  h.selected_item = w.melee.hooks.selected_item;
  h.modal_open = w.mining.hooks.modal_open;
  h.anchor_click = [&w](world_model::Cell c) { return w.anchors._anchor_click(c); };
  h.pearl_click = [&w](eng::Vec2 target) { return w.pearl._request_throw_pearl(target); };
  w.pearl.hooks.live_player = w.breaking.hooks.live_player;
  w.loop.hooks.tick_dynamite = [&w](double dt) { w.explosives._tick_dynamite(dt); };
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
  h.spawn_clouds_for_chunk = [&w](world_model::ChunkCoord cc) { sky::spawn_clouds_for_chunk(w.terrain, cc, w.assets); };
  if (!h.is_night_now)
    h.is_night_now = [&w] {
      return world_is_night_now(w, w.hosting.st()._dn_epoch_server_sec, hosting::DAYNIGHT_CYCLE_SEC);
    };
}

void wire_creatures(World& w) {
  creatures::Creatures& c = w.creatures;
  c.hooks.is_night_now = [&w] { return w.terrain.hooks.is_night_now && w.terrain.hooks.is_night_now(); };
  // Click hits on bugs and fish: the host judges its own at once, a joiner asks the host.
  w.melee.hooks.hit_bug = [&w, &c](int bid, int item) {
    eng::Net& net = w.ctx().net();
    if (net.is_server()) c._server_click_hit_bug(net.unique_id(), bid);
    else net.call_host(w, "srv_request_click_hit_bug", int64_t(bid), int64_t(item));
  };
  w.melee.hooks.hit_fish = [&w, &c](int fid, int item) {
    eng::Net& net = w.ctx().net();
    if (net.is_server()) c._server_click_hit_fish(net.unique_id(), fid);
    else net.call_host(w, "srv_request_click_hit_fish", int64_t(fid), int64_t(item));
  };
  w.explosives.hooks.hurt_creatures = [&c](eng::Vec2 centre, double radius, int base, double strength) {
    c._server_apply_explosion_damage(centre, radius, base, strength);
  };
  // A killed bug's string: one dropped item, drawn as its icon, with the default options.
  c.hooks.spawn_pickup = [&w](int item, eng::Vec2 pos) { w.pickups._server_spawn_pickup(item, pos, {-1, -1}, 0); };
  auto& t = w.terrain.hooks;
  t.ensure_bugs_for_chunk = [&c](world_model::ChunkCoord cc) { c._ensure_bugs_for_chunk(cc); };
  t.ensure_surface_bugs_for_chunk = [&c](world_model::ChunkCoord cc) { c._ensure_surface_bugs_for_chunk(cc); };
  t.server_try_seed_fish_for_chunk = [&c](world_model::ChunkCoord cc) { c._server_try_seed_fish_for_chunk(cc); };
  t.server_despawn_bugs_in_chunk = [&c](world_model::ChunkCoord cc) { c._server_despawn_bugs_in_chunk(cc); };
  t.free_fish_objects_in_chunk = [&c](world_model::ChunkCoord cc) { c._host_unload_fishes_in_chunk(cc); };
  t.server_try_spawn_evil_dovvin_if_ready = [&c](world_model::ChunkCoord cc) {
    c._server_try_spawn_evil_dovvin_if_ready(cc);
  };
  t.instance_evil_dovvin = [&c](eng::Vec2 feet_wp) { return c.instance_evil_dovvin(feet_wp); };
  auto& h = w.hosting.hooks;
  // The world-ready answer: the dropped items (as pickups answer), then every live bug. Mend: a dying bug's
  // record lives on through its fade and used to reach the joiner as a live spawn.
  h.world_ready_answer = [&w, &c, items = h.world_ready_answer](eng::PeerId pid) {
    if (items) items(pid);
    for (const auto& [id, rec] : c.st()._server_bugs)
      if (!rec.dead) w.ctx().net().rpc_to(pid, w, "rpc_spawn_bug", id, rec.pos, rec.is_cave);
  };
  h.join_resets = [&c] {
    c._server_reset_bugs_keep_positions();
    c._server_reset_fishes_keep_positions();
  };
  h.clear_bug_viewers_for_peer = [&c](eng::PeerId pid) { c._clear_bug_viewers_for_peer(pid); };
  h.chunk_loaded = [&c](eng::PeerId pid, world_model::ChunkCoord cc) { c.srv_client_chunk_loaded(pid, cc); };
  h.chunk_unloaded = [&c](eng::PeerId pid, world_model::ChunkCoord cc) { c.srv_client_chunk_unloaded(pid, cc); };
  h.chunk_bugs = [&c](eng::PeerId pid, world_model::ChunkCoord cc) { c.srv_request_bugs_for_chunk(pid, cc); };
  h.chunk_fishes = [&c](eng::PeerId pid, world_model::ChunkCoord cc) { c.srv_request_fishes_for_chunk(pid, cc); };
  h.bug_records = [&c] { return c.bug_records_for_save(); };
  h.drop_bug_records = [&c] { c.drop_bug_records_for_load(); };
  h.spawn_bug_at_world = [&c](eng::Vec2 pos, bool is_cave) { c._spawn_bug_at_world(pos, is_cave); };
  h.broadcast_bug_reconcile = [&c] { c.after_bugs_loaded(); };
  h.ensure_evil_mgr_timer = [&c] { c._ensure_evil_mgr_timer(); };
  h.reconcile_evil_dovvin = [&c] { c._reconcile_evil_dovvin(); };
  // The per-frame loop's host bookkeeping: the join resets' next batches with the index pass first, the
  // vacuum after streaming, the safety tick and the night start at the end.
  auto& l = w.loop.hooks;
  l.update_bug_indices_and_positions = [&c] { c.host_frame_start(); };
  l.vacuum_dead_chunks_and_bugs = [&c] { c._vacuum_dead_chunks_and_bugs(); };
  l.tick_bug_safety = [&c] { c._tick_bug_safety(); };
  l.night_start = [&c] { c._night_start_step(); };
}

void wire_summit(World& w) {
  w.terrain.hooks.biome_pass[size_t(world_model::BiomePass::MountainSummit)] = [&w](world_model::ChunkCoord cc) {
    w.summit._apply_vorblemountain_summit_for_chunk(cc);
  };
  w.hosting.hooks.restore_summit_apex = [&w] { w.summit._maybe_init_summit_apex_and_broadcast(); };
  w.hosting.hooks.send_summit_apex = [&w](eng::PeerId pid) { w.summit.send_apex_to(pid); };
  w.terrain.hooks.is_summit_pole_cell = [&w](world_model::Cell c) { return w.summit.is_pole_cell(c); };
}

}  // namespace

void wire_world(World& w) {
  wire_generation(w);
  wire_hosting(w);
  wire_console(w);
  wire_interaction(w);
  wire_pickups(w);
  wire_placing(w);
  wire_loop(w);
  wire_boxes(w);
  wire_cakes(w);
  wire_sand(w);
  wire_melee(w);
  wire_spyglass(w);
  wire_explosives(w);
  wire_identity(w);
}

void wire_running_world(World& w) {
  wire_streaming(w);
  wire_creatures(w);
  wire_summit(w);
  eng::Context* c = &w.ctx();
  // The running world's machine hears its own tools break.
  c->singleton<items::ToolDurability>().play_tool_break = [c] { _play_tool_break_local(*c); };
  // The ground draws what the screen shows, never every block it holds: a player far away must not make
  // every frame walk the space between.
  w.ground->view_provider = [c]() -> std::optional<eng::Rect2> { return c->viewport().view_rect(); };
  w.hosting.local_player_ready.connect([&w](eng::Entity2D* p) { w.hosting.st()._target = p->ref_as<eng::Entity2D>(); },
                                       w.lifetime());
}

void wire_player(World&, Player& p) {
  wire_water(p);
  wire_vitals(p);
  wire_eating(p);
  wire_player_sounds(p);
  p.hooks.update_animation = [](Player& pl, int, bool running) { pl._update_animation_state(running); };
}

void wire_water(Player& p) {
  PlayerHooks& h = p.hooks;
  h.measure_water = [then = h.measure_water](Player& pl, double dt) {
    take_water_measurement(pl);
    if (then) then(pl, dt);
  };
  h.water_events = water_events;
  h.swim_rule = swim_rule;
  h.water_exit_pop = water_exit_pop;
  h.drive_underwater_fall_anim = drive_underwater_fall_anim;
  h.reset_uw_fall_anim = reset_uw_fall_anim;
}

void wire_vitals(Player& p) {
  add_vitals(p);
  PlayerHooks& h = p.hooks;
  h.apply_saved_stats = [](Player& pl) { apply_saved_stats_if_any(pl); };
  h.save_stats = [](Player& pl, double dt) { save_stats_periodic(pl, dt); };
  h.add_exhaustion = [](Player& pl, double amount) { add_exhaustion(pl, amount); };
  h.hunger_and_regen = [](Player& pl, double dt, bool) { update_hunger_and_regen(pl, dt); };
  h.reset_regen_accum = [](Player& pl) { vitals_of(pl)._regen_accum = 0; };
  h.hud_start = [](Player& pl) { hud_start(pl); };
  h.hud_shake = [](Player& pl, double dt) { update_ui_shake(pl, dt); };
  h.hearts_flash = [](Player& pl, int old_health) {
    update_hearts_ui(pl);
    flash_hearts_previous_damage(pl, old_health, 3, 0.75);
  };
  h.redraw_oxygen = [](Player& pl) { update_oxygen_ui(pl); };
  h.apply_damage = [](Player& pl, int amount) { apply_damage(pl, amount); };
  h.die = [](Player& pl) {
    // The box panel's carry goes back before the death is told to anyone, while the host still takes this
    // player's drops (it used to stay in the panel).
    if (pl.is_owned_here())
      if (auto* box = pl.tree().first_in_role_as<items::VorbliteBoxMenu>("vorblite_box_menu")) box->_return_carry();
    die(pl);
  };
  // The water subsystem measures first; the oxygen rules read what it measured.
  h.measure_water = [measure = h.measure_water](Player& pl, double dt) {
    if (measure) measure(pl, dt);
    update_oxygen_logic(pl, dt);
  };
}

void wire_eating(Player& p) {
  add_eating(p);
  PlayerHooks& h = p.hooks;
  h.try_eat = _try_eat;
  h.finish_eat = _finish_eat;
  h.tick_invulnerability = tick_invulnerability;
  VitalsHooks& v = vitals_of(p).hooks;
  v.maybe_replay_zou_if_lethal = _maybe_replay_zou_if_lethal;
  v.zou_protected = zou_protected;
  v.zou_selected_and_consume = _zou_selected_and_consume;
  v.trigger_zou_save = _trigger_zou_save;
  v.cancel_eat = _cancel_eat;
  v.clear_eating_state = clear_eating_state;
}

void wire_player_sounds(Player& p) {
  add_player_sound_nodes(p);
  PlayerHooks& h = p.hooks;
  h.sample_surface = sample_surface_at_start;
  h.footstep_cadence = [](Player& pl, double dt, bool running) { _update_step_cadence(pl, dt, running); };
  h.swim_stroke_cadence = [](Player& pl, double dt) { _update_swim_cadence(pl, dt); };
  h.jump_sound = [](Player& pl, bool running) { _play_jump_one_shot(pl, running); };
  h.stop_falling_sound = [](Player& pl) { _set_falling_audio(pl, false); };
  h.start_falling_sound = [](Player& pl) { _set_falling_audio(pl, true); };
  h.stop_swim_strokes = [](Player& pl) { _stop_swim_strokes(pl); };
  h.fall_land_sound = [](Player& pl, int blocks, bool water) { _play_fall_land_sound(pl, blocks, water); };
  h.landing_step_sound = [](Player& pl, int blocks) { _play_landing_step(pl, blocks); };
  VitalsHooks& v = vitals_of(p).hooks;
  v.hurt_sound = [](Player& pl) { hitsound(pl); };
  v.stop_looping_sfx = [](Player& pl) { _stop_looping_sfx(pl); };
  v.stop_loopers_everywhere = [](Player& pl) { stop_player_loopers_everywhere(pl); };
  v.burst_sound = [](Player& pl) { play_burst_sound(pl); };
}

void wire_box_panel(World& w, items::VorbliteBoxMenu& panel, items::InventoryMenu& inventory,
                    items::CraftingMenu& crafting, items::OvenMenu& oven) {
  panel.table = &w.boxes;
  panel.slot_promised = [&w](int slot_index, int64_t item) {
    const world_model::Cell none{INT32_MIN, INT32_MIN};
    return w.placing.promised_from(slot_index, int(item), none) > 0;
  };
  auto ref = panel.ref_as<items::VorbliteBoxMenu>();
  // The host's answers reach the panel at the end of the frame.
  auto later = [&w](std::function<void()> fn) { w.ctx().tree().defer(std::move(fn)); };
  w.boxes.panel.open = [ref, later](world_model::Cell c, const eng::Record& snap) {
    later([ref, c, snap] {
      if (auto* p = ref.get()) p->open_for_world(c, snap);
    });
  };
  w.boxes.panel.slot = [ref, later](world_model::Cell c, int idx, const eng::Record& s, int64_t rev) {
    later([ref, c, idx, s, rev] {
      if (auto* p = ref.get()) p->_on_box_slot(c, idx, s, rev);
    });
  };
  w.boxes.panel.snapshot = [ref, later](world_model::Cell c, const eng::Record& snap) {
    later([ref, c, snap] {
      if (auto* p = ref.get()) p->_on_box_snapshot(c, snap);
    });
  };
  // Returned items are this machine's at once: nothing may hold them in between.
  w.boxes.panel.returned = [ref](world_model::Cell c, const eng::Record& s, items::BoxDest dest) {
    if (auto* p = ref.get()) p->_on_box_return(c, s, dest);
  };
  items::BoxPanelHooks hooks;
  hooks.shown = [ref] {
    auto* p = ref.get();
    return p && p->is_open();
  };
  hooks.commit_and_close = [ref] {
    if (auto* p = ref.get()) p->_commit_and_close();
  };
  // Opening any of the other panels commits and closes the box panel.
  inventory.box_panel = hooks;
  crafting.box_panel = hooks;
  oven.box_panel = hooks;
}

void wire_world_screen(World& w, items::Hotbar& hotbar, items::InventoryMenu& inventory) {
  hotbar.hooks.toggle_inventory = [inv = inventory.ref_as<items::InventoryMenu>()] {
    if (items::InventoryMenu* live = inv.get()) live->toggle_visible();
  };
  // A change of the selected slot clears this machine's mining progress.
  hotbar.hooks.reset_local_mine_progress = [ref = w.ref_as<World>()] {
    if (World* live = ref.get()) live->mining.cli_reset_local_mine_progress();
  };
  // Placing reads the selected slot and pays from the hotbar.
  w.placing.hooks.selected_slot = [&hotbar]() -> std::optional<interaction::SelectedSlot> {
    const int i = hotbar.selected;
    if (i < 0 || i >= int(hotbar.slots().size()) || !hotbar.slots()[size_t(i)].is_object())
      return interaction::SelectedSlot{i, eng::Record::object()};
    return interaction::SelectedSlot{i, hotbar.slots()[size_t(i)]};
  };
  w.placing.hooks.pay_one = [&hotbar](int item, int index, const eng::Record& slot) {
    // A box pays with the box whose contents the host filed: switching slots before the tile arrives must not
    // leave those contents in a box still held. Any other block pays from the slot its request named while
    // that slot still holds it, so a switch of slots in between takes nothing from the new one.
    const bool box = item == world_model::ITEM_VORBLITE_BOX;
    const eng::Record meta = slot.is_object() && slot.contains("meta") && slot["meta"].is_object()
                                 ? slot["meta"]
                                 : eng::Record::object();
    auto holds = [&](int i) {
      const eng::Record& s = hotbar.slots()[size_t(i)];
      return items::slot_id(s) == item && items::slot_count(s) > 0 && (!box || (s.contains("meta") && s["meta"] == meta));
    };
    if (index >= 0 && index < items::Hotbar::SLOT_COUNT && holds(index))
      return hotbar.consume_from_index(index, 1).count > 0;
    // The item moved to another slot since: it pays from wherever it lies.
    for (int i = 0; i < items::Hotbar::SLOT_COUNT; ++i)
      if (holds(i)) return hotbar.consume_from_index(i, 1).count > 0;
    return false;
  };
  hotbar.hooks.request_drop = [&w](int64_t id, int count, eng::Vec2 pos, const eng::Record& meta) {
    w.pickups.request_drop(int(id), count, pos, meta);
  };
  // A grant goes into the hotbar first, then the inventory: the one place where pickups meet the inventory.
  auto& p = w.pickups.hooks;
  p.space_for = [&hotbar, inv = inventory.ref_as<items::InventoryMenu>()](int item, int amount) {
    int room = 0;
    if (items::InventoryMenu* live = inv.get()) room += live->space_for(item, amount);
    if (room < amount) room += hotbar.space_for(item, amount - room);
    return room;
  };
  p.add_with_meta = [&hotbar, inv = inventory.ref_as<items::InventoryMenu>()](int item, int amount,
                                                                              const eng::Record& meta) {
    int rest = hotbar.add_with_meta(item, amount, meta);
    if (items::InventoryMenu* live = inv.get(); live && rest > 0) rest = live->add_with_meta(item, rest, meta);
    return rest;
  };
  // Leave: nothing stays held outside the slots, and the drops the host never answered go back into them.
  w.hosting.hooks.keep_held_for_leaving = [&w, &hotbar, inv = inventory.ref_as<items::InventoryMenu>()] {
    w.pickups.asking = false;
    items::keep_held_for_leaving(&hotbar, inv.get(), w.ctx().tree().first_in_role_as<items::OvenMenu>("oven"),
                                 w.pickups.own_player());
  };
  w.hosting.hooks.keep_unanswered_for_leaving = [&w] {
    for (const interaction::SentDrop& d : w.pickups.take_unanswered_drops()) {
      const int rest = w.pickups.hooks.add_with_meta ? w.pickups.hooks.add_with_meta(d.item_id, d.count, d.meta) : d.count;
      if (rest > 0) w.ctx().log().warning("no room to keep " + std::to_string(rest) + " of item " +
                                          std::to_string(d.item_id) + " whose drop went unanswered");
    }
  };
  hotbar.hooks.toggle_spyglass = [ref = w.ref_as<World>()](bool on) {
    if (World* live = ref.get()) live->spyglass.cli_toggle_spyglass(on);
  };
  // The pearl's and the anchors' costs come out of the selected slot only when it holds the item.
  auto bar = hotbar.ref_as<items::Hotbar>();
  w.pearl.hooks.consume_selected_pearl = [bar] {
    if (items::Hotbar* live = bar.get()) live->consume_selected_exact_id(world_model::ITEM_VORBLITE_PEARL, 1);
  };
  w.anchors.hooks.consume_selected_vorblite = [bar] {
    if (items::Hotbar* live = bar.get()) live->consume_selected_exact_id(world_model::ITEM_VORBLITE, 1);
  };
  w.anchors.hooks.selected_slot = [bar]() -> std::pair<int, int> {
    items::Hotbar* live = bar.get();
    if (!live) return {0, 0};
    const int id = live->get_selected_item_id();
    const auto& slots = live->slots();
    const size_t i = size_t(std::clamp(live->selected, 0, int(slots.size()) - 1));
    return {id, id == 0 ? 0 : int(eng::rec::get_int(slots[i], "count", 0))};
  };
  // The local player's start gives the status rows their pictures: only then can the hotbar measure them.
  w.hosting.local_player_ready.connect(
      [bar = hotbar.ref_as<items::Hotbar>()](eng::Entity2D*) {
        if (items::Hotbar* live = bar.get()) live->request_status_layout();
      },
      hotbar.lifetime());
}

void wire_death_screen_ads(World& w, eng::Context& ctx) {
  DeathScreen* death = death_screen_of(w);
  if (!death) return;
  items::AdManager& ads = items::ad_manager(ctx);
  auto am = ads.ref_as<items::AdManager>();
  death->ads.is_reward_ready = [am] {
    const items::AdManager* live = am.get();
    return live && live->is_reward_ready();
  };
  death->ads.show_reward_ad = [am] {
    if (items::AdManager* live = am.get()) live->show_reward_ad();
  };
  death->ads.ensure_reward_loaded = [am] {
    if (items::AdManager* live = am.get()) live->_ensure_reward_loaded();
  };
  // Desktop systems have no ad button: the death screen listens to the ads on phones only.
  if (is_desktop_os(ctx.platform().os_name)) return;
  auto d = death->ref_as<DeathScreen>();
  auto on = [d](void (DeathScreen::*handler)()) {
    return [d, handler] {
      if (DeathScreen* live = d.get()) (live->*handler)();
    };
  };
  ads.rewarded_ready.connect(on(&DeathScreen::_on_rewarded_ready), death->lifetime());
  ads.rewarded_failed.connect(on(&DeathScreen::_on_rewarded_failed), death->lifetime());
  ads.rewarded_closed.connect(on(&DeathScreen::_on_rewarded_closed), death->lifetime());
  ads.rewarded_granted.connect(on(&DeathScreen::_on_rewarded_granted), death->lifetime());
}

void wire_prize_button(eng::Context& ctx, items::WheelMenu& wheel, eng::Button& button) {
  button.visible = !is_desktop_os(ctx.platform().os_name);
  button.pressed.connect(
      [ref = wheel.ref_as<items::WheelMenu>()] {
        if (items::WheelMenu* live = ref.get()) live->_on_prize_btn_pressed();
      },
      button.lifetime());
}

}  // namespace game
