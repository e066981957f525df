// The stand-in player body: drawing, teleports and respawns.
#include "game/hosting/player_shell.hpp"

#include <string>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"

namespace game::hosting {

namespace {
// The box runs from x = -24 to 24 and from y = -100 to 0, so position is the middle of its y = 0
// edge; the name is drawn 12 beyond the opposite edge.
constexpr double HALF_W = 24, HEIGHT = 100;
}

PlayerShell::PlayerShell(eng::PeerId pid) : eng::Entity2D("Player_" + std::to_string(pid)) {
  set_owner_peer(pid);
  cam = make_child<eng::Camera>("Camera");
}

void PlayerShell::bind_rpcs(eng::RpcTable<PlayerShell>& t) {
  t.bind("cli_respawn_at", {eng::RpcMode::AnyPeer, false, eng::Transfer::Reliable}, &PlayerShell::cli_respawn_at);
}

void PlayerShell::draw(eng::DrawList& d) {
  // The unsigned product wraps, which spreads neighbouring ids over different colours. Peer 1
  // gives 2654435761, whose shifted parts leave 139, 3 and 8, so its body is (219, 83, 88).
  const uint32_t h = uint32_t(owner_peer()) * 2654435761u;
  const eng::Color body = eng::Color::rgb8(80 + (h >> 8) % 150, 80 + (h >> 16) % 150, 80 + (h >> 24) % 150);
  d.rect({-HALF_W, -HEIGHT, 2 * HALF_W, HEIGHT}, body);
  d.rect({-HALF_W + 8, -HEIGHT + 18, 12, 12}, eng::Color::rgb8(250, 250, 250));
  d.rect({HALF_W - 20, -HEIGHT + 18, 12, 12}, eng::Color::rgb8(250, 250, 250));
  d.text_outlined(ctx().assets().default_font(), {-60, -HEIGHT - 12}, name(), 22, eng::Color::rgb8(255, 255, 255), 2,
                  eng::Color::rgb8(0, 0, 0), eng::HAlign::Center, 120);
}

void PlayerShell::cli_respawn_at(eng::Vec2 pos, int64_t, int64_t, bool) { position = pos; }

}  // namespace game::hosting
