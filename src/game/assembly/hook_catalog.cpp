// The names of every hook. Each hook struct's size is checked against the number of names listed for it, so
// a hook added to a struct without a name here stops the build.
#include "game/assembly/hook_catalog.hpp"

#include <functional>

#include "engine/core/context.hpp"
#include "engine/scene/scene_tree.hpp"
#include "game/assembly/world.hpp"
#include "game/interaction/selected_item.hpp"
#include "game/items/box_menu.hpp"
#include "game/items/crafting_menu.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/oven_menu.hpp"
#include "game/items/tool_durability.hpp"
#include "game/player/death_screen.hpp"
#include "game/player/player.hpp"
#include "game/player/space_fade.hpp"
#include "game/player/vitals.hpp"
#include "game/session/player_save.hpp"
#include "game/sky/day_night_clock.hpp"
#include "game/sky/biome_backdrop.hpp"
#include "game/sky/sky.hpp"

namespace game {

namespace {

// Every std::function has one size whatever its signature, so a struct of them holds size / this many.
template <class Hooks>
constexpr size_t hook_count = sizeof(Hooks) / sizeof(std::function<void()>);

// Appends one entry per call to a vector it does not own, which has to outlive it. Each list
// overload below hands it the members of one hook struct under a common prefix, and hook_states
// calls those overloads in turn, so entries keep the order of the calls. Nothing is sorted or
// merged: a name listed twice gives two entries.
class Listing {
 public:
  explicit Listing(std::vector<HookState>& out) : out_(out) {}
  // F is deduced so that a std::function of any signature fits. The hook is only tested for a
  // target, never called. A set entry says that something was assigned, not that it can do its
  // work: a lambda that finds its object gone still counts as set.
  template <class F>
  void hook(const std::string& name, const F& fn) {
    out_.push_back({name, bool(fn)});
  }
  void interface(const std::string& name, bool present) { out_.push_back({name, present}); }

 private:
  std::vector<HookState>& out_;
};

void list(Listing& l, const world_model::TerrainHooks& h) {
  // Where a std::function takes 32 bytes, the struct has 896, and 896 / 32 gives 28: 18 single
  // hooks and the 10 of the biome_pass array. The assertion sees the size alone and not the calls
  // below, so the number and the l.hook lines have to change together. A plain data member would
  // enter the size as well.
  static_assert(hook_count<world_model::TerrainHooks> == 28, "name the new terrain hook below");
  // Indexed by the numeric value of BiomePass, as the wiring fills biome_pass, so the names must
  // stand in the enum's order. The assertion after the array catches a missing or extra name, but
  // two swapped names still compile and label each other's hook.
  static constexpr const char* PASSES[] = {"Snowy",
                                           "Evil",
                                           "Desert",
                                           "QuarrowCanal",
                                           "Vorble",
                                           "MountainMakeRealSurface",
                                           "MountainFixGap",
                                           "MountainOverlays",
                                           "MountainEnforceSurface",
                                           "MountainSummit"};
  static_assert(std::size(PASSES) == size_t(world_model::BiomePass::Count));
  l.hook("terrain.is_host", h.is_host);
  l.hook("terrain.player_world_xs", h.player_world_xs);
  l.hook("terrain.spawn_clouds_for_chunk", h.spawn_clouds_for_chunk);
  for (size_t i = 0; i < h.biome_pass.size(); ++i)
    l.hook(std::string("terrain.biome_pass[") + PASSES[i] + "]", h.biome_pass[i]);
  l.hook("terrain.spawn_trees_for_chunk", h.spawn_trees_for_chunk);
  l.hook("terrain.place_plain_bush_with_berries_at", h.place_plain_bush_with_berries_at);
  l.hook("terrain.place_vorble_bush_at", h.place_vorble_bush_at);
  l.hook("terrain.ensure_cakes_for_chunk", h.ensure_cakes_for_chunk);
  l.hook("terrain.ensure_bugs_for_chunk", h.ensure_bugs_for_chunk);
  l.hook("terrain.is_night_now", h.is_night_now);
  l.hook("terrain.ensure_surface_bugs_for_chunk", h.ensure_surface_bugs_for_chunk);
  l.hook("terrain.server_try_spawn_evil_dovvin_if_ready", h.server_try_spawn_evil_dovvin_if_ready);
  l.hook("terrain.server_try_seed_fish_for_chunk", h.server_try_seed_fish_for_chunk);
  l.hook("terrain.server_despawn_bugs_in_chunk", h.server_despawn_bugs_in_chunk);
  l.hook("terrain.free_fish_objects_in_chunk", h.free_fish_objects_in_chunk);
  l.hook("terrain.instance_evil_dovvin", h.instance_evil_dovvin);
  l.hook("terrain.send_to_host", h.send_to_host);
  l.hook("terrain.srv_world_ready", h.srv_world_ready);
  l.hook("terrain.is_summit_pole_cell", h.is_summit_pole_cell);
}

void list(Listing& l, const interaction::TileEditHooks& h) {
  static_assert(hook_count<interaction::TileEditHooks> == 2, "name the new tile-edit hook below");
  // wire_placing sets this hook to pay for a placement, and wire_sand then wraps it to wake the
  // sand as well. The list shows one entry, set after either step, so it cannot tell whether the
  // payment is still in the chain.
  l.hook("edits.after_set_cell", h.after_set_cell);
  l.hook("edits.after_erase_cell", h.after_erase_cell);
}

void list(Listing& l, const interaction::BreakHooks& h) {
  static_assert(hook_count<interaction::BreakHooks> == 7, "name the new break hook below");
  l.hook("breaking.block_particles", h.block_particles);
  l.hook("breaking.dig_sound", h.dig_sound);
  l.hook("breaking.spawn_pickup", h.spawn_pickup);
  l.hook("breaking.break_box", h.break_box);
  l.hook("breaking.wear_selected_tool", h.wear_selected_tool);
  l.hook("breaking.wear_lighter", h.wear_lighter);
  // The wiring copies this function into the pickup, box, melee, explosives and pearl hooks. Each
  // copy stands alone: assigning this one later does not change them, and copying it while empty
  // leaves them empty, which their own entries then show.
  l.hook("breaking.live_player", h.live_player);
}

void list(Listing& l, const interaction::MiningHooks& h) {
  static_assert(hook_count<interaction::MiningHooks> == 5, "name the new mining hook below");
  l.hook("mining.local_player", h.local_player);
  l.hook("mining.modal_open", h.modal_open);
  l.hook("mining.dust", h.dust);
  l.hook("mining.play_mining", h.play_mining);
  l.hook("mining.stop_mining", h.stop_mining);
}

void list(Listing& l, const interaction::PickupHooks& h) {
  static_assert(hook_count<interaction::PickupHooks> == 9, "name the new pickup hook below");
  l.hook("pickups.live_player", h.live_player);
  l.hook("pickups.local_player", h.local_player);
  // space_for and add_with_meta need the hotbar and the inventory, so wire_world_screen fills
  // them; after wire_world alone they are listed as empty.
  l.hook("pickups.space_for", h.space_for);
  l.hook("pickups.add_with_meta", h.add_with_meta);
  l.hook("pickups.stack_cap", h.stack_cap);
  l.hook("pickups.play_pickup", h.play_pickup);
  l.hook("pickups.relay_pickup_sound", h.relay_pickup_sound);
  l.hook("pickups.items_moved", h.items_moved);
  l.hook("pickups.may_take", h.may_take);
}

void list(Listing& l, const interaction::PlacingHooks& h) {
  static_assert(hook_count<interaction::PlacingHooks> == 5, "name the new placing hook below");
  l.hook("placing.local_player", h.local_player);
  l.hook("placing.selected_slot", h.selected_slot);
  l.hook("placing.pay_one", h.pay_one);
  l.hook("placing.place_vorblite_box", h.place_vorblite_box);
  l.hook("placing.items_moved", h.items_moved);
}

// Filled piece by piece: wire_loop sets the first three, wire_explosives tick_dynamite, wire_melee
// attack_step and wire_creatures the other four. wire_creatures belongs to wire_running_world, so
// a world that went through wire_world alone shows those four as empty.
void list(Listing& l, const interaction::WorldLoopHooks& h) {
  static_assert(hook_count<interaction::WorldLoopHooks> == 9, "name the new loop hook below");
  l.hook("loop.bind_target", h.bind_target);
  l.hook("loop.local_player", h.local_player);
  l.hook("loop.modal_open", h.modal_open);
  l.hook("loop.update_bug_indices_and_positions", h.update_bug_indices_and_positions);
  l.hook("loop.vacuum_dead_chunks_and_bugs", h.vacuum_dead_chunks_and_bugs);
  l.hook("loop.tick_dynamite", h.tick_dynamite);
  l.hook("loop.tick_bug_safety", h.tick_bug_safety);
  l.hook("loop.night_start", h.night_start);
  l.hook("loop.attack_step", h.attack_step);
}

void list(Listing& l, const creatures::CreatureHooks& h) {
  static_assert(hook_count<creatures::CreatureHooks> == 2, "name the new creatures hook below");
  // wire_creatures assigns a lambda that asks the terrain hook of the same name and answers false
  // when that one is empty. This entry can therefore be set while terrain.is_night_now is not;
  // read the two together.
  l.hook("creatures.is_night_now", h.is_night_now);
  l.hook("creatures.spawn_pickup", h.spawn_pickup);
}

void list(Listing& l, const interaction::MeleeHooks& h) {
  static_assert(hook_count<interaction::MeleeHooks> == 6, "name the new melee hook below");
  l.hook("melee.live_player", h.live_player);
  l.hook("melee.local_player", h.local_player);
  l.hook("melee.modal_open", h.modal_open);
  l.hook("melee.selected_item", h.selected_item);
  l.hook("melee.hit_bug", h.hit_bug);
  l.hook("melee.hit_fish", h.hit_fish);
}

void list(Listing& l, const interaction::ExplosiveHooks& h) {
  static_assert(hook_count<interaction::ExplosiveHooks> == 7, "name the new explosives hook below");
  l.hook("explosives.live_player", h.live_player);
  l.hook("explosives.players", h.players);
  l.hook("explosives.selected_item", h.selected_item);
  l.hook("explosives.hurt_creatures", h.hurt_creatures);
  l.hook("explosives.anchor_click", h.anchor_click);
  l.hook("explosives.pearl_click", h.pearl_click);
  l.hook("explosives.modal_open", h.modal_open);
}

void list(Listing& l, const interaction::PearlHooks& h) {
  static_assert(hook_count<interaction::PearlHooks> == 2, "name the new pearl hook below");
  l.hook("pearl.live_player", h.live_player);
  // The lambda looks the hotbar up through a ref when called, so the entry stays set after the
  // hotbar is gone, and the call then does nothing.
  l.hook("pearl.consume_selected_pearl", h.consume_selected_pearl);
}

void list(Listing& l, const interaction::AnchorHooks& h) {
  static_assert(hook_count<interaction::AnchorHooks> == 2, "name the new anchor hook below");
  l.hook("anchors.selected_slot", h.selected_slot);
  l.hook("anchors.consume_selected_vorblite", h.consume_selected_vorblite);
}

void list(Listing& l, const hosting::HostingHooks& h) {
  static_assert(hook_count<hosting::HostingHooks> == 24, "name the new hosting hook below");
  l.hook("hosting.make_player", h.make_player);
  l.hook("hosting.snap_teleport", h.snap_teleport);
  l.hook("hosting.respawn_at", h.respawn_at);
  l.hook("hosting.apply_stats", h.apply_stats);
  // wire_pickups sets this to send the dropped items; wire_creatures then wraps it and sends the
  // live bugs after them. wire_pickups assigns without wrapping, so running it second would lose
  // the bugs from the answer.
  l.hook("hosting.world_ready_answer", h.world_ready_answer);
  l.hook("hosting.pickup_records", h.pickup_records);
  l.hook("hosting.restore_pickups", h.restore_pickups);
  l.hook("hosting.join_resets", h.join_resets);
  l.hook("hosting.send_summit_apex", h.send_summit_apex);
  l.hook("hosting.restore_summit_apex", h.restore_summit_apex);
  l.hook("hosting.ensure_evil_mgr_timer", h.ensure_evil_mgr_timer);
  l.hook("hosting.reconcile_evil_dovvin", h.reconcile_evil_dovvin);
  l.hook("hosting.clear_bug_viewers_for_peer", h.clear_bug_viewers_for_peer);
  l.hook("hosting.chunk_loaded", h.chunk_loaded);
  l.hook("hosting.chunk_unloaded", h.chunk_unloaded);
  l.hook("hosting.chunk_diff", h.chunk_diff);
  l.hook("hosting.chunk_bugs", h.chunk_bugs);
  l.hook("hosting.chunk_fishes", h.chunk_fishes);
  l.hook("hosting.bug_records", h.bug_records);
  l.hook("hosting.drop_bug_records", h.drop_bug_records);
  l.hook("hosting.spawn_bug_at_world", h.spawn_bug_at_world);
  l.hook("hosting.broadcast_bug_reconcile", h.broadcast_bug_reconcile);
  l.hook("hosting.keep_held_for_leaving", h.keep_held_for_leaving);
  l.hook("hosting.keep_unanswered_for_leaving", h.keep_unanswered_for_leaving);
}

void list(Listing& l, const hosting::ConsoleHooks& h) {
  static_assert(hook_count<hosting::ConsoleHooks> == 2, "name the new console hook below");
  l.hook("console.give_item", h.give_item);
  l.hook("console.set_cell", h.set_cell);
}

void list(Listing& l, const items::HotbarHooks& h) {
  static_assert(hook_count<items::HotbarHooks> == 4, "name the new hotbar hook below");
  l.hook("hotbar.reset_local_mine_progress", h.reset_local_mine_progress);
  l.hook("hotbar.toggle_spyglass", h.toggle_spyglass);
  l.hook("hotbar.toggle_inventory", h.toggle_inventory);
  l.hook("hotbar.request_drop", h.request_drop);
}

// The inventory, crafting and oven panels each hold a BoxPanelHooks, so the panel's name goes in
// front, as in inventory.box_panel.shown. Without it the three would share names, and an empty
// hook could not be traced to its panel.
void list(Listing& l, const std::string& panel, const items::BoxPanelHooks& h) {
  static_assert(hook_count<items::BoxPanelHooks> == 2, "name the new box-panel hook below");
  l.hook(panel + ".box_panel.shown", h.shown);
  l.hook(panel + ".box_panel.commit_and_close", h.commit_and_close);
}

void list(Listing& l, const items::BoxTableHooks& h) {
  static_assert(hook_count<items::BoxTableHooks> == 3, "name the new box-table hook below");
  l.hook("boxes.live_player", h.live_player);
  l.hook("boxes.save_world", h.save_world);
  l.hook("boxes.drop_at", h.drop_at);
}

void list(Listing& l, const items::BoxPanelLink& h) {
  static_assert(hook_count<items::BoxPanelLink> == 4, "name the new box-panel answer below");
  l.hook("boxes.panel.open", h.open);
  l.hook("boxes.panel.snapshot", h.snapshot);
  l.hook("boxes.panel.slot", h.slot);
  l.hook("boxes.panel.returned", h.returned);
}

// wire_death_screen_ads fills these three before it checks for a desktop system, so they are set
// there too, although the ad signals are then left unconnected.
void list(Listing& l, const RewardedAdHooks& h) {
  static_assert(hook_count<RewardedAdHooks> == 3, "name the new ad hook below");
  l.hook("death_screen.ads.is_reward_ready", h.is_reward_ready);
  l.hook("death_screen.ads.show_reward_ad", h.show_reward_ad);
  l.hook("death_screen.ads.ensure_reward_loaded", h.ensure_reward_loaded);
}

void list(Listing& l, const PlayerHooks& h) {
  static_assert(hook_count<PlayerHooks> == 30, "name the new player hook below");
  // Built in two layers: wire_water takes the measurement and wire_vitals adds the oxygen rules
  // that read it. wire_water measures before it calls the function it found, and wire_vitals calls
  // the one it found before its own rules, so the measurement comes first whichever wraps the
  // other. A new layer has to keep to this.
  l.hook("player.measure_water", h.measure_water);
  l.hook("player.water_events", h.water_events);
  l.hook("player.swim_rule", h.swim_rule);
  l.hook("player.water_exit_pop", h.water_exit_pop);
  l.hook("player.drive_underwater_fall_anim", h.drive_underwater_fall_anim);
  l.hook("player.reset_uw_fall_anim", h.reset_uw_fall_anim);
  l.hook("player.update_animation", h.update_animation);
  l.hook("player.sample_surface", h.sample_surface);
  l.hook("player.footstep_cadence", h.footstep_cadence);
  l.hook("player.swim_stroke_cadence", h.swim_stroke_cadence);
  l.hook("player.stop_swim_strokes", h.stop_swim_strokes);
  l.hook("player.jump_sound", h.jump_sound);
  l.hook("player.stop_falling_sound", h.stop_falling_sound);
  l.hook("player.start_falling_sound", h.start_falling_sound);
  l.hook("player.fall_land_sound", h.fall_land_sound);
  l.hook("player.landing_step_sound", h.landing_step_sound);
  l.hook("player.apply_saved_stats", h.apply_saved_stats);
  l.hook("player.save_stats", h.save_stats);
  l.hook("player.add_exhaustion", h.add_exhaustion);
  l.hook("player.hunger_and_regen", h.hunger_and_regen);
  l.hook("player.reset_regen_accum", h.reset_regen_accum);
  l.hook("player.hud_start", h.hud_start);
  l.hook("player.hud_shake", h.hud_shake);
  l.hook("player.hearts_flash", h.hearts_flash);
  l.hook("player.redraw_oxygen", h.redraw_oxygen);
  l.hook("player.try_eat", h.try_eat);
  l.hook("player.finish_eat", h.finish_eat);
  l.hook("player.tick_invulnerability", h.tick_invulnerability);
  l.hook("player.apply_damage", h.apply_damage);
  l.hook("player.die", h.die);
}

void list(Listing& l, const VitalsHooks& h) {
  static_assert(hook_count<VitalsHooks> == 10, "name the new statistics hook below");
  // wire_eating fills the first six and wire_player_sounds the other four. Both reach the struct
  // through vitals_of, after wire_vitals has called add_vitals for the player.
  l.hook("vitals.maybe_replay_zou_if_lethal", h.maybe_replay_zou_if_lethal);
  l.hook("vitals.zou_protected", h.zou_protected);
  l.hook("vitals.zou_selected_and_consume", h.zou_selected_and_consume);
  l.hook("vitals.trigger_zou_save", h.trigger_zou_save);
  l.hook("vitals.cancel_eat", h.cancel_eat);
  l.hook("vitals.clear_eating_state", h.clear_eating_state);
  l.hook("vitals.hurt_sound", h.hurt_sound);
  l.hook("vitals.stop_looping_sfx", h.stop_looping_sfx);
  l.hook("vitals.stop_loopers_everywhere", h.stop_loopers_everywhere);
  l.hook("vitals.burst_sound", h.burst_sound);
}

template <class I>
bool in_role(const eng::SceneTree& tree, const char* role) {
  return dynamic_cast<const I*>(tree.first_in_role(role)) != nullptr;
}

// The interfaces other subsystems find by role; each is named once, with the roles it is looked up in.
void list_roles(Listing& l, const eng::SceneTree& t) {
  // The three checks ask the same first object in the role, so one object has to offer all three
  // interfaces; a second object offering the missing one would not count.
  l.interface("role world: PlayerWorld", in_role<PlayerWorld>(t, "world"));
  l.interface("role world: HostedWorld", in_role<hosting::HostedWorld>(t, "world"));
  l.interface("role world: SpaceFadeProfileSource", in_role<SpaceFadeProfileSource>(t, "world"));
  l.interface("role daynight: DayNightClock", in_role<DayNightClock>(t, "daynight"));
  l.interface("role daynight: SpaceProgressSink", in_role<SpaceProgressSink>(t, "daynight"));
  l.interface("role sky_cycle: Sky", in_role<Sky>(t, "sky_cycle"));
  l.interface("role hotbar: SelectedItemSource", in_role<interaction::SelectedItemSource>(t, "hotbar"));
  l.interface("role hotbar: SaveSlots", in_role<SaveSlots>(t, "hotbar"));
  l.interface("role hotbar: CarriedItems", in_role<CarriedItems>(t, "hotbar"));
  l.interface("role inventory: SaveSlots", in_role<SaveSlots>(t, "inventory"));
  // Adds four entries, one per role. For the inventory, oven and crafting panels they also reveal
  // an absent panel, which hook_states otherwise passes over without an entry.
  for (const char* role : {"inventory", "oven", "wheel_menu", "crafting"})
    l.interface(std::string("role ") + role + ": PanelToggle", in_role<PanelToggle>(t, role));
  l.interface("role parallax_biome: BrightnessTarget", in_role<BrightnessTarget>(t, "parallax_biome"));
  l.interface("role parallax_biome: BiomeBackdrop", in_role<BiomeBackdrop>(t, "parallax_biome"));
}

}  // namespace

// Reads the world as it stands at the call, so the answer depends on which wiring steps have run
// and on what is in the tree. Outside a tree the facets and players are still listed and the
// hotbar is marked absent, but there are no role, panel or tool entries.
std::vector<HookState> hook_states(World& w) {
  std::vector<HookState> out;
  Listing l(out);
  list(l, w.terrain.hooks);
  list(l, w.edits.hooks);
  list(l, w.breaking.hooks);
  list(l, w.mining.hooks);
  list(l, w.pickups.hooks);
  list(l, w.placing.hooks);
  list(l, w.loop.hooks);
  list(l, w.melee.hooks);
  // A single std::function rather than a struct of them, so it is listed by hand and no size
  // assertion guards it. The same goes for identity.local_peer, tool_durability.play_tool_break
  // and box_panel.slot_promised.
  l.hook("spyglass.own_player", w.spyglass.own_player);
  list(l, w.explosives.hooks);
  list(l, w.pearl.hooks);
  list(l, w.anchors.hooks);
  list(l, w.hosting.hooks);
  list(l, w.creatures.hooks);
  list(l, w.console.hooks);
  list(l, w.boxes.hooks);
  list(l, w.boxes.panel);
  l.hook("identity.local_peer", w.identity.local_peer);
  auto* hotbar = w.is_inside_tree() ? dynamic_cast<items::Hotbar*>(w.tree().first_in_role("hotbar")) : nullptr;
  // Listed in either case, so a missing hotbar shows as one false entry; its four hooks are then
  // left out rather than listed as empty.
  l.interface("screen: hotbar", hotbar != nullptr);
  if (hotbar) list(l, hotbar->hooks);
  if (w.is_inside_tree()) {
    eng::SceneTree& t = w.tree();
    l.hook("tool_durability.play_tool_break", w.ctx().singleton<items::ToolDurability>().play_tool_break);
    if (auto* inv = t.first_in_role_as<items::InventoryMenu>("inventory")) list(l, "inventory", inv->box_panel);
    if (auto* craft = t.first_in_role_as<items::CraftingMenu>("crafting")) list(l, "crafting", craft->box_panel);
    if (auto* oven = t.first_in_role_as<items::OvenMenu>("oven")) list(l, "oven", oven->box_panel);
    // The box panel joins its role only when it first opens; it stands under the HUD from the start.
    eng::Node* screen = t.current_screen();
    // The conditional covers a tree with no current screen: the cast of a null pointer is null,
    // and the entry is then left out, not reported as empty. The path has to follow the node names
    // if the HUD is rearranged.
    if (auto* box = dynamic_cast<items::VorbliteBoxMenu*>(screen ? screen->find("HUD/VorbliteBoxMenu") : nullptr))
      l.hook("box_panel.slot_promised", box->slot_promised);
  }
  DeathScreen* death = death_screen_of(w);
  l.interface("screen: death screen", death != nullptr);
  if (death) list(l, death->ads);
  // Every player object under the world, the host's and the joiners' copies alike, and its statistics.
  for (eng::Node* n : w.children())
    if (auto* p = dynamic_cast<Player*>(n)) {
      // The names carry no peer, so they repeat: two players give 2 x (30 + 10) = 80 entries, each
      // name twice. A lookup that stops at the first match could miss an empty hook on the second
      // player.
      list(l, p->hooks);
      list(l, vitals_of(*p).hooks);
    }
  if (w.is_inside_tree()) list_roles(l, w.tree());
  return out;
}

}  // namespace game
