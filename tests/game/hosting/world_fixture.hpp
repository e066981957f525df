// Hosting and joining real world screens over loopback in one process, for the hosting tests.
#pragma once
#include <string>

#include "engine/net/net.hpp"
#include "engine/testing/harness.hpp"
#include "game/session/game_session.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/assembly/world.hpp"

namespace hosting_test {

using eng::testkit::Harness;
using eng::testkit::Instance;

inline constexpr int64_t WORLD_SEED = 123456, APPEARANCE_SEED = 98765;

inline game::World* world(Instance& i) { return i.tree().first_in_role_as<game::World>("world"); }
inline game::hosting::HostingState& hs(Instance& i) { return world(i)->hosting.st(); }

inline Harness::Opts opts(double dt = 1.0 / 60) {
  Harness::Opts o;
  o.dt = dt;
  o.connect_timeout_sec = 5.0;
  return o;
}

// The lobby's hand-over for a world, then the host's world screen.
inline void set_session(Instance& i, const std::string& name, bool new_world) {
  auto& s = i.ctx->singleton<game::GameSession>();
  s.current_world_name = name;
  s.new_world = new_world;
  s.world_seed = WORLD_SEED;
  s.appearance_seed = APPEARANCE_SEED;
}

inline Instance& host_world(Harness& h, const std::string& name = "Alpha", bool new_world = true) {
  Instance& host = h.add_host("host");
  host.net().set_trace(true);
  set_session(host, name, new_world);
  game::open_world_screen(*host.ctx);
  return host;
}

inline Instance& join(Harness& h, const std::string& tag) {
  Instance& c = h.add_instance(tag);
  game::join_world(*c.ctx, "127.0.0.1", h.host_port());
  return c;
}

inline bool has_players(Instance& i, size_t n) { return world(i) && hs(i).players.size() == n; }

// Builds the mountain's middle chunk on a hosting world, which raises the summit set-piece the
// first time; returns the chunk's index.
inline int build_summit_chunk(game::World& w) {
  const int cx = w.terrain._vorblemountain_left_threshold() + 3;
  w.terrain._generate_chunk({cx, 0});
  return cx;
}

}  // namespace hosting_test

namespace hosting_test {
// Every log line of an instance, for failure messages.
inline std::string log_of(Instance& i) {
  std::string out;
  for (const auto& l : i.ctx->log().lines()) out += "[" + i.tag + "] " + l.text + "\n";
  return out;
}
}  // namespace hosting_test
