// The one list of hooks and interfaces the shipped game leaves empty, each with what will fill it. The wiring
// test fails when the world screen has an empty hook that is not listed here, and when a listed one is filled:
// whoever fills a hook removes its line. The list is empty when the game is whole.
#pragma once
#include <array>
#include <string_view>

namespace game {

struct UnsetHook {
  std::string_view hook;   // as the hook catalogue (hook_catalog.hpp) names it
  std::string_view fills;  // what is still to be built
};

inline constexpr std::array UNSET_HOOKS{
    // Placing, pickups, the per-frame loop and effects.
    UnsetHook{"breaking.block_particles", "block particles"},
    UnsetHook{"breaking.spawn_pickup", "pickups"},
    UnsetHook{"hotbar.request_drop", "pickups: dropping an item"},
    UnsetHook{"hosting.world_ready_answer", "pickups (and bugs) sent to a joiner"},
    UnsetHook{"edits.after_set_cell", "placing: the pending placement's payment"},
    UnsetHook{"mining.dust", "mining dust"},
    // Boxes, pins, the prize wheel and ads.
    UnsetHook{"breaking.break_box", "storage boxes"},
    UnsetHook{"inventory.box_panel.shown", "the storage-box panel"},
    UnsetHook{"inventory.box_panel.commit_and_close", "the storage-box panel"},
    UnsetHook{"crafting.box_panel.shown", "the storage-box panel"},
    UnsetHook{"crafting.box_panel.commit_and_close", "the storage-box panel"},
    UnsetHook{"oven.box_panel.shown", "the storage-box panel"},
    UnsetHook{"oven.box_panel.commit_and_close", "the storage-box panel"},
    UnsetHook{"role wheel_menu: PanelToggle", "the prize wheel"},
    UnsetHook{"death_screen.ads.is_reward_ready", "rewarded ads"},
    UnsetHook{"death_screen.ads.show_reward_ad", "rewarded ads"},
    UnsetHook{"death_screen.ads.ensure_reward_loaded", "rewarded ads"},
    // Cakes, sand, melee, the spyglass, explosions (the host's order to wear a lighter), the pearl, anchors.
    UnsetHook{"terrain.ensure_cakes_for_chunk", "cakes"},
    UnsetHook{"edits.after_erase_cell", "falling sand"},
    UnsetHook{"hotbar.toggle_spyglass", "the spyglass"},
    // Bugs and fish.
    UnsetHook{"terrain.ensure_bugs_for_chunk", "bugs"},
    UnsetHook{"terrain.ensure_surface_bugs_for_chunk", "bugs"},
    UnsetHook{"terrain.server_despawn_bugs_in_chunk", "bugs"},
    UnsetHook{"terrain.server_try_seed_fish_for_chunk", "fish"},
    UnsetHook{"terrain.free_fish_objects_in_chunk", "fish"},
    UnsetHook{"hosting.join_resets", "bugs and fish"},
    UnsetHook{"hosting.clear_bug_viewers_for_peer", "bugs"},
    UnsetHook{"hosting.chunk_loaded", "bugs and fish: the chunks each joiner holds"},
    UnsetHook{"hosting.chunk_unloaded", "bugs and fish: the chunks each joiner holds"},
    UnsetHook{"hosting.chunk_bugs", "bugs"},
    UnsetHook{"hosting.chunk_fishes", "fish"},
    // The stalking enemy.
    UnsetHook{"terrain.server_try_spawn_evil_dovvin_if_ready", "the stalking enemy"},
    UnsetHook{"terrain.instance_evil_dovvin", "the stalking enemy"},
    UnsetHook{"hosting.ensure_evil_mgr_timer", "the stalking enemy"},
    UnsetHook{"hosting.reconcile_evil_dovvin", "the stalking enemy"},
};

}  // namespace game
