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
    // Boxes, pins, the prize wheel and ads.
    UnsetHook{"breaking.break_box", "storage boxes"},
    UnsetHook{"placing.place_vorblite_box", "storage boxes: a placed box's container record"},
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
    UnsetHook{"loop.tick_dynamite", "dynamite"},
    UnsetHook{"loop.attack_step", "click attacks"},
    // Bugs and fish.
    UnsetHook{"loop.update_bug_indices_and_positions", "bugs"},
    UnsetHook{"loop.vacuum_dead_chunks_and_bugs", "bugs and fish: the vacuum of unneeded chunks"},
    UnsetHook{"loop.tick_bug_safety", "bugs"},
    UnsetHook{"loop.night_start", "bugs: surface bugs when night begins"},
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
