// The driver's runner: a player at the keyboard and mouse running left (left and shift held), jumping where the
// ground steps up and mining leaves that stand in its way (so it stays on the ground rather than climbing onto
// the crowns, from which it could fall to its death) and, where a jump does not get on (a step under a tree's
// crown), the cell in the way.
// Its keys and clicks go through the driver's input path, as a real keyboard's and mouse's do. It keeps count
// of the plain-land trunks it meets and of those it walks through.
#pragma once
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "engine/core/types.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/viewport.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/player/player.hpp"
#include "game/world_model/mining_tables.hpp"
#include "game/world_model/tiles.hpp"

namespace driver {

class LeftRunner {
 public:
  using Key = std::function<void(int32_t code, bool down)>;
  // Moves the pointer to a screen point and, when given, presses (true) or lets go of (false) the left button.
  using Mouse = std::function<void(eng::Vec2 screen, std::optional<bool> left_down)>;

  static constexpr int STUCK_FRAMES = 12;  // standing this long without getting on: something is in the way
  static constexpr double STUCK_PX = 3;
  static constexpr int JUMP_HOLD_FRAMES = 8;
  static constexpr int MINE_MAX_FRAMES = 300;

  LeftRunner(const eng::Viewport& view, const eng::TileLayer& ground, const game::Player& me, Key key, Mouse mouse)
      : view_(view), ground_(ground), me_(me), key_(std::move(key)), mouse_(std::move(mouse)) {
    key_(eng::keys::LEFT, true);
    key_(eng::keys::LSHIFT, true);
    last_x_ = me.position.x;
  }
  ~LeftRunner() {
    if (mining_) mouse_(screen_of(target_), false);
    if (jump_left_ > 0) key_(eng::keys::SPACE, false);
    key_(eng::keys::LEFT, false);
    key_(eng::keys::LSHIFT, false);
  }
  LeftRunner(const LeftRunner&) = delete;
  LeftRunner& operator=(const LeftRunner&) = delete;

  // After each frame.
  void after_frame() {
    note_trunks();
    if (mining_) return keep_mining();
    if (jump_left_ > 0 && --jump_left_ == 0) key_(eng::keys::SPACE, false);
    still_ = std::abs(me_.position.x - last_x_) < STUCK_PX && me_.is_on_floor() ? still_ + 1 : 0;
    last_x_ = me_.position.x;
    if (still_ < STUCK_FRAMES || jump_left_ > 0) return;
    still_ = 0;
    // Leaves right ahead of the body: dig through the crown.
    const eng::Vec2i at = ground_.world_to_cell(me_.position);
    for (eng::Vec2i c : {eng::Vec2i{at.x - 1, at.y}, eng::Vec2i{at.x - 1, at.y - 1}})
      if (ground_.cell_collides(c) && world_model::_is_leaves_tile(ground_.cell_atlas(c))) return start_mining_at(c);
    // A second stop at the same place after a jump: the jump does not get on, so dig.
    if (jumped_at_ && std::abs(*jumped_at_ - me_.position.x) < 10) {
      jumped_at_.reset();
      if (start_mining()) return;
    }
    key_(eng::keys::SPACE, true);
    jump_left_ = JUMP_HOLD_FRAMES;
    jumped_at_ = me_.position.x;
    ++jumps;
  }

  // Trunk cells among those mined: each one a trunk that stood in the way.
  int jumps = 0, cells_mined = 0, trunk_cells_mined = 0;
  // Each plain-land trunk column met (beside the player or in its way): whether the player stood inside it, and
  // how many of its cells were seen.
  struct Trunk {
    bool walked_through = false;
    int height = 0;
  };
  std::map<int, Trunk> trunks;

 private:
  // The generator's plain-land trunks are the log tile's decoration alternative.
  bool is_plain_trunk(eng::Vec2i c) const {
    return ground_.cell_atlas(c) == world_model::T_LOG && ground_.cell_alt(c) == world_model::ALT_LOG_DECOR;
  }
  void note_trunks() {
    const eng::Vec2i at = ground_.world_to_cell(me_.position);
    for (int dx = -1; dx <= 1; ++dx) {
      int h = 0;
      for (int y = at.y - 6; y <= at.y + 6; ++y) h += is_plain_trunk({at.x + dx, y});
      if (h > 0) trunks[at.x + dx].height = std::max(trunks[at.x + dx].height, h);
    }
    if (is_plain_trunk(at)) trunks[at.x].walked_through = true;
  }
  eng::Vec2 screen_of(eng::Vec2i c) const { return view_.world_to_screen(ground_.cell_to_world(c)); }
  // The headroom a step-up jump needs, then a wall at the feet that no jump clears.
  bool start_mining() {
    const eng::Vec2i at = ground_.world_to_cell(me_.position);
    const std::array<eng::Vec2i, 4> order{{{at.x - 1, at.y - 1}, {at.x, at.y - 1}, {at.x - 1, at.y}, {at.x - 1, at.y - 2}}};
    for (eng::Vec2i c : order)
      if (ground_.cell_collides(c)) {
        start_mining_at(c);
        return true;
      }
    return false;
  }
  void start_mining_at(eng::Vec2i c) {
    target_ = c;
    target_is_trunk_ = is_plain_trunk(c);
    mining_ = true;
    mine_frames_ = 0;
    mouse_(screen_of(c), true);
  }
  void keep_mining() {
    const bool gone = !ground_.cell_collides(target_);
    if (gone || ++mine_frames_ >= MINE_MAX_FRAMES) {
      mouse_(screen_of(target_), false);
      mining_ = false;
      cells_mined += gone;
      trunk_cells_mined += gone && target_is_trunk_;
      return;
    }
    mouse_(screen_of(target_), std::nullopt);  // the camera moves a little while the player settles
  }

  const eng::Viewport& view_;
  const eng::TileLayer& ground_;
  const game::Player& me_;
  Key key_;
  Mouse mouse_;
  double last_x_ = 0;
  int still_ = 0, jump_left_ = 0, mine_frames_ = 0;
  std::optional<double> jumped_at_;
  bool mining_ = false, target_is_trunk_ = false;
  eng::Vec2i target_{};
};

}  // namespace driver
