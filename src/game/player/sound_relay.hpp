// The world object's relay of player sounds: the host hands each one to every machine, which plays a
// one-shot copy at the position sent, unless the sound belongs to its own player.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/types.hpp"
#include "engine/net/net_types.hpp"
#include "engine/net/rpc_table.hpp"

namespace game {

class PlayerWorld;

// The kinds of relayed player sounds; receivers treat them alike except the pickup, played at a random pitch.
inline constexpr int64_t SFX_KIND_STEP = 1;
inline constexpr int64_t SFX_KIND_JUMP = 2;
inline constexpr int64_t SFX_KIND_HIT = 3;
inline constexpr int64_t SFX_KIND_EAT = 4;
inline constexpr int64_t SFX_KIND_ZOU = 5;
inline constexpr int64_t SFX_KIND_PICKUP = 6;

inline constexpr double RELAY_MAX_DISTANCE = 900.0;
inline constexpr double RELAY_ATTENUATION = 1.0;
inline constexpr double PICKUP_PITCH_MIN = 0.8, PICKUP_PITCH_MAX = 2.8;
inline constexpr const char* PICKUP_FALLBACK_SOUND = "sounds/Pop.ogg.mp3";

// Name of the one-shot players the receivers make under the world.
inline constexpr const char* RELAYED_SFX_NAME = "RelayedSfx";

// On each machine: nothing for its own player's sounds; otherwise the packaged sound at `stream_path` plays
// once at `pos`. A path outside the packaged assets, or one that names no sound, plays nothing.
void cli_play_player_sfx(PlayerWorld& w, int64_t pid, int64_t kind, const std::string& stream_path, eng::Vec2 pos,
                         double vol_db = 0.0);
// Host only: `cli_play_player_sfx` with these values to every machine, the host included.
void _server_broadcast_player_sfx(PlayerWorld& w, int64_t pid, int64_t kind, const std::string& stream_path,
                                  eng::Vec2 pos, double vol_db);
// Host only: relays a peer's sound as that peer's (the sender's id, whatever the peer claims).
void srv_request_player_sfx(PlayerWorld& w, int64_t kind, const std::string& stream_path, eng::Vec2 pos,
                            double vol_db = 0.0);
// What an owner calls: the host broadcasts directly with its own id, a client asks the host.
void send_player_sfx(PlayerWorld& w, int64_t kind, const std::string& stream_path, eng::Vec2 pos, double vol_db);

void bind_sound_relay_rpcs(eng::RpcPart<PlayerWorld>& t);

}  // namespace game
