// The player's own sounds: the surface under the feet and its sound banks, the footstep and swimming
// cadences, jump, hurt, eating, life-saving, landing and falling sounds, and their relay to the other machines.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_player.hpp"
#include "engine/core/types.hpp"
#include "engine/net/rpc_table.hpp"
#include "engine/scene/node.hpp"
#include "game/world_model/tiles.hpp"

namespace eng {
class Context;
class ProceduralCatalog;
}
namespace world_model {
class WorldAssets;
}

namespace game {

class Player;
class PlayerWorld;

using SurfaceKind = world_model::TileMaterial;

inline constexpr double FEET_SAMPLE_OFFSET = 22.0;
inline constexpr double MIN_STEP_SPEED = 45.0;
inline constexpr double WALK_STEP_INTERVAL = 0.38;
inline constexpr double RUN_STEP_INTERVAL = 0.27;
inline constexpr double STEP_FIRST_FRACTION = 0.35;  // a cadence starts this far into its first interval
inline constexpr double RUN_STEP_PITCH = 1.4;
inline constexpr double SWIM_MIN_SPEED = 200.0;
inline constexpr double SWIM_STROKE_INTERVAL = 0.75;
inline constexpr double SWIM_UNDER_FRACTION = 0.5;
inline constexpr double HURT_WATER_FRACTION = 0.25;
inline constexpr int SURFACE_MAX_DOWN = 4;
inline constexpr int FALL_SMALL_BLOCKS = 5, FALL_BIG_BLOCKS = 8;
inline constexpr double STEP_RELAY_DB = -6.0, JUMP_RELAY_DB = -3.0, HIT_RELAY_DB = 0.0;
inline constexpr double EAT_RELAY_DB = -4.0, ZOU_RELAY_DB = 4.0;
// The landing step: from -10 dB for a hop up to 0 dB, 1.8 dB louder per block fallen, and lower from 6 blocks.
inline constexpr double LANDING_STEP_MIN_DB = -10.0, LANDING_STEP_MAX_DB = 0.0, LANDING_STEP_DB_PER_BLOCK = 1.8;
inline constexpr int LANDING_STEP_LOW_BLOCKS = 6;
inline constexpr double LANDING_STEP_LOW_PITCH = 0.9;

inline constexpr const char* PATH_FALL_DAMAGE_SMALL_OGG = "sounds/Fall_damage_small.ogg.mp3";
inline constexpr const char* PATH_FALL_DAMAGE_BIG_OGG = "sounds/Fall_damage_big.ogg.mp3";

// The packaged sound banks (one path drawn at random with equal weight).
struct SoundBanks {
  const std::vector<std::string>* hits;
  const std::vector<std::string>* jumps;
};
SoundBanks surface_banks(SurfaceKind kind);
const std::vector<std::string>& hurt_bank();        // PATH_DAMAGE_1 … 3
const std::vector<std::string>& water_hurt_bank();  // PATH_WATER_DAMAGE_1 … 4
const std::vector<std::string>& swim_bank();        // PATH_SWIMMING
// The footstep class of an atlas cell; none for cave wall, vorblite ore and anything outside the tables.
std::optional<SurfaceKind> surface_kind_of_tile(world_model::AtlasCoords ac);

// The template's sound players, children of the player under these names.
inline constexpr std::array<const char*, 12> PLAYER_SOUND_PLAYERS = {
    "footsteps", "falling", "hit", "hitfall", "swim", "water", "burst", "save", "eat", "pop", "mining", "break"};
// Plus "underwater", a plain looping player (an ambience has no position).
// The template's streams for the players that start with one.
inline constexpr const char* EAT_SOUND_PATH = "sounds/Eat.ogg";
inline constexpr const char* TOOL_BREAK_SOUND_PATH = "sounds/Tool_break.ogg";
inline constexpr const char* SAVE_SOUND_PATH = "sounds/Zou_save.ogg";
inline constexpr const char* FALLING_SOUND_PATH = "sounds/Falling_wind.ogg";
inline constexpr const char* BURST_SOUND_PATH = "sounds/Bubble_burst.ogg";
inline constexpr const char* UNDERWATER_SOUND_PATH = "sounds/water/Underwater_ambience.ogg";

// The cadence state of one player object.
class PlayerSounds final : public eng::Node {
 public:
  PlayerSounds() : eng::Node("Sounds") {}
  double _step_timer = 0;
  bool _prev_on_floor = false;
  bool _was_moving = false;
  double _swim_timer = 0;
  bool _swim_active = false;
  SurfaceKind _last_surface_kind = SurfaceKind::Grass;
};

// Adds the sound players and the cadence state; the world's assembly fills the sound hooks.
void add_player_sound_nodes(Player& p);
// The start's sample: the template streams handed out, the surface under the feet read.
void sample_surface_at_start(Player& p);
// Every sound path this subsystem plays, made by the synthesiser.
void register_player_sound_assets(eng::ProceduralCatalog& catalog);

PlayerSounds& sounds_of(Player& p);
eng::AudioPlayer2D* sound_player(Player& p, std::string_view name);

// Surface.
std::optional<world_model::Cell> _surface_cell_below_feet(Player& p, int max_down = SURFACE_MAX_DOWN);
bool _is_cell_collidable(Player& p, world_model::Cell c);
std::optional<SurfaceKind> _surface_kind_at_feet(Player& p);
SoundBanks _surface_banks(Player& p);  // updates _last_surface_kind
// At the start: the surface under the feet, when one is found.
void sample_start_surface(Player& p);

// Playing.
std::shared_ptr<eng::AudioStream> _pick_random_stream(Player& p, const std::vector<std::string>& paths,
                                                      std::string* chosen = nullptr);
void _play_step_hit(Player& p, bool running);
void _play_jump_one_shot(Player& p, bool running);
void _play_swim_one_shot(Player& p, double speed);
void hitsound(Player& p);
void _play_fall_land_sound(Player& p, int blocks, bool water_protected);
// A path drawn from the list, loaded straight from the asset service (not the player's cache); none when empty.
std::shared_ptr<eng::AudioStream> _pick_random(Player& p, const std::vector<std::string>& paths,
                                               std::string* chosen = nullptr);
double landing_step_volume_db(int blocks);
// Every landing: a step of the surface under the feet on `footsteps`, whose volume it sets for the steps and
// jumps that follow; it does not play over a hurt sound.
void _play_landing_step(Player& p, int blocks);
// The world's mining sounds on this machine's own player's "mining" player: one of the material's mining list,
// loaded through the world's asset cache, at pitch 1; and its stop when mining stops.
void play_mining_sound(Player& local, world_model::WorldAssets& assets, world_model::TileMaterial m);
void stop_mining_sound(Player& local);
void _update_step_cadence(Player& p, double delta, bool running);
void _update_swim_cadence(Player& p, double delta);
// Leaving the water: the stroke that plays stops and the cadence waits for the next swim.
void _stop_swim_strokes(Player& p);
void _set_falling_audio(Player& p, bool active);
void _stop_looping_sfx(Player& p);
// Eating's and the life-saving item's sounds: played here and relayed (the item's only with a path).
void play_eat_sound(Player& p);
void play_save_sound(Player& p);
// The oxygen count's bubble burst: on this machine only.
void play_burst_sound(Player& p);
// The tool-break sound on this machine's own player, at a pitch of 0.95 ... 1.05; only the tool's owner hears it.
void _play_tool_break_local(eng::Context& ctx);
// The pickup sound the host relays for `taker`: its `pop` player's path, else the packaged fallback.
std::string pickup_sound_path(Player* taker);

// Relay, owner side.
void _broadcast_step_sfx(Player& p, SurfaceKind kind, eng::Vec2 pos);
void _broadcast_jump_sfx(Player& p, SurfaceKind kind, eng::Vec2 pos);
void _broadcast_hit_sfx(Player& p, const std::string& path, eng::Vec2 pos);

// The death's stop of a player's looping sounds on every machine.
void stop_player_loopers_everywhere(Player& p);
void cli_stop_player_loopers(PlayerWorld& w, int64_t pid);
void srv_relay_stop_player_loopers(PlayerWorld& w, int64_t pid);
void bind_player_sound_world_rpcs(eng::RpcPart<PlayerWorld>& t);

}  // namespace game
