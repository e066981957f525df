// The game's default input map: the actions the player, the panels and the console read, with their keys.
#pragma once

namespace eng {
class Input;
}

namespace game {

// Adds every action with its default keys; actions that already exist keep their bindings and gain these.
void install_default_input_map(eng::Input& input);

}  // namespace game
