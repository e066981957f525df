// The host's creature behaviour pinned: a known-answer digest of a bug and fish population's trace (positions,
// hit points, dead flags) over a few hundred host frames, stepped through the world's own loop at night, with
// players placed so that bugs on the host's screen, bugs chasing a player and bugs nobody sees all run. A change
// to how bugs or fish move, decide, fade or die shows here, however small.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/creatures/bug.hpp"
#include "game/creatures/creatures.hpp"
#include "game/creatures/fish.hpp"
#include "game/creatures/creature_spots.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/world_model/biome_layout.hpp"

namespace {

using namespace hosting_test;

// 64-bit FNV-1a over the raw bytes of each value folded in.
struct Digest {
  uint64_t h = 14695981039346656037ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void add(T v) {
    bytes(&v, sizeof v);
  }
  void add(eng::Vec2 v) {
    add(std::bit_cast<uint64_t>(v.x));
    add(std::bit_cast<uint64_t>(v.y));
  }
};

using creatures_test::first_canal_chunk;
using creatures_test::spot_in_chunk;

TEST(CreatureTracePin, HostPopulationTraceIsFrozen) {
  // Regenerate after an intended change of behaviour: run this test and take the digest it prints.
  constexpr uint64_t TRACE_DIGEST = 5484433338171859421u;

  Harness::Opts o = opts();
  o.real_enet = false;
  Harness h(o);
  Instance& host = host_world(h);
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 1); })) << log_of(host);
  game::World& w = *world(host);
  auto& st = w.creatures.st();
  const int canal = first_canal_chunk(w);
  ASSERT_NE(canal, 0);
  // The host's own player in the plain land (the bugs on its screen); one player without a machine in the canal
  // (fish) and one in the plain land farther left, so that many bugs nobody sees step off screen or stay frozen
  // while the ones beside the players chase.
  for (eng::PeerId pid : {eng::PeerId(201), eng::PeerId(202)}) w.hosting._server_spawn_player(pid, 0, {0, 0});
  w.hosting._server_dev_tp_coords(host.net().unique_id(), spot_in_chunk(w, -6));
  w.hosting._server_dev_tp_coords(201, spot_in_chunk(w, canal));
  w.hosting._server_dev_tp_coords(202, spot_in_chunk(w, -12));
  h.frames(120);
  // Then into a cave of its neighbourhood, where the most cave bugs would be on its screen.
  const eng::Vec2 home = spot_in_chunk(w, -6);
  const game::creatures::BugRecord* cave = nullptr;
  int crowd = 0;
  for (const auto& [id, rec] : st._server_bugs) {
    if (!rec.is_cave || std::abs(rec.pos.x - home.x) > 64 * 74.0) continue;
    int n = 0;
    for (const auto& [other, o] : st._server_bugs)
      n += std::abs(o.pos.x - rec.pos.x) < 600 && std::abs(o.pos.y - rec.pos.y) < 320;
    if (n > crowd) crowd = n, cave = &rec;
  }
  ASSERT_NE(cave, nullptr);
  w.hosting._server_dev_tp_coords(host.net().unique_id(), cave->pos + eng::Vec2{0, -20});
  h.frames(30);
  h.clock().advance(300);  // night: the surface bugs come
  h.frames(30);

  Digest d;
  size_t seen_frames = 0, unseen_frames = 0, chasing_frames = 0;
  for (int frame = 0; frame < 300; ++frame) {
    h.frame();
    bool seen = false, unseen = false, chasing = false;
    for (const auto& [id, rec] : st._server_bugs) {
      d.add(id);
      d.add(rec.pos);
      d.add(rec.hp);
      d.add(rec.dead);
      (st._bug_viewers.contains(id) ? seen : unseen) = true;
      if (auto it = st.bugs.find(id); it != st.bugs.end())
        if (const auto* b = it->second.get()) chasing = chasing || b->chasing();
    }
    for (const auto& [id, rec] : st._server_fishes) {
      d.add(id);
      d.add(rec.hp);
      d.add(rec.dead);
      if (auto it = st.fishes.find(id); it != st.fishes.end())
        if (const auto* f = it->second.get()) d.add(f->global_position());
    }
    seen_frames += seen;
    unseen_frames += unseen;
    chasing_frames += chasing;
  }
  // Both paths of the bug's step ran throughout, and fish swam.
  EXPECT_GT(seen_frames, 250u);
  EXPECT_GT(unseen_frames, 250u);
  EXPECT_GT(chasing_frames, 0u);
  EXPECT_FALSE(st._server_fishes.empty());
  EXPECT_EQ(d.h, TRACE_DIGEST) << "the creature trace changed; if on purpose, set TRACE_DIGEST to " << d.h;
}

}  // namespace
