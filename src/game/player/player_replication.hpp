// The one list of what the owner's copy of a player sends to the others: each field with its wire name and
// a getter and setter over records, so the replicator can carry it without knowing the Player.
#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/record.hpp"

namespace game {

class Player;

struct ReplicatedField {
  std::string_view name;
  std::function<eng::Record()> get;
  // Values of the wrong shape are ignored: the copy keeps what it had.
  std::function<void(const eng::Record&)> set;
};

// Position, animation, frame, facing, the sprite's offset and scale (the jump stretch). Rotation and opacity
// are not replicated: the death sequence drives them on every copy.
std::vector<ReplicatedField> replicated_fields(Player& p);

}  // namespace game
