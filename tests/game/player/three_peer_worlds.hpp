// A host and two joiners over loopback, each with a bare world object holding all three players.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/testing/harness.hpp"
#include "game/player/peer_identity.hpp"
#include "game/player/player.hpp"
#include "game/assembly/world.hpp"

namespace player_test {

struct ThreePeerWorlds {
  using Instance = eng::testkit::Instance;
  // `setup` runs on each machine with its new world before the players are made; players stand at
  // (x0 + 100 i, -50000), high above any ground. Without `real_enet` the peers meet in memory, where a test
  // can lose chosen packets.
  ThreePeerWorlds(std::function<void(eng::Context&)> boot, const std::function<void(Instance&, game::World&)>& setup,
                  double x0, bool real_enet = true)
      : h([&] {
          eng::testkit::Harness::Opts o;
          o.boot = std::move(boot);
          o.real_enet = real_enet;
          return o;
        }()) {
    EXPECT_TRUE(h.run_until_connected());
    ids = {host.net().unique_id(), c1.net().unique_id(), c2.net().unique_id()};
    for (Instance* in : all) {
      game::World* w = in->screen()->add(std::make_unique<game::World>());
      if (setup) setup(*in, *w);
      for (size_t i = 0; i < ids.size(); ++i)
        w->hosting.st().players.put(ids[i], game::make_player(*w, ids[i], 0, {x0 + 100.0 * double(i), -50000}));
      worlds[in] = w;
    }
  }
  game::Player* player(Instance& on, eng::PeerId pid) { return game::player_by_peer(*worlds[&on], pid); }

  eng::testkit::Harness h;
  Instance& host = h.add_host();
  Instance& c1 = h.add_client("c1");
  Instance& c2 = h.add_client("c2");
  std::vector<Instance*> all{&host, &c1, &c2};
  std::map<Instance*, game::World*> worlds;
  std::vector<eng::PeerId> ids;
};

}  // namespace player_test
