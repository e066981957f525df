// The host's creature step: sixteen players spread over the world at night, every chunk near them seeded with
// its cave and surface bugs, the canal's fish; the bugs on some player's screen seen (all_seen:0, the usual
// case) or every bug seen (all_seen:1, the costliest). One iteration is one fixed step of every bug and fish
// plus the host's per-frame bookkeeping (index pass, vacuum, reconcile, safety tick, night test).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/render/viewport.hpp"
#include "game/assembly/world.hpp"
#include "game/creatures/bug.hpp"
#include "game/creatures/fish.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/session/game_session.hpp"

namespace {

constexpr int PLAYERS = 16;

eng::Vec2 surface_spot(game::World& w, int cx) {
  const auto surf = w.terrain._surface_y_map_for_chunk({cx, 0});
  return {(cx * 64 + 32) * 74.0 + 37, (surf[32] - 3) * 74.0};
}

struct StepTimes {
  double index = 0, bugs = 0, fish = 0, vacuum = 0, frame_end = 0;
};

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// One host frame of the creatures: the index pass, a fixed step of every live bug and fish, the vacuum with
// the reconcile, then the safety tick and the night test. Kept out of line so that a profiler can count it
// alone (callgrind --toggle-collect=*creature_frame*).
[[gnu::noinline]] void creature_frame(game::World& w, const std::vector<eng::NodeRef<game::creatures::Bug>>& bugs,
                                      const std::vector<eng::NodeRef<game::creatures::Fish>>& fishes, StepTimes& t) {
  constexpr double dt = 1.0 / 60;
  const double a = now();
  w.creatures.host_frame_start();
  const double b = now();
  for (const auto& ref : bugs)
    if (auto* bug = ref.get(); bug && !bug->dead()) bug->_physics_step(dt);
  const double c = now();
  for (const auto& ref : fishes)
    if (auto* fish = ref.get(); fish && !fish->dead()) fish->_physics_step(dt);
  const double d = now();
  w.creatures._vacuum_dead_chunks_and_bugs();
  const double e = now();
  w.creatures.host_frame_end();
  const double f = now();
  t.index += b - a;
  t.bugs += c - b;
  t.fish += d - c;
  t.vacuum += e - d;
  t.frame_end += f - e;
}

void BM_HostCreatureStep(benchmark::State& state) {
  const auto data = std::filesystem::temp_directory_path() / "vorble-creature-bench";
  std::filesystem::remove_all(data);
  auto clock = std::make_shared<eng::FakeClock>();
  eng::ContextOptions opts;
  opts.entropy_seed = 1;
  opts.clock = clock;
  opts.user_data_root = data;
  eng::Context ctx(opts);
  ctx.viewport().set_drawing_enabled(false);
  ctx.net().create_offline_server();
  auto& session = ctx.singleton<game::GameSession>();
  session.current_world_name = "Bench";
  session.new_world = true;
  session.world_seed = 123456;
  session.appearance_seed = 98765;
  game::open_world_screen(ctx);
  auto* w = ctx.tree().first_in_role_as<game::World>("world");
  for (int i = 0; i < 30; ++i) ctx.frame(1.0 / 60);
  // Sixteen players four chunks apart, from the start leftward through the canal: no two share a chunk they
  // keep alive, so 48 chunks get their cave and surface bugs, and the canal chunks among them their fish.
  for (int i = 1; i < PLAYERS; ++i) w->hosting._server_spawn_player(eng::PeerId(100 + i), 0, {0, 0});
  int k = 0;
  for (const auto& [pid, ref] : w->hosting.st().players.entries())
    w->hosting._server_dev_tp_coords(pid, surface_spot(*w, -4 * ++k));
  for (int i = 0; i < 30; ++i) ctx.frame(1.0 / 60);
  clock->advance(300);  // night: the surface bugs come
  for (int i = 0; i < 30; ++i) ctx.frame(1.0 / 60);

  auto& st = w->creatures.st();
  // Who sees what: the bugs on some player's screen (1280 x 720 around it), as the screens report them; or
  // every bug, the stress case.
  const bool all_seen = state.range(0) == 1;
  st._bug_viewers.clear();
  for (const auto& [id, rec] : st._server_bugs)
    for (const auto& [pid, ref] : w->hosting.st().players.entries()) {
      const eng::Vec2 d = rec.pos - ref.get()->global_position();
      if (all_seen || (std::abs(d.x) < 640 && std::abs(d.y) < 360)) st._bug_viewers[id].insert(pid);
    }
  // Handles, not pointers: a bug that walks into a chunk nobody keeps is despawned by the index pass.
  std::vector<eng::NodeRef<game::creatures::Bug>> bugs;
  std::vector<eng::NodeRef<game::creatures::Fish>> fishes;
  for (auto& [id, ref] : st.bugs) bugs.push_back(ref);
  for (auto& [id, ref] : st.fishes) fishes.push_back(ref);
  size_t surface = 0;
  game::creatures::ChunkFlags bug_chunks;
  for (const auto& [id, rec] : st._server_bugs) {
    surface += rec.is_cave ? 0 : 1;
    bug_chunks.insert(rec.cc.value_or(w->terrain._chunk_of_world_pos(rec.pos)));
  }

  StepTimes t;
  for (auto _ : state) creature_frame(*w, bugs, fishes, t);
  const double per = 1000.0 / double(state.iterations());
  state.counters["index_ms"] = t.index * per;
  state.counters["bugs_ms"] = t.bugs * per;
  state.counters["fish_ms"] = t.fish * per;
  state.counters["vacuum_ms"] = t.vacuum * per;
  state.counters["safety_night_ms"] = t.frame_end * per;
  state.counters["bugs"] = double(bugs.size());
  state.counters["surface_bugs"] = double(surface);
  state.counters["fish"] = double(fishes.size());
  state.counters["bug_chunks"] = double(bug_chunks.size());
  state.counters["players"] = double(w->hosting.st().players.size());
  state.counters["seen"] = double(st._bug_viewers.size());
  std::filesystem::remove_all(data);
}
// A fixed four seconds of the game (240 frames), so that every run steps the population through the same
// frames and a profiler counts the same work.
constexpr int FRAMES = 240;
BENCHMARK(BM_HostCreatureStep)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"all_seen"})
    ->Iterations(FRAMES)
    ->Unit(benchmark::kMillisecond);

}  // namespace
