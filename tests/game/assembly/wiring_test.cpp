// The world screen as the game builds it, on a host and on a joiner: every hook and interface is filled but
// those the list of hooks left for later names, and none of those is filled.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "engine/net/net.hpp"
#include "engine/testing/harness.hpp"
#include "game/assembly/boot.hpp"
#include "game/assembly/hook_catalog.hpp"
#include "game/assembly/unset_hooks.hpp"
#include "game/assembly/world.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/session/game_session.hpp"

namespace {

using eng::testkit::Harness;
using eng::testkit::Instance;

game::World* world(Instance& i) { return i.tree().first_in_role_as<game::World>("world"); }

// Hook name -> filled on every copy it was found on.
std::map<std::string, bool> filled_by_name(game::World& w) {
  std::map<std::string, bool> out;
  for (const game::HookState& s : game::hook_states(w)) {
    auto [it, fresh] = out.emplace(s.name, s.set);
    if (!fresh) it->second = it->second && s.set;
  }
  return out;
}

TEST(Wiring, EveryHookOfTheWorldScreenIsFilledButThoseLeftForLater) {
  std::set<std::string_view> listed;
  for (const game::UnsetHook& u : game::UNSET_HOOKS) {
    EXPECT_TRUE(listed.insert(u.hook).second) << u.hook << " is listed twice";
    EXPECT_FALSE(u.fills.empty()) << u.hook << " names nothing that fills it";
  }

  Harness::Opts o;
  o.connect_timeout_sec = 5.0;
  Harness h(o);
  Instance& host = h.add_host("host");
  Instance& joiner = h.add_instance("joiner");
  // As the game starts: boot, then the lobby's hand-over and the host's and joiner's entry points.
  game::boot(*host.ctx);
  game::boot(*joiner.ctx);
  auto& session = host.ctx->singleton<game::GameSession>();
  session.current_world_name = "Wired";
  session.new_world = true;
  game::open_world_screen(*host.ctx);
  game::join_world(*joiner.ctx, "127.0.0.1", h.host_port());
  ASSERT_TRUE(h.run_until([&] {
    return world(host) && world(joiner) && world(host)->hosting.st().players.size() == 2 &&
           world(joiner)->hosting.st().players.size() == 2;
  }, 1200));
  h.frames(30);

  for (Instance* i : {&host, &joiner}) {
    SCOPED_TRACE(i->tag);
    const std::map<std::string, bool> hooks = filled_by_name(*world(*i));
    std::string unexpected_empty, listed_but_filled;
    for (const auto& [name, set] : hooks) {
      if (!set && !listed.contains(name)) unexpected_empty += "  " + name + "\n";
      if (set && listed.contains(name)) listed_but_filled += "  " + name + "\n";
    }
    EXPECT_TRUE(unexpected_empty.empty()) << "empty, and not in unset_hooks.hpp:\n" << unexpected_empty;
    EXPECT_TRUE(listed_but_filled.empty()) << "filled now: remove from unset_hooks.hpp:\n" << listed_but_filled;
    for (std::string_view name : listed)
      EXPECT_TRUE(hooks.contains(std::string(name))) << name << " is no hook of the catalogue";
  }
}

}  // namespace
