// The relay of player sounds on the world object and the one-shot players it makes on each receiver.
#include "game/player/sound_relay.hpp"

#include <cmath>
#include <memory>

#include "engine/assets/assets.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "game/player/player_world.hpp"
#include "game/player/relay_limits.hpp"
#include "game/session/world_reach.hpp"

namespace game {

namespace {

// True when neither coordinate is NaN or infinite. Positions reach the receiver from another
// machine, so this runs before one is given to an audio player.
bool finite(eng::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

void cli_play_player_sfx(PlayerWorld& w, int64_t pid, int64_t kind, const std::string& stream_path, eng::Vec2 pos,
                         double vol_db) {
  eng::Context& ctx = w.world_node().ctx();
  if (pid == int64_t(ctx.net().unique_id())) return;  // the owner has played its own copy already
  // The volume gets the same test as the position, because both come from the message and would go
  // straight into the mix.
  if (!finite(pos) || !std::isfinite(vol_db)) return;
  // A path from another machine may only name a packaged sound: anything else is silently dropped.
  const std::optional<std::string> path = eng::Assets::normalize(stream_path);
  if (!path || ctx.assets().kind_of(*path) != eng::AssetKind::Sound) return;
  std::shared_ptr<eng::AudioStream> stream = ctx.assets().sound(*path);
  if (!stream) return;

  auto player = std::make_unique<eng::AudioPlayer2D>(RELAYED_SFX_NAME);
  player->position = pos;
  player->stream = std::move(stream);
  player->stream_path = *path;
  player->volume_db = vol_db;
  player->attenuation = RELAY_ATTENUATION;
  player->max_distance = RELAY_MAX_DISTANCE;
  // The pitch is drawn here, on the receiver, and is not sent, so one pickup can sound different
  // on two machines.
  player->pitch = kind == SFX_KIND_PICKUP ? ctx.rng().randf_range(PICKUP_PITCH_MIN, PICKUP_PITCH_MAX) : 1.0;
  // The world node takes ownership of the player, and `made` is a plain pointer that stays usable
  // for the calls below.
  eng::AudioPlayer2D* made = w.world_node().add(std::move(player));
  // The player removes itself when the sound ends. Removal is deferred because the signal comes
  // from the very object being freed, and the connection is bound to that object's lifetime.
  made->finished.connect([made] { made->free_later(); }, made->lifetime());
  made->play();
}

void _server_broadcast_player_sfx(PlayerWorld& w, int64_t pid, int64_t kind, const std::string& stream_path,
                                  eng::Vec2 pos, double vol_db) {
  eng::Net& net = w.world_node().ctx().net();
  if (!net.is_server()) return;
  net.rpc(w.world_node(), "cli_play_player_sfx", pid, kind, stream_path, pos, vol_db);
}

void srv_request_player_sfx(PlayerWorld& w, int64_t kind, const std::string& stream_path, eng::Vec2 pos,
                            double vol_db) {
  eng::Net& net = w.world_node().ctx().net();
  if (!net.is_server() || !game::position_in_reach(pos)) return;
  const eng::PeerId sender = net.rpc_sender();
  // A sender of 0 stands for no remote peer, so the host's own id is used. Receivers compare this
  // id with theirs to skip the owner's copy.
  _server_broadcast_player_sfx(w, sender == 0 ? net.unique_id() : sender, kind, stream_path, pos, vol_db);
}

// Nothing is heard on the calling machine through this path: the broadcast carries the caller's id
// and is dropped there, so the owner must play its own copy.
void send_player_sfx(PlayerWorld& w, int64_t kind, const std::string& stream_path, eng::Vec2 pos, double vol_db) {
  eng::Net& net = w.world_node().ctx().net();
  if (net.is_server())
    _server_broadcast_player_sfx(w, net.unique_id(), kind, stream_path, pos, vol_db);
  else
    net.call_host(w.world_node(), "srv_request_player_sfx", kind, stream_path, pos, vol_db);
}

void bind_sound_relay_rpcs(eng::RpcPart<PlayerWorld>& t) {
  using eng::RpcMode, eng::Transfer, eng::Vec2;
  // The names and the argument order must match the `rpc` and `call_host` calls above. The
  // broadcast is unreliable, so a lost packet costs one sound; the request is reliable but limited
  // per second.
  t.bind_call<int64_t, int64_t, std::string, Vec2, double>(
      "cli_play_player_sfx", {RpcMode::AnyPeer, true, Transfer::Unreliable},
      [](PlayerWorld& w, int64_t pid, int64_t kind, const std::string& path, Vec2 pos, double vol) {
        cli_play_player_sfx(w, pid, kind, path, pos, vol);
      },
      0.0);
  t.bind_call<int64_t, std::string, Vec2, double>(
      "srv_request_player_sfx", {RpcMode::AnyPeer, false, Transfer::Reliable, RELAYED_SFX_PER_SEC},
      [](PlayerWorld& w, int64_t kind, const std::string& path, Vec2 pos, double vol) {
        srv_request_player_sfx(w, kind, path, pos, vol);
      },
      0.0);
}

}  // namespace game
