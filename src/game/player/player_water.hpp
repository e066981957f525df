// Water and swimming: how much of the player's probe lies in water cells, the swim rule that replaces
// gravity, the events of entering and leaving water with the pop out of it, and the underwater fall frames.
#pragma once
#include <array>

#include "engine/core/types.hpp"

namespace game {

class Player;

inline constexpr double WATER_BUOYANCY_GRAV = 420.0;  // px/s²: sinking, and the rate toward the ascent
inline constexpr double WATER_ASCEND_SPEED = 260.0;
inline constexpr double WATER_SINK_MAX = 0.33 * 1400.0;
inline constexpr double WATER_DRAG_X = 0.9;  // per second
inline constexpr double WATER_EXIT_BOOST_VY = -720.0;
inline constexpr double WATER_PROBE_WIDTH_PX = 14.0;
inline constexpr double WATER_PROBE_TOP_PX = -24.0;
inline constexpr double WATER_PROBE_BOTTOM_PX = 28.0;
inline constexpr int WATER_PROBE_STEPS = 7;
inline constexpr std::array<eng::Vec2i, 1> WATER_COORDS{{{4, 5}}};
inline constexpr int UW_FALL_MIN_FRAME = 0, UW_FALL_MAX_FRAME = 16;
inline constexpr double UW_FALL_FPS = 24.0;
inline constexpr std::array<const char*, 3> PATH_ENTER_WATER{
    "sounds/water/Entering_water1.ogg", "sounds/water/Entering_water2.ogg", "sounds/water/Entering_water3.ogg"};
inline constexpr std::array<const char*, 3> PATH_EXIT_WATER{
    "sounds/water/Exiting_water1.ogg", "sounds/water/Exiting_water2.ogg", "sounds/water/Exiting_water3.ogg"};

// The tile-layer cell holding a world point; (−1, −1) without a tile layer.
eng::Vec2i cell_at_point_to_map(const Player& p, eng::Vec2 pt_world);
bool is_water_cell(const Player& p, eng::Vec2i cell);
// The fraction k/7 of probe rows with water under at least one of their three points.
double measure_submergence(const Player& p);

void play_water_enter(Player& p);
void play_water_exit(Player& p);
void set_underwater_ambience(Player& p, bool active);
// The in-water boundary's events, given the in-water flag of the step before.
void water_events(Player& p, bool was_in_water);
void swim_rule(Player& p, double dt);
void water_exit_pop(Player& p);
void drive_underwater_fall_anim(Player& p, double dt);
void reset_uw_fall_anim(Player& p);

// The first point of the ordinary step: the submerged share of the body and the in-water flag.
void take_water_measurement(Player& p);

}  // namespace game
