// Developer tool: opens the game's window straight into a world, hosting or joining, without the lobby,
// and can save a screenshot once a number of players are on screen (used for two-process checks).
//   vorble_dev --host NAME PORT [--seeds WS AS] | --join ADDRESS PORT [--keep-trying]
//              [--data DIR] [--character NAME] [--shot PNG --players N --settle SEC] [--quit-on-shot]
//              [--quit-when-alone] [--quit-after SEC]
// (--keep-trying: a join that fails is tried again until it succeeds or the run quits, so a joiner may start
// before its host listens.)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/net/net.hpp"
#include "engine/render/png.hpp"
#include "engine/render/renderer.hpp"
#include "game/session/game_session.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/assembly/launch.hpp"
#include "game/assembly/world.hpp"
#include "game/player/character_kind.hpp"
#include "game/session/seeds.hpp"

namespace {

struct Options {
  enum class Mode { None, Host, Join } mode = Mode::None;
  std::string name_or_address;
  int port = 0;
  bool seeds = false;
  int64_t world_seed = 0, appearance_seed = 0;
  std::string data, character{game::character_info(game::DEFAULT_CHARACTER).name}, shot;
  size_t players = 2;
  double settle = 2.0, quit_after = 0.0;
  bool quit_on_shot = false, quit_when_alone = false, keep_trying = false;
};

bool parse(int argc, char** argv, Options& o) {
  std::vector<std::string_view> a(argv + 1, argv + argc);
  for (size_t i = 0; i < a.size(); ++i) {
    auto need = [&](size_t n) { return i + n < a.size(); };  // n values follow a[i]
    auto num = [&](size_t k) { return std::strtod(std::string(a[k]).c_str(), nullptr); };
    if ((a[i] == "--host" || a[i] == "--join") && need(2)) {
      o.mode = a[i] == "--host" ? Options::Mode::Host : Options::Mode::Join;
      o.name_or_address = a[i + 1];
      o.port = int(num(i + 2));
      i += 2;
    } else if (a[i] == "--seeds" && need(2)) {
      o.seeds = true;
      o.world_seed = int64_t(num(i + 1));
      o.appearance_seed = int64_t(num(i + 2));
      i += 2;
    } else if (a[i] == "--data" && need(1)) {
      o.data = a[++i];
    } else if (a[i] == "--character" && need(1)) {
      o.character = a[++i];
    } else if (a[i] == "--shot" && need(1)) {
      o.shot = a[++i];
    } else if (a[i] == "--players" && need(1)) {
      o.players = size_t(num(++i));
    } else if (a[i] == "--settle" && need(1)) {
      o.settle = num(++i);
    } else if (a[i] == "--quit-after" && need(1)) {
      o.quit_after = num(++i);
    } else if (a[i] == "--quit-on-shot") {
      o.quit_on_shot = true;
    } else if (a[i] == "--quit-when-alone") {
      o.quit_when_alone = true;
    } else if (a[i] == "--keep-trying") {
      o.keep_trying = true;
    } else {
      return false;
    }
  }
  return o.mode != Options::Mode::None && o.port > 0 && o.port < 65536;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: vorble_dev --host NAME PORT [--seeds WS AS] | --join ADDRESS PORT [--data DIR]\n"
                 "       [--character NAME] [--shot PNG] [--players N] [--settle SEC] [--quit-on-shot]\n"
                 "       [--quit-when-alone] [--quit-after SEC] [--keep-trying]\n");
    return 2;
  }
  eng::ContextOptions opts = game::window_context_options();
  if (!o.data.empty()) opts.user_data_root = o.data;
  auto app = game::open_game("vorble (dev)", std::move(opts));
  if (!app) return 1;
  eng::Context& ctx = app->ctx();
  // The lobby that boot shows would answer the connection too: this tool opens the world itself.
  ctx.tree().change_screen_now(std::make_unique<eng::Node>("Connecting"));

  auto& session = ctx.singleton<game::GameSession>();
  session.character = o.character;
  bool join_again = false;  // set by a failed join, acted on after the frame (never inside the network's poll)
  if (o.mode == Options::Mode::Host) {
    session.current_world_name = game::GameSession::safe_name(o.name_or_address, ctx.clock());
    session.new_world = o.seeds;
    session.world_seed = o.world_seed & game::SEED_MASK;
    session.appearance_seed = o.appearance_seed & game::SEED_MASK;
    if (eng::Err e = game::start_hosting(ctx, uint16_t(o.port)); e != eng::Err::Ok) {
      std::fprintf(stderr, "cannot host on port %d (err=%d)\n", o.port, int(e));
      return 1;
    }
  } else if (game::join_world(ctx, o.name_or_address, o.port, [&] {
               std::fprintf(stderr, "could not connect%s\n", o.keep_trying ? ", trying again" : "");
               if (o.keep_trying) join_again = true;
               else ctx.request_quit();
             }) != eng::Err::Ok) {
    std::fprintf(stderr, "cannot join %s:%d\n", o.name_or_address.c_str(), o.port);
    return 1;
  }

  // Screenshot and quit rules, checked after each frame is drawn.
  const double started = ctx.clock().monotonic_sec();
  double players_since = -1;
  bool shot_taken = o.shot.empty(), had_peer = false;
  ctx.add_frame_hook(eng::FramePhase::Present, [&](double) {
    const double now = ctx.clock().monotonic_sec();
    if (join_again) {
      join_again = false;
      game::join_world(ctx, o.name_or_address, o.port, [&] {
        std::fprintf(stderr, "could not connect, trying again\n");
        join_again = true;
      });
    }
    auto* w = ctx.tree().first_in_role_as<game::World>("world");
    const size_t shown = w ? w->hosting.st().players.size() : 0;
    if (shown >= o.players) {
      if (players_since < 0) players_since = now;
    } else {
      players_since = -1;
    }
    if (!shot_taken && players_since >= 0 && now - players_since >= o.settle) {
      shot_taken = true;
      if (!eng::save_png(ctx.renderer().capture(), o.shot)) std::fprintf(stderr, "cannot save %s\n", o.shot.c_str());
      else std::printf("saved %s with %zu players\n", o.shot.c_str(), shown);
      std::fflush(stdout);
      if (o.quit_on_shot) ctx.request_quit();
    }
    const bool has_peers = !ctx.net().peers().empty();
    had_peer = had_peer || has_peers;
    if (o.quit_when_alone && shot_taken && had_peer && !has_peers) ctx.request_quit();
    if (o.quit_after > 0 && now - started >= o.quit_after) ctx.request_quit();
  });
  const int code = app->run();
  ctx.net().close();
  return code;
}
