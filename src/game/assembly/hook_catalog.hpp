// Every hook and every role-found interface of a running world, by name, with whether this machine's world
// has it filled: what the wiring test compares with the list of hooks left for later (unset_hooks.hpp).
#pragma once
#include <string>
#include <vector>

namespace game {

class World;

struct HookState {
  std::string name;  // "<facet>.<hook>", or "role <role>: <interface>"
  bool set = false;
};

// The world's facets, its player objects and their statistics, the world screen's hotbar and death screen,
// and the interfaces other subsystems look up by role.
std::vector<HookState> hook_states(World& w);

}  // namespace game
