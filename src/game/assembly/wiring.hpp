// The world's assembly: the one place that connects the facets' hooks to each other, on the host and on a
// joiner. A hook nothing fills yet stays empty and is named in unset_hooks.hpp.
//
// A new hook: declare it in its facet's hooks struct, name it in hook_catalog.cpp (the build stops until it is
// named), fill it here, and take its line out of unset_hooks.hpp if it was listed. A new facet: a member of
// World built after what it is handed, its remote calls bound in World::bind_rpcs through an eng::RpcPart,
// its hooks listed in hook_catalog.cpp and filled here. The terrain's own passes (surface overlays, plants)
// are its constructor's defaults: they join nothing but the terrain to itself.
#pragma once

namespace eng {
class Button;
class Context;
}

namespace game {

class Player;
class World;

namespace items {
class Hotbar;
class InventoryMenu;
class VorbliteBoxMenu;
class CraftingMenu;
class OvenMenu;
class WheelMenu;
}

// At construction, on every world object (bare ones in tests and tools included).
void wire_world(World& w);
// When a running world starts (the world screen's), before its start-up steps.
void wire_running_world(World& w);
// Every new player object made under the world, before it starts: the four below, in this order.
void wire_player(World& w, Player& p);
// The hooks each of the player's own subsystems fills. Each wraps what measure_water held before, so the
// statistics' oxygen rules read the water measurement in either order.
void wire_water(Player& p);
void wire_vitals(Player& p);
void wire_eating(Player& p);
void wire_player_sounds(Player& p);
// The world screen's pieces that call into the world.
void wire_world_screen(World& w, items::Hotbar& hotbar, items::InventoryMenu& inventory);
// The storage-box panel: the world's box table, its answers, and the panels that close it.
void wire_box_panel(World& w, items::VorbliteBoxMenu& panel, items::InventoryMenu& inventory,
                    items::CraftingMenu& crafting, items::OvenMenu& oven);
// The prize button: shown on phones, where it opens the prize wheel; hidden on desktop systems.
void wire_prize_button(eng::Context& ctx, items::WheelMenu& wheel, eng::Button& button);
// The death screen's rewarded-ad respawn, on phones: the ad manager's calls and signals.
void wire_death_screen_ads(World& w, eng::Context& ctx);

}  // namespace game
