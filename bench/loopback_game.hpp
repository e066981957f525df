// A host and some joiners of the shipped game in one process over loopback ENet, on one fake clock, stepped
// frame by frame; each machine's frame can be timed on its own in thread CPU time.
#pragma once
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "engine/net/net.hpp"
#include "engine/testing/harness.hpp"
#include "game/assembly/boot.hpp"
#include "game/assembly/world.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/session/game_session.hpp"

namespace benchkit {

inline double thread_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Resident memory of this process in MiB (/proc/self/statm).
inline double resident_mib() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

inline game::World* world_of(eng::testkit::Instance& i) { return i.tree().first_in_role_as<game::World>("world"); }

struct LoopbackGame {
  static eng::testkit::Harness::Opts options() {
    eng::testkit::Harness::Opts o;
    o.connect_timeout_sec = 10.0;
    return o;
  }

  explicit LoopbackGame(int joiner_count) : h(options()), host(h.add_host("host")) {
    game::boot(*host.ctx);
    auto& session = host.ctx->singleton<game::GameSession>();
    session.current_world_name = "Bench";
    session.new_world = true;
    game::open_world_screen(*host.ctx);
    for (int i = 0; i < joiner_count; ++i) {
      eng::testkit::Instance& j = h.add_instance("j" + std::to_string(i));
      game::boot(*j.ctx);
      game::join_world(*j.ctx, "127.0.0.1", h.host_port());
      joiners.push_back(&j);
    }
    const size_t players = size_t(joiner_count) + 1;
    ready = h.run_until(
        [&] {
          for (eng::testkit::Instance* i : h.instances()) {
            game::World* w = world_of(*i);
            if (!w || w->hosting.st().players.size() != players || !w->hosting.st().local_player.get()) return false;
          }
          return true;
        },
        3000);
    h.frames(120);  // the join bursts and the first chunks are behind us
  }

  // One frame of every machine; returns the host's thread CPU seconds for its own frame.
  double frame() {
    const double dt = 1.0 / 60;
    h.clock().advance(dt);
    double host_cpu = 0;
    for (eng::testkit::Instance* i : h.instances()) {
      if (i == &host) {
        const double t0 = thread_cpu_seconds();
        i->ctx->frame(dt);
        host_cpu = thread_cpu_seconds() - t0;
      } else {
        i->ctx->frame(dt);
      }
    }
    h.settle();
    ++frames;
    return host_cpu;
  }

  // Every player runs, turning each second and jumping now and then.
  void steer_running() {
    const bool left = (frames / 60) % 2 == 1;
    for (eng::testkit::Instance* i : h.instances()) {
      eng::Input& in = i->ctx->input();
      in.action_release(left ? "right" : "left");
      in.action_press(left ? "left" : "right");
      in.action_press("ui_run");
      if (frames % 45 == 0) in.action_press("jump");
      if (frames % 45 == 5) in.action_release("jump");
    }
  }

  uint64_t host_bytes_sent() {
    eng::Transport* t = host.net().transport();
    return t ? t->totals().bytes_sent : 0;
  }
  uint64_t host_datagrams_sent() {
    eng::Transport* t = host.net().transport();
    return t ? t->totals().datagrams_sent : 0;
  }

  eng::testkit::Harness h;
  eng::testkit::Instance& host;
  std::vector<eng::testkit::Instance*> joiners;
  bool ready = false;
  uint64_t frames = 0;
};

}  // namespace benchkit
