// The panels' sound players and their synthesised stand-ins.
#include "game/items/panel_sounds.hpp"

#include <memory>
#include <string>

#include "engine/assets/assets.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/core/context.hpp"
#include "game/world_model/sound_recipes.hpp"

namespace game::items {

// Registers a generator for each synthesised sound, and creates, plays and stops the audio players
// that panels own as named children. The child's name is the only record that a player exists, so
// creation, replay and stopping must all use the same name.
void register_panel_sounds(eng::ProceduralCatalog& catalog) {
  auto add = [&catalog](const char* path, std::string_view recipe) {
    catalog.add_sound(path, [name = std::string(recipe)](std::string_view) {
      return make_sound(name).value_or(eng::AudioStream{});
    });
  };
  add(BOX_OPEN_SOUND_PATH, "box_open");
  add(BOX_CLOSE_SOUND_PATH, "box_close");
  add(WHEEL_SPIN_SOUND_PATH, "wheel_spin");
  add(CONFETTI_SOUND_PATH, "confetti");
}

eng::AudioPlayer* panel_sound_player(eng::Node& panel, std::string_view name, std::string_view path) {
  // A player found by name is returned as it is, so the path matters only on the first call for
  // that name.
  if (auto* made = dynamic_cast<eng::AudioPlayer*>(panel.find(name))) return made;
  if (!panel.is_inside_tree()) return nullptr;
  auto player = std::make_unique<eng::AudioPlayer>(std::string(name));
  player->stream = panel.ctx().assets().sound(path);
  player->stream_path = std::string(path);
  player->bus = eng::SFX_BUS;
  return panel.add(std::move(player));
}

void play_panel_sound(eng::Node& panel, std::string_view name, std::string_view path) {
  // A player without a stream stays silent.
  if (eng::AudioPlayer* p = panel_sound_player(panel, name, path); p && p->stream) p->play();
}

void stop_panel_sound(eng::Node& panel, std::string_view name) {
  if (auto* p = dynamic_cast<eng::AudioPlayer*>(panel.find(name))) p->stop();
}

}  // namespace game::items
