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

inline constexpr std::array<UnsetHook, 0> UNSET_HOOKS{};

}  // namespace game
