// What the item panels share: their look (colours, icons in slots, counts, the durability bar), the console
// gate, the reach test for a station tile, the rule that one panel shows at a time, and the phone scale.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/record.hpp"
#include "engine/core/types.hpp"
#include "engine/render/draw_list.hpp"
#include "game/world_model/tiles.hpp"

namespace eng {
class Context;
class Font;
class SceneTree;
class Texture;
}  // namespace eng

namespace game::items {

inline constexpr int STATION_REACH_CELLS = 2;
inline constexpr const char* PANEL_FONT = "Shag-Lounge.otf";

// Where the item panels meet the storage-box panel, which a later piece of work adds; unset, there is no
// box panel.
struct BoxPanelHooks {
  std::function<bool()> shown;              // whether the storage-box panel is shown
  std::function<void()> commit_and_close;   // its _commit_and_close
};

eng::Color rgba(double r, double g, double b, double a);
// Hue, saturation and value in 0 ... 1.
eng::Color from_hsv(double h, double s, double v, double a);

// A tool whose meta says "used" with a "max" above 0: a 5-px bar 3 px in from the cell's sides and bottom,
// filled to dur / max in a hue from red (worn out) to green (whole).
void draw_durability_bar(eng::DrawList& d, eng::Rect2 cell, const eng::Record& slot);
// The icon scaled by min((w - 8) / icon width, (h - 8) / icon height) and placed 4 px in from the top left.
void draw_icon_in_slot(eng::DrawList& d, const std::shared_ptr<eng::Texture>& tex, eng::Rect2 cell,
                       eng::Color mod = {1, 1, 1, 1});
// A count above 1, right-aligned 4 px in from the right edge and 6 px up from the bottom.
void draw_count(eng::DrawList& d, const std::shared_ptr<eng::Font>& font, eng::Rect2 cell, int64_t count, int size,
                int outline);
std::shared_ptr<eng::Font> panel_font(eng::Context& ctx);

// The developer console's line is shown: keys typed there belong to it, not to the panels.
bool command_box_open(eng::SceneTree& tree);
// The local player's cell has a tile of source SRC and atlas cell `station` within 2 cells (a 5 x 5 square).
// False without a world, its tile layer or a local player.
bool station_within_reach(eng::Context& ctx, world_model::AtlasCoords station);
// Closes every other item panel that is shown through its own toggle, and commits and closes the box panel.
void close_other_panels(eng::SceneTree& tree, std::string_view own_role, const BoxPanelHooks& box);
// How much larger a panel is drawn: 1 on desktop; on phones larger for fingers, always fitting the view.
double panel_scale(eng::Context& ctx, eng::Vec2 content_size);

}  // namespace game::items
