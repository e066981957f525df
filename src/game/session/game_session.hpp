// The run-wide hand-over record: the lobby's choices and the identity of the world being played.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/clock.hpp"
#include "engine/scene/node.hpp"

namespace game {

class GameSession final : public eng::Node {
 public:
  GameSession() : eng::Node("GameSession") {}

  // Fields keep their last values across screens; only their writers change them, nothing resets them.
  std::string current_world_name;  // always a safe_name result; "" is the worlds folder itself
  std::string current_world_id;    // names this machine's player file; "" until known
  bool new_world = false;
  int64_t world_seed = 0;          // 0 … 2^31 − 1
  int64_t appearance_seed = 0;     // 0 … 2^31 − 1
  std::string character = "DOVVIN";
  bool music = true;

  // World names, like world ids, are 1 … 64 characters: a longer folder name may not be writable at all.
  static constexpr size_t MAX_WORLD_NAME_CHARS = 64;

  // Whatever the player typed, as a folder name of [A-Za-z0-9_-] only, never empty: ends trimmed of code points
  // up to 32, "World_<unix seconds>" when nothing is left, every run of other characters one underscore, and
  // cut to MAX_WORLD_NAME_CHARS. The lobby refuses a name that would be cut (world_name_fits).
  static std::string safe_name(std::string_view raw, double unix_seconds);
  static std::string safe_name(std::string_view raw, const eng::Clock& clock) {
    return safe_name(raw, clock.unix_seconds());
  }

  // Whether safe_name keeps the whole of the typed text's name, without cutting it.
  static bool world_name_fits(std::string_view raw);

  // A world id may name a file only when it is 1 … 64 characters of [0-9A-Za-z_-]: ids arrive from the host.
  static bool is_valid_world_id(std::string_view id);
  // Takes an id that arrived from outside; an invalid one is ignored (false) and the field keeps its value.
  bool accept_world_id(std::string_view id);
};

}  // namespace game
