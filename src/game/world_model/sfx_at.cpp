/*
 * Builds a fully configured player, hands its ownership to the world entity and starts it,
 * returning a non-owning pointer that must not be kept past the sound's end.
 */
#include "game/world_model/sfx_at.hpp"

#include <string>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_server.hpp"
#include "engine/render/entity2d.hpp"

namespace world_model {

eng::AudioPlayer2D* _play_sfx_at(eng::Entity2D& world, std::shared_ptr<eng::AudioStream> sound,
                                 std::string_view path, eng::Vec2 pos, double vol_db) {
  if (!sound) return nullptr;
  auto player = std::make_unique<eng::AudioPlayer2D>(SFX_AT_NAME);
  player->position = pos;
  player->stream = std::move(sound);
  player->stream_path = std::string(path);
  player->volume_db = vol_db;
  player->bus = eng::SFX_BUS;
  eng::AudioPlayer2D* made = world.add(std::move(player));
  // Connected before play() so that the finish signal cannot come before its handler.
  made->finished.connect([made] { made->free_later(); }, made->lifetime());
  made->play();
  return made;
}

}  // namespace world_model
