// The local player's vital-statistics rows on the world screen's HUD layer: hearts, absorption, food and
// bubbles with their flashes, bursts and shaking, and the prohibited sign; and their placeholder pictures.
#pragma once
#include <string>
#include <vector>

#include "engine/core/types.hpp"

namespace eng {
class Node;
class ProceduralCatalog;
class ScreenLayer;
class Sprite;
}  // namespace eng

namespace game {

class Player;

inline constexpr const char* HEART = "hud/heart.png";
inline constexpr const char* HALF_HEART = "hud/half heart.png";
inline constexpr const char* HEARTDEAD = "hud/heartdead.png";
inline constexpr const char* HEARTWHITE = "hud/heartwhite.png";
inline constexpr const char* HALF_HEART_WHITE = "hud/half heart white.png";
inline constexpr const char* HEARTDEADWHITE = "hud/heartdeadwhite.png";
inline constexpr const char* HEARTWHITEDAMAGE = "hud/heartwhitedamage.png";
inline constexpr const char* HALFHEARTWHITEDAMAGE = "hud/halfheartwhitedamage.png";
inline constexpr const char* FOOD = "hud/food.png";
inline constexpr const char* HALF_FOOD = "hud/half food.png";
inline constexpr const char* FOODGONE = "hud/foodgone.png";
inline constexpr const char* ABSORB = "hud/absorb.png";
inline constexpr const char* HALF_ABSORB = "hud/half absorb.png";
inline constexpr const char* ABSORB_WHITE = "hud/absorbwhite.png";
inline constexpr const char* HALF_ABSORB_WHITE = "hud/half absorb white.png";
inline constexpr const char* ABSORB_WHITE_DAMAGE = "hud/absorbwhitedamage.png";
inline constexpr const char* HALF_ABSORB_WHITE_DAMAGE = "hud/halfabsorbwhitedamage.png";
inline constexpr const char* BUBBLE = "hud/bubble.png";
inline constexpr const char* BURST = "hud/Burst.png";
inline constexpr const char* BUBBLEPOPPED = "hud/bubblepopped.png";
inline constexpr const char* PROHIBITED = "hud/prohibited.png";

inline constexpr int HEART_SHAKE_THRESHOLD = 3;
inline constexpr double SHAKE_AMPL = 2.0;
inline constexpr bool SHAKE_ENABLED = true;
inline constexpr double SAT_EPS = 0.01;
inline constexpr double HUNGER_PULSE_PERIOD_BASE = 1.25;
inline constexpr double HUNGER_PULSE_ON_MIN = 0.08, HUNGER_PULSE_ON_MAX = 0.2;
inline constexpr double HUNGER_PULSE_OFF_MIN = 0.45, HUNGER_PULSE_OFF_MAX = 3;
inline constexpr double BUBBLE_BURST_SEC = 0.18;
inline constexpr double HUD_ICON_SCALE = 3.0;  // the pictures are 9 × 9; drawn three times as large
inline constexpr double HUD_ICON_STEP = 30.0;  // from one icon to the next within a row

// Draws the placeholder pictures of every path above (and names the death screen's font).
void register_hud_art(eng::ProceduralCatalog& catalog);
// Builds the rows ("health" with Heart… and Absorb…, "hunger" with Food…, "oxygen" with Bubble…, and
// SpriteAnchor/Prohibited) under `hud`, at the world screen's default places.
void build_stats_hud(eng::ScreenLayer& hud);

// Every operation does nothing unless this machine owns the player (_hud_enabled).
bool hud_enabled(Player& p);
std::vector<eng::Sprite*> heart_sprites(Player& p);
std::vector<eng::Sprite*> food_sprites(Player& p);
std::vector<eng::Sprite*> absorb_sprites(Player& p);
std::vector<eng::Sprite*> oxygen_bubbles(Player& p);
eng::Node* oxygen_bar(Player& p);

void update_hearts_ui(Player& p);
void update_food_ui(Player& p);
void update_absorb_ui(Player& p);
void update_oxygen_ui(Player& p);
void update_prohibited_icon(Player& p);
void set_hearts_white(Player& p, bool on);
void set_hearts_white_damage_for_health(Player& p, int health);
void set_absorb_white(Player& p, bool on);
void set_absorb_white_damage_for_value(Player& p, int value);
void flash_hearts(Player& p, int times = 2, double total = 0.5);
void flash_hearts_previous_damage(Player& p, int prev_hp, int times = 3, double total = 0.75);
void flash_absorb_gain(Player& p, int times = 2, double total = 0.5);
void flash_absorb_previous_damage(Player& p, int prev_pips, int times = 1, double total = 0.3);
void burst_bubble(Player& p, int index_from_left, double flash_time = BUBBLE_BURST_SEC);
void refresh_shake_flags_from_values(Player& p);
void update_ui_shake(Player& p, double dt);
void cache_ui_base_positions(Player& p);
void ensure_ui_bases(Player& p);
void reset_heart_positions(Player& p);
// The hearts and the food icons back at their resting places, as a layout measures them; a shake moves them
// again from the next frame on.
void rest_status_rows(Player& p);
void advance_hunger_pulse(Player& p, double dt);
// The start of the local player's HUD: rows drawn, oxygen bar and prohibited sign hidden and redrawn, resting
// positions stored, shake flags set.
void hud_start(Player& p);

// The seg a two-unit icon shows: 2 full, 1 half, 0 empty.
inline int icon_seg(int value, int i) {
  const int s = value - 2 * i;
  return s < 0 ? 0 : s > 2 ? 2 : s;
}

}  // namespace game
