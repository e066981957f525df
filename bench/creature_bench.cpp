// The host's creature step: sixteen players spread over the world at night, every chunk near them seeded with
// its cave and surface bugs, the canal's fish, and every bug seen (the costliest case). One iteration is one
// fixed step of every bug and fish plus the host's per-frame bookkeeping (index pass, vacuum, reconcile, safety
// tick, night test).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "engine/core/clock.hpp"
#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/render/viewport.hpp"
#include "game/assembly/world.hpp"
#include "game/creatures/bug.hpp"
#include "game/creatures/fish.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/session/game_session.hpp"
#include "game/world_model/biome_layout.hpp"

namespace {

constexpr int PLAYERS = 16;

eng::Vec2 surface_spot(game::World& w, int cx) {
  const auto surf = w.terrain._surface_y_map_for_chunk({cx, 0});
  return {(cx * 64 + 32) * 74.0 + 37, (surf[32] - 3) * 74.0};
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
  // Two players at the canal, the others four chunks apart to the left of the start.
  int canal = 0;
  for (int cx = -3; cx > -2000 && !canal; --cx)
    if (w->terrain._biome_for_chunk({cx, 0}) == world_model::BIOME_QUARROW_CANAL) canal = cx;
  std::vector<eng::Entity2D*> players;
  for (int i = 1; i < PLAYERS; ++i) w->hosting._server_spawn_player(eng::PeerId(100 + i), 0, {0, 0});
  int k = 0;
  for (const auto& [pid, ref] : w->hosting.st().players.entries()) {
    const int cx = k < 2 && canal ? canal + k : -4 * (k + 1);
    w->hosting._server_dev_tp_coords(pid, surface_spot(*w, cx));
    ++k;
  }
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
  std::vector<game::creatures::Bug*> bugs;
  std::vector<game::creatures::Fish*> fishes;
  for (auto& [id, ref] : st.bugs)
    if (auto* b = ref.get()) bugs.push_back(b);
  for (auto& [id, ref] : st.fishes)
    if (auto* f = ref.get()) fishes.push_back(f);
  size_t surface = 0;
  for (const auto& [id, rec] : st._server_bugs) surface += rec.is_cave ? 0 : 1;

  const double dt = 1.0 / 60;
  double t[5] = {0,0,0,0,0};
  auto now = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
  for (auto _ : state) {
    double a = now();
    w->creatures.host_frame_start();
    double b1 = now();
    for (auto* b : bugs)
      if (!b->dead()) b->_physics_step(dt);
    double c = now();
    for (auto* f : fishes)
      if (!f->dead()) f->_physics_step(dt);
    double d = now();
    w->creatures._vacuum_dead_chunks_and_bugs();
    double e = now();
    w->creatures.host_frame_end();
    double f2 = now();
    t[0] += b1 - a; t[1] += c - b1; t[2] += d - c; t[3] += e - d; t[4] += f2 - e;
  }
  const char* parts[] = {"index_ms", "bugs_ms", "fish_ms", "vacuum_ms", "safety_night_ms"};
  for (int i = 0; i < 5; ++i) state.counters[parts[i]] = t[i] / double(state.iterations()) * 1000;
  state.counters["bugs"] = double(bugs.size());
  state.counters["surface_bugs"] = double(surface);
  state.counters["fish"] = double(fishes.size());
  state.counters["players"] = double(w->hosting.st().players.size());
  state.counters["seen"] = double(st._bug_viewers.size());
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_HostCreatureStep)->Arg(0)->Arg(1)->ArgNames({"all_seen"})->Unit(benchmark::kMillisecond);

}  // namespace
