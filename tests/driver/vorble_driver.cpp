// The test driver: runs the real game (the same window and boot as vorble) and plays a script of input events,
// screenshots and reports at fixed frames, so window tests can drive it from outside. Only the tests build it.
//   vorble_driver --script FILE --shots DIR [--entropy-seed N] [--fixed-step] [--unpaced] [--draw-shots-only]
// (--fixed-step: every frame is one 1/60 s step and the game's clock counts the steps; --unpaced: frames follow
// each other without the main loop's rest, so with --fixed-step the run goes as fast as the game draws;
// --draw-shots-only: the frames that save no screenshot are played but not drawn, for long runs that look at
// where things go rather than at the picture.)
// A script line is "FRAME ACTION ARGS..." (frames count from 1; blank lines and lines starting with '#' are
// skipped); the actions of one frame run in the order written, after that frame is drawn and before it is shown:
//   click WIDGET              a left click in the middle of the widget of that name on the current screen
//   key-down KEY / key-up KEY a key pressed or let go (right, left, up, down, space, shift, ctrl, enter, escape,
//                             tab, backspace, or one letter or digit)
//   type TEXT...              the words typed as characters (one key press each, joined by single spaces)
//   mouse-down X Y [BUTTON] / mouse-up X Y [BUTTON] / mouse-move X Y    (BUTTON: left, right or middle)
//   touch-down FINGER X Y / touch-move FINGER X Y / touch-up FINGER X Y
//   touch-down FINGER WIDGET DX DY (and touch-move, touch-up)   a finger at DX, DY from the middle of the widget
//                             of that name on the current screen, wherever the screen's layout put it
//   shot NAME                 saves the frame as NAME (a plain file name) inside the shots folder
//   report                    prints where the local player and its camera are, the biome it is in and the
//                             ground's tile (atlas column and row, alternative) at its place
//   teleport X Y              puts the local player at X, Y (world pixels)
//   no-stalking-enemy         the host makes no stalking enemy from now on (it kills by touch in the evil
//                             forest; runs that look at something else there keep it away)
//   go-to-biome N             puts the local player on the top of the middle column of the chunk of biome N
//                             (the numbers of the biome layout) nearest to chunk 0: trees and all once that
//                             chunk exists, else the surface map's row
//   locate NODE               prints where the node of that name on the current screen is drawn (its rectangle
//                             when it is a widget) and whether it shows
//   clock                     prints the time on a steady clock, in seconds
//   resize W H                asks the window for a new size
//   run-left                  from this frame on, the player runs left, jumping onto steps and mining what a
//                             jump does not clear (left_runner.hpp); once it is in another biome than where it
//                             began, the run prints what the runner met ("run-left ended ...") and quits
//   quit                      ends the run after this frame; every script has one
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/keys.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/png.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sdl_renderer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "engine/ui/widget.hpp"
#include "game/assembly/launch.hpp"
#include "game/player/player.hpp"
#include "game/assembly/world.hpp"
#include "game/creatures/bug.hpp"
#include "game/creatures/fish.hpp"
#include "game/world_model/terrain.hpp"
#include "game/world_model/tiles.hpp"
#include "left_runner.hpp"

namespace {

struct Step {
  int frame = 0;
  std::string action;
  std::vector<std::string> args;
  int line = 0;
};

struct Options {
  std::string script, shots;
  std::optional<uint64_t> entropy_seed;
  bool fixed_step = false;
  bool unpaced = false;
  bool draw_shots_only = false;
};

std::optional<int32_t> key_named(std::string_view name) {
  namespace k = eng::keys;
  constexpr std::array<std::pair<std::string_view, int32_t>, 11> KEYS{{{"right", k::RIGHT},
                                                                       {"left", k::LEFT},
                                                                       {"up", k::UP},
                                                                       {"down", k::DOWN},
                                                                       {"space", k::SPACE},
                                                                       {"shift", k::LSHIFT},
                                                                       {"ctrl", k::LCTRL},
                                                                       {"enter", k::ENTER},
                                                                       {"escape", k::ESCAPE},
                                                                       {"tab", k::TAB},
                                                                       {"backspace", k::BACKSPACE}}};
  for (const auto& [n, code] : KEYS)
    if (n == name) return code;
  if (name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9')))
    return int32_t(name[0]);
  return std::nullopt;
}

std::optional<eng::MouseButton> button_named(std::string_view name) {
  if (name == "left") return eng::MouseButton::Left;
  if (name == "right") return eng::MouseButton::Right;
  if (name == "middle") return eng::MouseButton::Middle;
  return std::nullopt;
}

std::optional<double> number(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0') return std::nullopt;
  return v;
}

// The number of arguments each action takes (the optional mouse button counted as the upper bound).
bool arity_ok(const Step& s) {
  const size_t n = s.args.size();
  if (s.action == "click") return n == 1;
  if (s.action == "key-down" || s.action == "key-up") return n == 1 && key_named(s.args[0]).has_value();
  if (s.action == "mouse-down" || s.action == "mouse-up")
    return (n == 2 || (n == 3 && button_named(s.args[2]))) && number(s.args[0]) && number(s.args[1]);
  if (s.action == "mouse-move") return n == 2 && number(s.args[0]) && number(s.args[1]);
  if (s.action == "touch-down" || s.action == "touch-move" || s.action == "touch-up")
    return (n == 3 || n == 4) && number(s.args[0]) && (n == 4 || number(s.args[1])) && number(s.args[n - 2]) &&
           number(s.args[n - 1]);
  if (s.action == "shot" || s.action == "locate") return n == 1;
  if (s.action == "type") return n >= 1;
  if (s.action == "report" || s.action == "clock" || s.action == "run-left" || s.action == "creatures" ||
      s.action == "no-stalking-enemy" || s.action == "quit")
    return n == 0;
  if (s.action == "resize") return n == 2 && number(s.args[0]).value_or(0) >= 1 && number(s.args[1]).value_or(0) >= 1;
  if (s.action == "teleport") return n == 2 && number(s.args[0]) && number(s.args[1]);
  if (s.action == "go-to-biome") return n == 1 && number(s.args[0]);
  return false;
}

// Reads the script; a line it cannot read stops the run, so a test never passes on a script half played.
std::optional<std::vector<Step>> read_script(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot read the script %s\n", path.c_str());
    return std::nullopt;
  }
  std::vector<Step> steps;
  std::string text;
  bool quits = false;
  for (int line = 1; std::getline(in, text); ++line) {
    std::istringstream words(text);
    std::string frame;
    if (!(words >> frame) || frame[0] == '#') continue;
    Step s;
    s.line = line;
    const auto f = number(frame);
    words >> s.action;
    for (std::string w; words >> w;) s.args.push_back(w);
    if (!f || *f < 1 || *f >= 1'000'000 || *f != double(int(*f)) || !arity_ok(s)) {
      std::fprintf(stderr, "script line %d cannot be read: %s\n", line, text.c_str());
      return std::nullopt;
    }
    s.frame = int(*f);
    quits = quits || s.action == "quit";
    steps.push_back(std::move(s));
  }
  if (!quits) {
    std::fprintf(stderr, "the script %s never quits\n", path.c_str());
    return std::nullopt;
  }
  std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.frame < b.frame; });
  return steps;
}

bool parse(int argc, char** argv, Options& o) {
  std::vector<std::string_view> a(argv + 1, argv + argc);
  for (size_t i = 0; i < a.size(); ++i) {
    const bool has_value = i + 1 < a.size();
    if (a[i] == "--script" && has_value) o.script = a[++i];
    else if (a[i] == "--shots" && has_value) o.shots = a[++i];
    else if (a[i] == "--entropy-seed" && has_value) o.entropy_seed = std::strtoull(std::string(a[++i]).c_str(), nullptr, 10);
    else if (a[i] == "--fixed-step") o.fixed_step = true;
    else if (a[i] == "--unpaced") o.unpaced = true;
    else if (a[i] == "--draw-shots-only") o.draw_shots_only = true;
    else return false;
  }
  return !o.script.empty() && !o.shots.empty();
}

// Plays one frame's steps through the same input path as the window's own events.
class Player {
 public:
  Player(eng::Context& ctx, eng::Files shots) : ctx_(ctx), shots_(std::move(shots)) {}

  // After each frame's steps.
  void after_steps(int frame) {
    if (!runner_) return;
    game::World* w = nullptr;
    game::Player* me = local_player(&w);
    if (!me || me != running_) {
      ctx_.log().error("the running player is gone");
      runner_.reset();
      ctx_.request_quit();
      return;
    }
    runner_->after_frame();
    const int biome = biome_at(*w, *me);
    if (biome == start_biome_) return;
    std::printf("run-left ended at frame %d: biome=%d jumps=%d dug=%d trunk_cells_dug=%d x=%.2f\n", frame, biome,
                runner_->jumps, runner_->cells_mined, runner_->trunk_cells_mined, me->position.x);
    for (const auto& [x, t] : runner_->trunks)
      std::printf("trunk column %d: height=%d walked_through=%d\n", x, t.height, int(t.walked_through));
    std::fflush(stdout);
    runner_.reset();
    ctx_.request_quit();
  }

  void perform(const Step& s, int frame) {
    const auto& a = s.args;
    if (s.action == "click") click(a[0]);
    else if (s.action == "key-down" || s.action == "key-up") key(*key_named(a[0]), s.action == "key-down");
    else if (s.action == "mouse-down" || s.action == "mouse-up")
      mouse_button(point(a[0], a[1]), a.size() == 3 ? *button_named(a[2]) : eng::MouseButton::Left,
                   s.action == "mouse-down");
    else if (s.action == "mouse-move") mouse_move(point(a[0], a[1]));
    else if (s.action == "touch-down" || s.action == "touch-move" || s.action == "touch-up") {
      if (a.size() == 3) touch(int(*number(a[0])), point(a[1], a[2]), s.action);
      else if (auto middle = middle_of(a[1])) touch(int(*number(a[0])), *middle + point(a[2], a[3]), s.action);
    }
    else if (s.action == "type") type(a);
    else if (s.action == "shot") shot(a[0]);
    else if (s.action == "report") report(frame);
    else if (s.action == "locate") locate(a[0], frame);
    else if (s.action == "clock") clock(frame);
    else if (s.action == "creatures") creatures(frame);
    else if (s.action == "resize") resize(point(a[0], a[1]));
    else if (s.action == "run-left") start_running(frame);
    else if (s.action == "teleport") teleport(point(a[0], a[1]));
    else if (s.action == "go-to-biome") go_to_biome(int(*number(a[0])));
    else if (s.action == "no-stalking-enemy") no_stalking_enemy();
    else if (s.action == "quit") ctx_.request_quit();
  }

 private:
  static eng::Vec2 point(const std::string& x, const std::string& y) { return {*number(x), *number(y)}; }

  // The middle of the widget of that name on the current screen, on the screen.
  std::optional<eng::Vec2> middle_of(const std::string& widget) {
    eng::Node* screen = ctx_.tree().current_screen();
    auto* w = screen ? dynamic_cast<eng::Widget*>(screen->find_named_anywhere(widget)) : nullptr;
    if (!w) {
      ctx_.log().error("no widget named " + widget + " on the screen");
      return std::nullopt;
    }
    return w->global_position() + w->size * 0.5;
  }

  void click(const std::string& widget) {
    const auto middle = middle_of(widget);
    if (!middle) return;
    mouse_button(*middle, eng::MouseButton::Left, true);
    mouse_button(*middle, eng::MouseButton::Left, false);
  }

  void key(int32_t keycode, bool pressed) {
    eng::InputEvent ev;
    ev.kind = eng::InputEvent::Kind::Key;
    ev.keycode = keycode;
    ev.pressed = pressed;
    ctx_.input().inject(ev);
  }

  // Printable ASCII, as the window reports a typed character: the key press carries it.
  void type(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    for (char c : text) {
      if (c < 32 || c > 126) continue;
      eng::InputEvent ev;
      ev.kind = eng::InputEvent::Kind::Key;
      ev.keycode = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ? int32_t(c) : 0;
      ev.unicode = uint32_t(c);
      ev.pressed = true;
      ctx_.input().inject(ev);
      ev.pressed = false;
      ev.unicode = 0;
      ctx_.input().inject(ev);
    }
  }

  void mouse_button(eng::Vec2 at, eng::MouseButton button, bool pressed) {
    eng::InputEvent ev;
    ev.kind = eng::InputEvent::Kind::MouseButton;
    ev.button = button;
    ev.position = at;
    ev.pressed = pressed;
    ctx_.input().inject(ev);
  }

  void mouse_move(eng::Vec2 at) {
    eng::InputEvent ev;
    ev.kind = eng::InputEvent::Kind::MouseMotion;
    ev.position = at;
    ev.relative = at - mouse_;
    mouse_ = at;
    ctx_.input().inject(ev);
  }

  // As the window reports a finger: a touch when it lands or lifts, a drag while it moves.
  void touch(int finger, eng::Vec2 at, const std::string& action) {
    eng::InputEvent ev;
    ev.kind = action == "touch-move" ? eng::InputEvent::Kind::Drag : eng::InputEvent::Kind::Touch;
    ev.index = finger;
    ev.pressed = action != "touch-up";
    ev.position = at;
    ev.relative = fingers_.count(finger) ? at - fingers_[finger] : eng::Vec2{};
    if (action == "touch-up") fingers_.erase(finger);
    else fingers_[finger] = at;
    ctx_.input().inject(ev);
  }

  // The name is resolved inside the shots folder, so a script cannot write anywhere else.
  void shot(const std::string& name) {
    const auto path = name.find('/') == std::string::npos ? shots_.resolve(name) : std::nullopt;
    if (!path || !eng::save_png(ctx_.renderer().capture(), *path))
      ctx_.log().error("cannot save the screenshot " + name);
  }

  game::Player* local_player(game::World** world = nullptr) {
    auto* w = ctx_.tree().first_in_role_as<game::World>("world");
    if (world) *world = w;
    return w && w->ground ? dynamic_cast<game::Player*>(w->hosting.st().local_player.get()) : nullptr;
  }

  static int biome_at(game::World& w, const game::Player& p) {
    return w.terrain._biome_for_chunk(w.terrain._chunk_of_world_pos(p.position));
  }

  void start_running(int frame) {
    game::World* w = nullptr;
    game::Player* me = local_player(&w);
    if (!me) {
      ctx_.log().error("no local player to run at frame " + std::to_string(frame));
      return;
    }
    running_ = me;
    start_biome_ = biome_at(*w, *me);
    runner_ = std::make_unique<driver::LeftRunner>(
        ctx_.viewport(), *w->ground, *me, [this](int32_t code, bool down) { key(code, down); },
        [this](eng::Vec2 at, std::optional<bool> down) {
          mouse_move(at);
          if (down) mouse_button(at, eng::MouseButton::Left, *down);
        });
  }

  void teleport(eng::Vec2 at) {
    if (game::Player* p = local_player()) p->cli_snap_teleport_to(at);
    else ctx_.log().error("no local player to teleport");
  }

  void no_stalking_enemy() {
    if (auto* w = ctx_.tree().first_in_role_as<game::World>("world"))
      w->creatures.evil._evil_dovvin_respawn_at = std::numeric_limits<double>::infinity();
    else ctx_.log().error("no world to keep the stalking enemy from");
  }

  void go_to_biome(int biome) {
    auto* w = ctx_.tree().first_in_role_as<game::World>("world");
    for (int r = 0; w && r < 400; ++r)
      for (int cx : {-r, r}) {
        if (w->terrain._biome_for_chunk({cx, 0}) != biome) continue;
        const int x = cx * world_model::CHUNK_SIZE + world_model::CHUNK_SIZE / 2;
        // The top of the column as generated (trees and overlays included) once its chunk exists, else the
        // surface map's row.
        int row = w->terrain._get_surface_y_at(x);
        for (int y = row - 60; y < row + 20 && w->ground; ++y)
          if (w->ground->cell_atlas({x, y}).x >= 0) {
            row = y;
            break;
          }
        return teleport({(x + 0.5) * world_model::TILE_SIZE_PX, (row - 1.5) * world_model::TILE_SIZE_PX});
      }
    ctx_.log().error("no chunk of biome " + std::to_string(biome) + " near");
  }

  void report(int frame) {
    game::World* w = nullptr;
    game::Player* p = local_player(&w);
    if (p && p->cam) {
      const eng::Vec2i cell = w->ground->world_to_cell(p->position), tile = w->ground->cell_atlas(cell);
      std::printf(
          "local player at frame %d: x=%.2f y=%.2f on_floor=%d camera_x=%.2f camera_y=%.2f biome=%d tile=%d,%d "
          "alt=%d\n",
          frame, p->position.x, p->position.y, int(p->is_on_floor()), p->cam->screen_center().x,
          p->cam->screen_center().y, biome_at(*w, *p),
          tile.x, tile.y, w->ground->cell_alt(cell));
    } else
      std::printf("local player at frame %d: none\n", frame);
    std::fflush(stdout);
  }

  void locate(const std::string& name, int frame) {
    eng::Node* screen = ctx_.tree().current_screen();
    auto* e = screen ? dynamic_cast<eng::Entity2D*>(screen->find_named_anywhere(name)) : nullptr;
    if (!e) {
      std::printf("%s at frame %d: none\n", name.c_str(), frame);
    } else {
      const auto* w = dynamic_cast<eng::Widget*>(e);
      const eng::Vec2 at = e->global_position(), size = w ? w->size : eng::Vec2{};
      std::printf("%s at frame %d: x=%.2f y=%.2f w=%.2f h=%.2f visible=%d\n", name.c_str(), frame, at.x, at.y, size.x,
                  size.y, int(e->is_visible_in_tree()));
    }
    std::fflush(stdout);
  }

  void clock(int frame) {
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::printf("clock at frame %d: %.6f\n", frame, t);
    std::fflush(stdout);
  }

  // The host's creature records and this machine's live copies, and how many copies lie in the view.
  void creatures(int frame) {
    game::World* w = nullptr;
    local_player(&w);
    if (!w) {
      std::printf("creatures at frame %d: none\n", frame);
      std::fflush(stdout);
      return;
    }
    const auto& st = w->creatures.st();
    const eng::Rect2 view = ctx_.viewport().view_rect();
    int bugs = 0, fish = 0, in_view = 0;
    for (const auto& [id, ref] : st.bugs)
      if (const auto* b = ref.get(); b && !b->is_queued_for_free()) {
        ++bugs;
        in_view += view.has_point(b->global_position());
      }
    for (const auto& [id, ref] : st.fishes)
      if (const auto* f = ref.get(); f && !f->is_queued_for_free()) {
        ++fish;
        in_view += view.has_point(f->global_position());
      }
    std::printf("creatures at frame %d: bug_records=%zu bugs=%d fish_records=%zu fish=%d in_view=%d\n", frame,
                st._server_bugs.size(), bugs, st._server_fishes.size(), fish, in_view);
    std::fflush(stdout);
  }

  void resize(eng::Vec2 size) {
    if (auto* sdl = dynamic_cast<eng::SdlRenderer*>(&ctx_.renderer()))
      sdl->set_window_size({int(size.x), int(size.y)});
    else
      ctx_.log().error("the window cannot be resized");
  }

  eng::Context& ctx_;
  eng::Files shots_;
  std::unique_ptr<driver::LeftRunner> runner_;
  const game::Player* running_ = nullptr;
  int start_biome_ = 0;
  eng::Vec2 mouse_;
  std::map<int, eng::Vec2> fingers_;
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: vorble_driver --script FILE --shots DIR [--entropy-seed N] [--fixed-step] [--unpaced] "
                 "[--draw-shots-only]\n");
    return 2;
  }
  const auto steps = read_script(o.script);
  if (!steps) return 2;

  eng::ContextOptions opts = game::window_context_options();
  // A fixed seed for the game's generator, so a test's newly created world is the same every run.
  if (o.entropy_seed) opts.entropy_seed = *o.entropy_seed;
  // On the fixed step the game's clock is its steps: every timer (the night's, the attacks' pace) sees the time
  // the game has played, however slowly or quickly the machine draws it.
  if (o.fixed_step) opts.clock = std::make_shared<eng::StepClock>();
  auto app = game::open_game("vorble", std::move(opts));
  if (!app) return 1;
  eng::Context& ctx = app->ctx();
  Player player(ctx, eng::Files(o.shots));

  eng::RunOptions run;
  // Every frame advances the game by 1/60 s whatever the real time, so frame-timed input plays out alike everywhere.
  if (o.fixed_step) run.fixed_dt_sec = 1.0 / 60;
  run.paced = !o.unpaced;
  size_t next = 0;
  // Whether a frame is drawn: always, or only when one of its steps saves a screenshot.
  auto drawn = [&](int frame) {
    if (!o.draw_shots_only) return true;
    for (size_t i = next; i < steps->size() && (*steps)[i].frame <= frame; ++i)
      if ((*steps)[i].frame == frame && (*steps)[i].action == "shot") return true;
    return false;
  };
  ctx.viewport().set_drawing_enabled(drawn(1));
  run.after_frame = [&](int frame) {
    for (; next < steps->size() && (*steps)[next].frame <= frame; ++next) player.perform((*steps)[next], frame);
    player.after_steps(frame);
    ctx.viewport().set_drawing_enabled(drawn(frame + 1));
  };
  return app->run(run);
}
