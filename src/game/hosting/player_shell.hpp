// A stand-in player body used until the full player object is wired in: a coloured box with a
// camera, owned by its peer, that can be teleported and respawned by the host.
#pragma once
#include "engine/net/rpc_table.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/entity2d.hpp"

namespace game::hosting {

class PlayerShell final : public eng::Entity2D {
 public:
  explicit PlayerShell(eng::PeerId pid);
  static void bind_rpcs(eng::RpcTable<PlayerShell>& t);

  eng::Camera* cam = nullptr;
  int kind = 0;

  void enter_tree() override { join_role("player"); }
  void draw(eng::DrawList& d) override;
  void cli_snap_teleport_to(eng::Vec2 pos) { position = pos; }
  void cli_respawn_at(eng::Vec2 pos, int64_t health, int64_t hunger, bool keep_inventory);
};

}  // namespace game::hosting
