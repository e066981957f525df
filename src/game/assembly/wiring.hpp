// The world's assembly: the one place that connects the facets' hooks to each other, on the host and on a
// joiner. A hook no Part fills yet stays empty and is named in unset_hooks.hpp.
#pragma once

namespace game {

class Player;
class World;

namespace items {
class Hotbar;
}

// At construction, on every world object (bare ones in tests and tools included).
void wire_world(World& w);
// When a running world starts (the world screen's), before its start-up steps.
void wire_running_world(World& w);
// Every new player object made under the world, before it starts.
void wire_player(World& w, Player& p);
// The world screen's pieces that call into the world.
void wire_world_screen(World& w, items::Hotbar& hotbar);

}  // namespace game
