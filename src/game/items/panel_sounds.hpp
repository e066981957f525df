// The item panels' own sounds: the storage box opening and closing, the prize wheel turning and a win's
// confetti. Each plays through a plain player of the panel's, on the sound-effects bus, made on first use.
#pragma once
#include <string_view>

namespace eng {
class AudioPlayer;
class Node;
class ProceduralCatalog;
}  // namespace eng

namespace game::items {

inline constexpr const char* BOX_OPEN_SOUND_PATH = "sounds/vorblite_box_open.ogg";
inline constexpr const char* BOX_CLOSE_SOUND_PATH = "sounds/vorblite_box_close.ogg";
inline constexpr const char* WHEEL_SPIN_SOUND_PATH = "sounds/wheel_spinning.ogg";
inline constexpr const char* CONFETTI_SOUND_PATH = "sounds/confetti.ogg";

inline constexpr const char* BOX_OPEN_SOUND_PLAYER = "BoxOpenSound";
inline constexpr const char* BOX_CLOSE_SOUND_PLAYER = "BoxCloseSound";
inline constexpr const char* SPINNING_SOUND_PLAYER = "SpinningSound";
inline constexpr const char* CONFETTI_SOUND_PLAYER = "ConfettiSound";

// The synthesised stand-ins for the four paths, used where no packaged file exists.
void register_panel_sounds(eng::ProceduralCatalog& catalog);

// The panel's player `name` for the sound at `path`, made on first use; null outside a tree.
eng::AudioPlayer* panel_sound_player(eng::Node& panel, std::string_view name, std::string_view path);
// Plays it from the start.
void play_panel_sound(eng::Node& panel, std::string_view name, std::string_view path);
// Stops it when it was ever made.
void stop_panel_sound(eng::Node& panel, std::string_view name);

}  // namespace game::items
