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
};

}  // namespace game
