// The world object's developer console: the masked command box, its editing keys, submitting a line,
// the requests a joiner sends to the host, and the host's actions for every command.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/types.hpp"
#include "engine/net/rpc_table.hpp"
#include "engine/scene/node_ref.hpp"
#include "game/hosting/console_lockout.hpp"
#include "game/hosting/dev_command.hpp"
#include "game/world_model/tiles.hpp"

namespace eng {
class Context;
class Entity2D;
class TextField;
struct InputEvent;
}  // namespace eng

namespace world_model {
class Terrain;
}

namespace game {

class PlayerWorld;

namespace hosting {

class Hosting;

inline constexpr double DEV_MAX_ABS_POSITION_PX = 1.0e9;

struct ConsoleHooks {
  // `cli_give_item` (item, count) to the target player's machine.
  std::function<void(eng::Entity2D& target, int item, int count)> give_item;
  // One built cell on the host: the tile, the edit record and `cli_set_cell` to every peer. Empty: the
  // host's tile layer and edit record only.
  std::function<void(world_model::Cell, world_model::AtlasCoords)> set_cell;
};

class DevConsole {
 public:
  // `world`: the world object (the box goes on its screen's HUD); `players`: this machine's input lock.
  DevConsole(eng::Entity2D& world, Hosting& hosting, PlayerWorld& players, world_model::Terrain& terrain);

  ConsoleHooks hooks;
  // DEV_PASSWORD: taken from the environment when the box is made; empty refuses everything.
  std::string dev_password;

  static void register_rpcs(eng::RpcPart<DevConsole>& t);

  // Start-up step: the hidden box under the HUD layer, its key routing and its submit event.
  void _ensure_command_box();
  void _connect_cmd_box_signals();

  // The console keys of the world's input handler. True while the box is shown: the world's other
  // input handling is then skipped.
  bool world_input(eng::InputEvent& ev);

  void open_command_box(bool add_leading_slash = false);
  void close_command_box();
  void _on_cmd_submit(const std::string& shown_text);
  // True when the command ran (host) or was sent (joiner); false after an error in the hint.
  bool _handle_dev_command(std::string_view line);
  void _show_cmd_error(const std::string& message);
  void _show_cmd_info(const std::string& message);

  eng::TextField* box() const;
  bool box_shown() const;
  const std::string& raw_line() const { return _cmd_raw; }

  // Requests from a joiner's console; the host acts only on the right password.
  void srv_dev_give_token(const std::string& pw, const std::string& token, int64_t item, int64_t count);
  void srv_dev_tp_coords(const std::string& pw, const std::string& token, int64_t x, int64_t y);
  void srv_dev_tp_to_player(const std::string& pw, const std::string& token, const std::string& dest);
  void srv_dev_set_infinitejumping(const std::string& pw, const std::string& token, const std::string& flag);
  void srv_dev_set_maxfall(const std::string& pw, const std::string& token, const std::string& blocks);
  void srv_dev_set_camerazoom(const std::string& pw, const std::string& token, const std::string& zoom);
  void srv_dev_build_coords(const std::string& pw, int64_t item, int64_t w, int64_t h, int64_t x, int64_t y);
  void srv_dev_build_at(const std::string& pw, int64_t item, int64_t w, int64_t h, const std::string& token);
  void srv_dev_get_cpos(const std::string& pw, const std::string& token);

 private:
  void _on_cmd_gui_input(eng::InputEvent& ev);
  void _refresh_masked_view_and_focus(bool caret_at_end = false);
  void replace_span(int from, int to, std::string_view text);
  // The host's part of a command: nothing on success, else the error for the hint.
  std::optional<std::string> run_on_host(const DevCommand& c, eng::PeerId issuer);
  void send_request(const DevCommand& c);
  // The host's gate for a request: its own role, the lockouts of the sender and of its address, and the
  // password.
  bool request_allowed(const std::string& pw);
  std::optional<eng::PeerId> resolve(std::string_view token, eng::PeerId issuer) const;
  void build(int item, int w, int h, world_model::Cell anchor);
  eng::Context& ctx() const;

  eng::Entity2D& w_;
  Hosting& hosting_;
  PlayerWorld& players_;
  world_model::Terrain& terrain_;
  eng::NodeRef<eng::TextField> box_;
  std::string _cmd_raw;
  std::optional<int> _cmd_caret_pending;
  bool _cmd_updating = false;
  ConsoleLockout lockout_;
};

}  // namespace hosting
}  // namespace game
