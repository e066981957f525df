// The player's sounds: surface look-up, banks, cadences, one-shots, the relay's owner side and the
// stop-loopers relay of a death.
#include "game/player/player_sounds.hpp"

#include <algorithm>
#include <cmath>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/player/player.hpp"
#include "game/player/player_water.hpp"
#include "game/player/relay_limits.hpp"
#include "game/player/sound_relay.hpp"
#include "game/player/vitals.hpp"
#include "game/player/vitals_world.hpp"
#include "game/player/player_world.hpp"
#include "game/world_model/mining_tables.hpp"
#include "game/world_model/sound_recipes.hpp"
#include "game/world_model/world_assets.hpp"

namespace game {

namespace {

using world_model::AtlasCoords;

// Both ends of the range count and the numbers are not padded: 5 to 18 yields fourteen paths, from
// stem5 to stem18. If last is below first, the list comes back empty.
std::vector<std::string> numbered(std::string_view stem, int first, int last, std::string_view ext) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) out.push_back(std::string(stem) + std::to_string(i) + std::string(ext));
  return out;
}

struct BankDef {
  SurfaceKind kind;
  std::vector<std::string> hits, jumps;
};

// Constant path tables, built on first use.
const std::array<BankDef, 6>& bank_defs() {
  // The table lives as long as the program and is never altered, because surface_banks hands out
  // bare pointers into its vectors. Its first row, Grass, doubles as the fallback for a kind
  // without a row.
  static const std::array<BankDef, 6> defs{{
      {SurfaceKind::Grass, numbered("sounds/grass/Grass_hit", 1, 6, ".ogg"),
       numbered("sounds/grass/Grass_jump", 1, 4, ".wav")},
      {SurfaceKind::Stone, numbered("sounds/stone/Stone_hit", 1, 6, ".ogg"),
       numbered("sounds/stone/Stone_jump", 1, 4, ".wav")},
      {SurfaceKind::Wood, numbered("sounds/wood/Wood_hit", 1, 6, ".ogg"),
       numbered("sounds/wood/Wood_jump", 1, 4, ".wav")},
      {SurfaceKind::Snow, numbered("sounds/snow/Snow_dig", 1, 4, ".ogg"),
       numbered("sounds/snow/Snow_jump", 1, 4, ".wav.mp3")},
      {SurfaceKind::Sand, numbered("sounds/sand/Sand_hit", 1, 5, ".ogg.mp3"),
       numbered("sounds/sand/Sand_jump", 1, 4, ".wav.mp3")},
      {SurfaceKind::Gravel, numbered("sounds/gravel/Gravel_hit", 1, 4, ".ogg"),
       numbered("sounds/gravel/Gravel_jump", 1, 4, ".wav.mp3")},
  }};
  return defs;
}

// The synthesised stand-in of each family of packaged sounds.
std::string_view dig_sound_for(SurfaceKind k) {
  // Indexed by the numeric value of the kind, so the names have to stand in the enumerator order
  // of SurfaceKind. A kind with a value above 5 would read past the array and needs its own entry
  // first.
  static constexpr std::array<std::string_view, 6> NAMES = {"dig_grass", "dig_stone", "dig_wood",
                                                            "dig_snow",  "dig_sand",  "dig_gravel"};
  return NAMES[size_t(k)];
}

PlayerWorld* world_of(Player& p) { return p.world(); }

// The ambience players are plain ones; the rest follow the player.
void stop_if_playing(Player& p, std::string_view name) {
  // A missing node gives null, on which both casts fail quietly, so callers may pass names without
  // checking them. Both player types are tried because "underwater" is a plain player and the
  // others in PLAYER_SOUND_PLAYERS are 2D ones.
  eng::Node* n = p.find(name);
  if (auto* ap = dynamic_cast<eng::AudioPlayer2D*>(n); ap && ap->is_playing()) ap->stop();
  if (auto* ap = dynamic_cast<eng::AudioPlayer*>(n); ap && ap->is_playing()) ap->stop();
}

// No world object: nothing is sent.
void relay(Player& p, int64_t kind, const std::string& path, eng::Vec2 pos, double vol_db) {
  // An empty path is how a player whose stream did not load shows up here, and it must not go out
  // to the other machines. The tree test has to come before p.tree() is used below.
  if (path.empty() || !p.is_inside_tree()) return;
  if (auto* w = dynamic_cast<PlayerWorld*>(p.tree().first_in_role("world"))) send_player_sfx(*w, kind, path, pos, vol_db);
}

// The bank must not be empty, since the last index is size - 1; every caller tests that first. A
// bank of six draws an index from 0 to 5. The result refers into the bank itself, so it lives as
// long as the bank does.
const std::string& draw(Player& p, const std::vector<std::string>& bank) {
  return bank[size_t(p.ctx().rng().randi_range(0, int64_t(bank.size()) - 1))];
}

// The owner's own sound players follow the player; the relay's copies are made by the receivers.
void add_sound_players(Player& p) {
  for (const char* name : PLAYER_SOUND_PLAYERS) {
    // Skipping names that already exist makes a second call harmless: no player is doubled, and
    // one that already has a stream keeps it.
    if (p.find(name)) continue;
    auto ap = std::make_unique<eng::AudioPlayer2D>(name);
    ap->bus = eng::SFX_BUS;
    p.add(std::move(ap));
  }
  // The underwater ambience surrounds the listener instead of sounding from one point.
  if (!p.find("underwater")) {
    auto amb = std::make_unique<eng::AudioPlayer>("underwater");
    amb->bus = eng::SFX_BUS;
    amb->loop = true;
    p.add(std::move(amb));
  }
}

// Installing runs before the player is in the tree, so the streams come from its asset cache at the start.
void give_template_streams(Player& p) {
  auto give = [&p](const char* name, const char* path) {
    // A stream that is already set wins over the template's. The path is filled only together with
    // a stream, so an empty stream_path means nothing was loaded; relay and pickup_sound_path both
    // depend on that.
    eng::AudioPlayer2D* ap = sound_player(p, name);
    if (!ap || ap->stream) return;
    ap->stream = p._audio(path);
    ap->stream_path = ap->stream ? path : "";
  };
  give("falling", FALLING_SOUND_PATH);
  give("eat", EAT_SOUND_PATH);
  give("save", SAVE_SOUND_PATH);
  give("pop", PICKUP_FALLBACK_SOUND);
  give("burst", BURST_SOUND_PATH);
  give("break", TOOL_BREAK_SOUND_PATH);
  if (eng::AudioPlayer2D* f = sound_player(p, "falling")) f->loop = true;  // started once, stopped explicitly
  if (auto* amb = dynamic_cast<eng::AudioPlayer*>(p.find("underwater")); amb && !amb->stream) {
    amb->stream = p._audio(UNDERWATER_SOUND_PATH);
    amb->stream_path = amb->stream ? UNDERWATER_SOUND_PATH : "";
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Tables

SoundBanks surface_banks(SurfaceKind kind) {
  // Neither pointer is ever null: a kind without a row gets the grass banks. Callers therefore
  // dereference the result without a test.
  for (const BankDef& d : bank_defs())
    if (d.kind == kind) return {&d.hits, &d.jumps};
  return {&bank_defs()[0].hits, &bank_defs()[0].jumps};
}

const std::vector<std::string>& hurt_bank() {
  static const std::vector<std::string> bank{"sounds/Player_hurt1.ogg.mp3", "sounds/Player_hurt2.ogg.mp3",
                                             "sounds/Player_hurt3.ogg"};
  return bank;
}
const std::vector<std::string>& water_hurt_bank() {
  static const std::vector<std::string> bank = numbered("sounds/Player_hurt_drowning", 1, 4, ".ogg");
  return bank;
}
const std::vector<std::string>& swim_bank() {
  static const std::vector<std::string> bank = numbered("sounds/water/Swim", 5, 18, ".ogg.mp3");
  return bank;
}

// Gives no kind in three cases: the tiles excluded by name, a cell outside the tile table, and a
// table entry without a name. _surface_banks then stays on the kind it found last, so crossing
// such a tile does not change the footsteps.
std::optional<SurfaceKind> surface_kind_of_tile(AtlasCoords ac) {
  // Cave wall and vorblite ore have a mining material but no footstep class; water is no floor.
  if (ac == world_model::T_CAVESTONE || ac == world_model::T_VORBLITESTONE || ac == world_model::T_WATER)
    return std::nullopt;
  const world_model::TileDef* d = world_model::tile_def(ac);
  if (!d || d->name.empty()) return std::nullopt;
  return d->material;
}

void register_player_sound_assets(eng::ProceduralCatalog& catalog) {
  auto add = [&catalog](const std::string& path, std::string_view synth_name) {
    // The lambda runs later than this call, so it holds its own copy of the name instead of the
    // string_view. It ignores the path it is asked for, and if make_sound yields no value the
    // result is an empty stream.
    catalog.add_sound(path, [name = std::string(synth_name)](std::string_view) {
      return make_sound(name).value_or(eng::AudioStream{});
    });
  };
  // Walking the same bank tables that playback draws from keeps the two in step: a path added to a
  // bank is registered without a further edit. Single sounds have no such table and need a line of
  // their own below.
  for (const BankDef& d : bank_defs()) {
    for (const std::string& path : d.hits) add(path, dig_sound_for(d.kind));
    for (const std::string& path : d.jumps) add(path, "jump");
  }
  for (const std::string& path : hurt_bank()) add(path, "hurt");
  for (const std::string& path : water_hurt_bank()) add(path, "hurt");
  for (const std::string& path : swim_bank()) add(path, "splash");
  add(PATH_FALL_DAMAGE_SMALL_OGG, "dig_gravel");
  add(PATH_FALL_DAMAGE_BIG_OGG, "dig_stone");
  add(PICKUP_FALLBACK_SOUND, "pop");
  add(EAT_SOUND_PATH, "eat");
  add(SAVE_SOUND_PATH, "save");
  add(FALLING_SOUND_PATH, "wind");
  add(BURST_SOUND_PATH, "pop");
  add(TOOL_BREAK_SOUND_PATH, "dig_wood");
  add(UNDERWATER_SOUND_PATH, "wind");
  for (const char* path : PATH_ENTER_WATER) add(path, "splash");
  for (const char* path : PATH_EXIT_WATER) add(path, "splash");
}

// ---------------------------------------------------------------------------------------------------------
// Installation

PlayerSounds& sounds_of(Player& p) {
  // Creates the state node on first use, so callers can take the reference at any time without a
  // null test. Later calls find the same node by its name, which must remain "Sounds" in the
  // constructor.
  if (auto* s = dynamic_cast<PlayerSounds*>(p.find("Sounds"))) return *s;
  return *p.add(std::make_unique<PlayerSounds>());
}

eng::AudioPlayer2D* sound_player(Player& p, std::string_view name) {
  return dynamic_cast<eng::AudioPlayer2D*>(p.find(name));
}

void add_player_sound_nodes(Player& p) {
  sounds_of(p);
  add_sound_players(p);
}

// Belongs after add_player_sound_nodes, because streams are given only to players that already
// exist; a name that is not found is passed over.
void sample_surface_at_start(Player& p) {
  give_template_streams(p);
  sample_start_surface(p);
}

// ---------------------------------------------------------------------------------------------------------
// Surface

bool _is_cell_collidable(Player& p, world_model::Cell c) {
  // Answers false at each missing link: no world, no ground layer, no tile set, or an empty cell,
  // which shows as a negative source. The alternative is passed along as well, as collision is
  // asked for source, atlas cell and alternative together.
  PlayerWorld* w = world_of(p);
  const eng::TileLayer* ground = w ? w->ground_layer() : nullptr;
  if (!ground || !ground->tile_set()) return false;
  const int source = ground->cell_source(c);
  if (source < 0) return false;
  return ground->tile_set()->collides(source, ground->cell_atlas(c), ground->cell_alt(c));
}

std::optional<world_model::Cell> _surface_cell_below_feet(Player& p, int max_down) {
  PlayerWorld* w = world_of(p);
  const eng::TileLayer* ground = w ? w->ground_layer() : nullptr;
  if (!ground) return std::nullopt;
  // The sample point lies 22 units below the player's origin and is made relative to the layer, so
  // a ground layer that is not at the origin still gives the right cell. A player at y 100 over a
  // layer at y 0 samples y 122.
  const eng::Vec2 feet = p.global_position() + eng::Vec2{0, FEET_SAMPLE_OFFSET} - ground->global_position();
  const world_model::Cell top = world_model::world_to_cell(feet);
  // The feet's own cell counts as step 0, so the default of 4 tests five cells. The search goes
  // downwards and the nearest solid cell wins.
  for (int i = 0; i <= max_down; ++i)
    if (const world_model::Cell c{top.x, top.y + i}; _is_cell_collidable(p, c)) return c;
  return std::nullopt;
}

std::optional<SurfaceKind> _surface_kind_at_feet(Player& p) {
  const std::optional<world_model::Cell> cell = _surface_cell_below_feet(p);
  if (!cell) return std::nullopt;
  // A found cell proves that the world and its ground layer exist, since the search returns
  // nothing without them; hence no null test here.
  return surface_kind_of_tile(world_of(p)->ground_layer()->cell_atlas(*cell));
}

// With no usable surface within reach, as high in the air or over an excluded tile, the last known
// kind is used again. The kind is stored before the banks are chosen, so code that runs afterwards
// can read _last_surface_kind as the surface just played.
SoundBanks _surface_banks(Player& p) {
  PlayerSounds& s = sounds_of(p);
  if (std::optional<SurfaceKind> k = _surface_kind_at_feet(p)) s._last_surface_kind = *k;
  return surface_banks(s._last_surface_kind);
}

void sample_start_surface(Player& p) {
  if (std::optional<SurfaceKind> k = _surface_kind_at_feet(p)) sounds_of(p)._last_surface_kind = *k;
}

// ---------------------------------------------------------------------------------------------------------
// Playing

std::shared_ptr<eng::AudioStream> _pick_random_stream(Player& p, const std::vector<std::string>& paths,
                                                      std::string* chosen) {
  // An empty list returns null and leaves chosen untouched. Otherwise chosen is written before
  // loading, so it can name a path whose stream came back null; test the stream, not the path.
  if (paths.empty()) return nullptr;
  const std::string& path = draw(p, paths);
  if (chosen) *chosen = path;
  return p._audio(path);
}

namespace {

// Returns true only if a sound was really started, and writes chosen only then; on failure the
// player keeps its former stream and pitch. The volume is not touched, which is why steps and
// jumps keep the level set by the last landing.
bool play_on(Player& p, std::string_view player, const std::vector<std::string>& bank, double pitch,
             std::string* chosen = nullptr) {
  eng::AudioPlayer2D* ap = sound_player(p, player);
  std::string path;
  std::shared_ptr<eng::AudioStream> stream = _pick_random_stream(p, bank, &path);
  if (!stream || !ap) return false;
  ap->stream = std::move(stream);
  ap->stream_path = path;
  ap->pitch = pitch;
  ap->play();
  if (chosen) *chosen = path;
  return true;
}

void play_footstep(Player& p, bool running) {
  // The local step must come first: it refreshes _last_surface_kind, which the next line relays.
  // In the other order the remote machines would hear the surface of the step before. The relay
  // goes out even if the local sound could not play.
  _play_step_hit(p, running);
  _broadcast_step_sfx(p, sounds_of(p)._last_surface_kind, p.position);
}

}  // namespace

void _play_step_hit(Player& p, bool running) {
  play_on(p, "footsteps", *_surface_banks(p).hits, running ? RUN_STEP_PITCH : 1.0);
}

void _play_jump_one_shot(Player& p, bool running) {
  // Unlike a footstep, a jump that could not be played here is not relayed either.
  if (!play_on(p, "footsteps", *_surface_banks(p).jumps, running ? RUN_STEP_PITCH : 1.0)) return;
  _broadcast_jump_sfx(p, sounds_of(p)._last_surface_kind, p.position);
}

void _play_swim_one_shot(Player& p, double speed) {
  // Faster swimming raises the pitch up to a cap: a speed of 90 gives 0.95 + 0.1 = 1.05, and from
  // 180 upwards it stays at 1.15.
  play_on(p, "swim", swim_bank(), std::clamp(0.95 + speed / 900.0, 0.95, 1.15));
}

void hitsound(Player& p) {
  // Uses the fraction stored by the last water measurement. From a quarter submerged, the limit
  // included, the drowning bank is drawn, which is a lower bar than the one for swim strokes.
  const auto& bank = p._submerged_frac >= HURT_WATER_FRACTION ? water_hurt_bank() : hurt_bank();
  eng::AudioPlayer2D* ap = sound_player(p, "hit");
  std::string path;
  std::shared_ptr<eng::AudioStream> stream = _pick_random_stream(p, bank, &path);
  if (!stream || !ap) return;
  ap->pitch = 1.0;
  ap->stop();
  ap->stream = std::move(stream);
  ap->stream_path = path;
  ap->play();
  // Sends the very path drawn above, so the others hear the same cry as the owner. Steps and jumps
  // differ here: their relayed copy is a fresh draw.
  _broadcast_hit_sfx(p, path, p.position);
}

void _play_fall_land_sound(Player& p, int blocks, bool water_protected) {
  // Falls of up to 4 blocks are silent, 5 to 7 play the small sound and 8 or more the big one.
  // Water protection silences a fall of any height.
  if (water_protected || blocks < FALL_SMALL_BLOCKS) return;
  eng::AudioPlayer2D* ap = sound_player(p, "hitfall");
  if (!ap) return;
  const char* path = blocks >= FALL_BIG_BLOCKS ? PATH_FALL_DAMAGE_BIG_OGG : PATH_FALL_DAMAGE_SMALL_OGG;
  ap->stop();
  ap->stream = p._audio(path);
  ap->stream_path = path;
  ap->play();
}

std::shared_ptr<eng::AudioStream> _pick_random(Player& p, const std::vector<std::string>& paths, std::string* chosen) {
  if (paths.empty()) return nullptr;
  const std::string& path = draw(p, paths);
  if (chosen) *chosen = path;
  return p.ctx().assets().sound(path);
}

// Linear in the blocks fallen, then clamped: 0 blocks give -10 dB, 3 give -10 + 5.4 = -4.6 dB, and
// 6 would give 0.8 dB but are held at 0.
double landing_step_volume_db(int blocks) {
  return std::clamp(LANDING_STEP_MIN_DB + LANDING_STEP_DB_PER_BLOCK * blocks, LANDING_STEP_MIN_DB,
                    LANDING_STEP_MAX_DB);
}

void _play_landing_step(Player& p, int blocks) {
  std::string path;
  std::shared_ptr<eng::AudioStream> stream = _pick_random(p, *_surface_banks(p).hits, &path);
  eng::AudioPlayer2D* ap = sound_player(p, "footsteps");
  if (!stream || !ap) return;
  ap->stream = std::move(stream);
  ap->stream_path = path;
  ap->volume_db = landing_step_volume_db(blocks);
  ap->pitch = blocks >= LANDING_STEP_LOW_BLOCKS ? LANDING_STEP_LOW_PITCH : 1.0;
  // Tested only after stream, volume and pitch are set, so a landing during a hurt sound is silent
  // yet still fixes the volume of the steps that follow. Moving this test up would leave them at
  // the level of an earlier landing.
  if (eng::AudioPlayer2D* hit = sound_player(p, "hit"); hit && hit->is_playing()) return;
  ap->play();
}

void play_mining_sound(Player& local, world_model::WorldAssets& assets, world_model::TileMaterial m) {
  eng::AudioPlayer2D* ap = sound_player(local, "mining");
  if (!ap) return;
  // The list is narrowed to paths that load before the draw, so a missing file cannot turn a pick
  // into silence while others would work. With no pick the player is left as it was.
  const std::vector<std::string_view> loaded = assets.audio_paths_that_load(world_model::_mine_bank_for_material(m));
  const std::optional<std::string_view> path = world_model::_pick_rand(loaded, local.ctx().rng());
  if (!path) return;
  ap->stream = assets._get_res(*path).sound;
  ap->stream_path = std::string(*path);
  ap->pitch = 1.0;
  ap->play();
}

void stop_mining_sound(Player& local) {
  if (eng::AudioPlayer2D* ap = sound_player(local, "mining"); ap && ap->is_playing()) ap->stop();
}

// Meant to run once per update with the time passed, as it finds starts and stops by comparing
// with the flags of the previous call. The timer counts up to the interval, and each step is both
// played and relayed.
void _update_step_cadence(Player& p, double delta, bool running) {
  PlayerSounds& s = sounds_of(p);
  const double interval = running ? RUN_STEP_INTERVAL : WALK_STEP_INTERVAL;
  const bool on_floor = p.is_on_floor();
  const bool moving = on_floor && p.condition() == Condition::ALIVE &&
                      std::abs(p.velocity.x) >= MIN_STEP_SPEED;
  // Any change of floor contact restarts the timer. Landing at speed sounds at once and sets the
  // timer to 0.35 of an interval: walking, 0.133 of 0.38 s, which leaves about 0.25 s to the next
  // step.
  if (on_floor != s._prev_on_floor) {
    s._prev_on_floor = on_floor;
    s._step_timer = 0;
    if (on_floor && moving) {
      play_footstep(p, running);
      s._step_timer = STEP_FIRST_FRACTION * interval;
    }
    return;  // the moving flag is left as it was, so the next step may start a cadence again
  }
  if (moving && !s._was_moving) {
    play_footstep(p, running);
    s._step_timer = STEP_FIRST_FRACTION * interval;
  } else if (!moving && s._was_moving) {
    s._step_timer = 0;
  }
  s._was_moving = moving;
  if (!moving) return;
  s._step_timer += delta;
  if (s._step_timer >= interval) {
    // Subtracting keeps the overshoot, so the rhythm does not drift with the frame rate: a walking
    // timer of 0.39 carries 0.01 over. At most one step is played here per call, however large
    // delta is.
    s._step_timer -= interval;
    play_footstep(p, running);
  }
}

void _update_swim_cadence(Player& p, double delta) {
  PlayerSounds& s = sounds_of(p);
  const bool under = p._submerged_frac >= SWIM_UNDER_FRACTION;
  // Takes the larger axis speed, not the length of the vector: moving at 150 on both axes counts
  // as 150 and stays under the limit of 200.
  const double speed = std::max(std::abs(p.velocity.x), std::abs(p.velocity.y));
  const bool moving = under && speed >= SWIM_MIN_SPEED && !p.is_dead() && !p.is_eating();
  if (!s._swim_active && moving) {
    _play_swim_one_shot(p, speed);
    s._swim_timer = STEP_FIRST_FRACTION * SWIM_STROKE_INTERVAL;
    s._swim_active = true;
  } else if (s._swim_active && !moving) {
    s._swim_timer = 0;
    s._swim_active = false;
    stop_if_playing(p, "swim");
  }
  if (!s._swim_active) return;
  // Strokes come faster with speed: 0.75 * (1 - 200/1600) is about 0.66 s at 200, and from 600
  // upwards it stays at about 0.47 s.
  const double interval = std::max(0.2, SWIM_STROKE_INTERVAL * (1.0 - std::min(speed, 600.0) / 1600.0));
  s._swim_timer += delta;
  if (s._swim_timer >= interval) {
    s._swim_timer -= interval;
    _play_swim_one_shot(p, speed);
  }
}

void _stop_swim_strokes(Player& p) {
  PlayerSounds& s = sounds_of(p);
  s._swim_timer = 0;
  s._swim_active = false;
  stop_if_playing(p, "swim");
}

// Acts only on a change, so it can be called on every update without starting the wind over from
// the beginning.
void _set_falling_audio(Player& p, bool active) {
  eng::AudioPlayer2D* ap = sound_player(p, "falling");
  if (!ap) return;
  if (active && !ap->is_playing()) ap->play();
  if (!active && ap->is_playing()) ap->stop();
}

void _stop_looping_sfx(Player& p) {
  for (const char* name : {"falling", "footsteps", "water", "underwater", "swim"}) stop_if_playing(p, name);
}

void play_eat_sound(Player& p) {
  eng::AudioPlayer2D* ap = sound_player(p, "eat");
  if (!ap || !ap->stream) return;
  ap->play();
  relay(p, SFX_KIND_EAT, ap->stream_path, p.position, EAT_RELAY_DB);
}

void play_burst_sound(Player& p) {
  if (eng::AudioPlayer2D* ap = sound_player(p, "burst"); ap && ap->stream) ap->play();
}

void _play_tool_break_local(eng::Context& ctx) {
  Player* p = local_player(ctx);
  if (!p || !p->is_owned_here()) return;
  eng::AudioPlayer2D* ap = sound_player(*p, "break");
  if (!ap || !ap->stream) return;
  ap->pitch = ctx.rng().randf_range(0.95, 1.05);
  ap->stop();
  ap->play();
}

void play_save_sound(Player& p) {
  eng::AudioPlayer2D* ap = sound_player(p, "save");
  if (!ap || !ap->stream) return;
  ap->stop();
  ap->play();
  relay(p, SFX_KIND_ZOU, ap->stream_path, p.position, ZOU_RELAY_DB);
}

std::string pickup_sound_path(Player* taker) {
  if (taker)
    if (eng::AudioPlayer2D* ap = sound_player(*taker, "pop"); ap && ap->stream && !ap->stream_path.empty())
      return ap->stream_path;
  return PICKUP_FALLBACK_SOUND;
}

// ---------------------------------------------------------------------------------------------------------
// Relay, owner side

// Each relayed copy is drawn again from the bank of the kind given, independently of the owner's own.
void _broadcast_step_sfx(Player& p, SurfaceKind kind, eng::Vec2 pos) {
  // Uses the kind passed in and does not sample the ground again, so the relayed surface matches
  // the one just played.
  if (const auto& bank = *surface_banks(kind).hits; !bank.empty())
    relay(p, SFX_KIND_STEP, draw(p, bank), pos, STEP_RELAY_DB);
}

void _broadcast_jump_sfx(Player& p, SurfaceKind kind, eng::Vec2 pos) {
  if (const auto& bank = *surface_banks(kind).jumps; !bank.empty())
    relay(p, SFX_KIND_JUMP, draw(p, bank), pos, JUMP_RELAY_DB);
}

void _broadcast_hit_sfx(Player& p, const std::string& path, eng::Vec2 pos) {
  relay(p, SFX_KIND_HIT, path, pos, HIT_RELAY_DB);
}

// ---------------------------------------------------------------------------------------------------------
// Stopping a dead player's loops everywhere

void stop_player_loopers_everywhere(Player& p) {
  // The player must be in the tree, and must be this machine's own: the id sent is the machine's,
  // not one read from p. The host tells the peers directly, while a client asks the host to pass
  // it on.
  auto* w = dynamic_cast<PlayerWorld*>(p.tree().first_in_role("world"));
  if (!w) return;
  eng::Net& net = p.ctx().net();
  const int64_t pid = net.unique_id();
  if (net.is_server())
    net.rpc(w->world_node(), "cli_stop_player_loopers", pid);
  else
    net.call_host(w->world_node(), "srv_relay_stop_player_loopers", pid);
}

void cli_stop_player_loopers(PlayerWorld& w, int64_t pid) {
  // The player may have left or be waiting for deletion by the time the call arrives; in both
  // cases there is nothing to stop.
  Player* p = player_by_peer(w, eng::PeerId(pid));
  if (!p || p->is_queued_for_free()) return;
  _stop_looping_sfx(*p);
  _set_falling_audio(*p, false);
}

void srv_relay_stop_player_loopers(PlayerWorld& w, int64_t pid) {
  eng::Net& net = w.world_node().ctx().net();
  if (!net.is_server()) return;
  // A sender of 0 stands for a call made on the host itself and is replaced by the host's own id,
  // so the comparison below works for both. A call from peer 7 passes with pid 7 and is dropped
  // with pid 9.
  const eng::PeerId sender = net.rpc_sender() == 0 ? net.unique_id() : net.rpc_sender();
  if (pid != int64_t(sender)) return;  // a peer may stop only its own player's loops
  net.rpc(w.world_node(), "cli_stop_player_loopers", pid);
}

void bind_player_sound_world_rpcs(eng::RpcPart<PlayerWorld>& t) {
  using eng::RpcMode, eng::Transfer;
  // The names bound here must match the strings given to rpc and call_host above, and the single
  // int64_t must match the pid they send. Only the request to the host is rate-limited.
  t.bind_call<int64_t>("cli_stop_player_loopers", {RpcMode::AnyPeer, true, Transfer::Unreliable},
                       [](PlayerWorld& w, int64_t pid) { cli_stop_player_loopers(w, pid); });
  t.bind_call<int64_t>("srv_relay_stop_player_loopers",
                       {RpcMode::AnyPeer, false, Transfer::Reliable, RELAYED_DEATH_FX_PER_SEC},
                       [](PlayerWorld& w, int64_t pid) { srv_relay_stop_player_loopers(w, pid); });
}

}  // namespace game
