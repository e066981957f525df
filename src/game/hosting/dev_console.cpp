// The command box and its masked editing, submission, the joiner's requests and the host's actions.
#include "game/hosting/dev_console.hpp"

#include "engine/core/utf8.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"
#include "engine/net/net.hpp"
#include "engine/platform/clipboard.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "engine/ui/text_field.hpp"
#include "game/hosting/world_hosting.hpp"
#include "game/hosting/world_hud.hpp"
#include "game/player/player.hpp"
#include "game/player/vitals_world.hpp"
#include "game/world_model/items.hpp"
#include "game/player/player_world.hpp"
#include "game/world_model/terrain.hpp"

namespace game::hosting {

namespace {

// The line being typed lives in `_cmd_raw`, while the text field holds only its masked form: each
// editing key changes the raw line by character span, and the masked view is then rebuilt from it.
// On submission the line is trimmed, the box closed and the command parsed. The host runs the
// result in `run_on_host`; a joiner sends it to the matching `srv_dev_` method, which checks the
// sender with `request_allowed` before acting. `_ensure_command_box` must come first, because it
// reads the password and makes the box; until then opening and submitting do nothing.
constexpr const char* BOX_NAME = "CommandBox";
constexpr const char* BOX_FONT = "Shag-Lounge.otf";
constexpr int BOX_FONT_PX = 20;
constexpr int BOX_CARET_PX = 2;
constexpr double BOX_TOP_PX = 64, BOX_WIDTH_PX = 640, BOX_HEIGHT_PX = 36;

namespace k = eng::keys;
// Two bits, so a test with & is non-zero when either one is set.
constexpr uint16_t MOD_META = 0x0C00;
constexpr int32_t LALT = k::scancode_key(226), RALT = k::scancode_key(230);
constexpr int32_t LMETA = k::scancode_key(227), RMETA = k::scancode_key(231);
constexpr int32_t MODIFIER_KEYS[] = {k::LSHIFT, k::RSHIFT, k::LCTRL, k::RCTRL, LALT, RALT, LMETA, RMETA};

bool is_enter(int32_t key) { return key == k::ENTER || key == k::KP_ENTER; }
bool is_modifier(int32_t key) {
  return std::find(std::begin(MODIFIER_KEYS), std::end(MODIFIER_KEYS), key) != std::end(MODIFIER_KEYS);
}

// %g keeps six significant digits, so large positions are rounded in the log: 1234567 prints as
// 1.23457e+06.
std::string pos_text(eng::Vec2 v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%g, %g)", v.x, v.y);
  return buf;
}

std::string with_token(const char* prefix, std::string_view token) { return std::string(prefix) + std::string(token); }

// Limits each axis to DEV_MAX_ABS_POSITION_PX on either side of zero, so a typed or received
// 5000000000 becomes 1.0e9 before it is used as a position or turned into a cell.
eng::Vec2 clamped_position(int64_t x, int64_t y) {
  auto c = [](int64_t v) { return std::clamp(double(v), -DEV_MAX_ABS_POSITION_PX, DEV_MAX_ABS_POSITION_PX); };
  return {c(x), c(y)};
}

// Saturates instead of wrapping: a plain cast would typically turn 4294967297 into 1, an
// acceptable width, while this gives INT32_MAX, which the later range checks can refuse.
int clamp32(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// Keeps references only, so the world, hosting, players and terrain must outlive the console. No
// box exists yet and the password is still empty.
DevConsole::DevConsole(eng::Entity2D& world, Hosting& hosting, PlayerWorld& players, world_model::Terrain& terrain)
    : w_(world), hosting_(hosting), players_(players), terrain_(terrain) {}

eng::Context& DevConsole::ctx() const { return w_.ctx(); }

// The names and argument types here must agree with the calls in `send_request`. Whole numbers
// travel as int64_t, and the receiving methods narrow them to the command's int fields.
void DevConsole::register_rpcs(eng::RpcPart<DevConsole>& t) {
  using eng::RpcMode, eng::Transfer;
  // Requests may be lost and are sent again by hand; the teleport echo is superseded by the owner's stream.
  const eng::RpcSpec to_host_u{RpcMode::AnyPeer, false, Transfer::Unreliable, DEV_REQUESTS_PER_SEC};
  using S = std::string;
  t.bind_call<int64_t, eng::Vec2>("rpc_force_position", to_host_u,
                                  [](DevConsole& c, int64_t pid, eng::Vec2 p) { c.hosting_.rpc_force_position(pid, p); });
  t.bind_call<S, S, int64_t, int64_t>("srv_dev_give_token", to_host_u,
                                      [](DevConsole& c, const S& pw, const S& tok, int64_t i, int64_t n) {
                                        c.srv_dev_give_token(pw, tok, i, n);
                                      });
  t.bind_call<S, S, int64_t, int64_t>(
      "srv_dev_tp_coords", to_host_u,
      [](DevConsole& c, const S& pw, const S& tok, int64_t x, int64_t y) { c.srv_dev_tp_coords(pw, tok, x, y); });
  t.bind_call<S, S, S>("srv_dev_tp_to_player", to_host_u, [](DevConsole& c, const S& pw, const S& a, const S& b) {
    c.srv_dev_tp_to_player(pw, a, b);
  });
  t.bind_call<S, S, S>("srv_dev_set_infinitejumping", to_host_u, [](DevConsole& c, const S& pw, const S& a, const S& v) {
    c.srv_dev_set_infinitejumping(pw, a, v);
  });
  t.bind_call<S, S, S>("srv_dev_set_maxfall", to_host_u, [](DevConsole& c, const S& pw, const S& a, const S& v) {
    c.srv_dev_set_maxfall(pw, a, v);
  });
  t.bind_call<S, S, S>("srv_dev_set_camerazoom", to_host_u, [](DevConsole& c, const S& pw, const S& a, const S& v) {
    c.srv_dev_set_camerazoom(pw, a, v);
  });
  t.bind_call<S, int64_t, int64_t, int64_t, int64_t, int64_t>(
      "srv_dev_build_coords", to_host_u,
      [](DevConsole& c, const S& pw, int64_t i, int64_t bw, int64_t bh, int64_t x, int64_t y) {
        c.srv_dev_build_coords(pw, i, bw, bh, x, y);
      });
  t.bind_call<S, int64_t, int64_t, int64_t, S>(
      "srv_dev_build_at", to_host_u,
      [](DevConsole& c, const S& pw, int64_t i, int64_t bw, int64_t bh, const S& tok) {
        c.srv_dev_build_at(pw, i, bw, bh, tok);
      });
  t.bind_call<S, S>("srv_dev_get_cpos", to_host_u,
                    [](DevConsole& c, const S& pw, const S& tok) { c.srv_dev_get_cpos(pw, tok); });
}

// --- The box --------------------------------------------------------------------------------------

eng::TextField* DevConsole::box() const { return box_.get(); }

bool DevConsole::box_shown() const {
  eng::TextField* b = box();
  return b && b->visible;
}

// Repeated calls are harmless: once the box exists this returns at once, and the password is not
// read again.
void DevConsole::_ensure_command_box() {
  if (box()) return;
  const char* env = std::getenv(DEV_PASSWORD_ENV);
  // `getenv` gives null for an unset variable, and a std::string must not be built from null.
  dev_password = env ? env : "";
  // The HUD is looked for beside the world object, under its parent; a world without a parent
  // holds the HUD itself.
  eng::Node* holder = w_.parent() ? w_.parent() : &w_;
  auto* hud = dynamic_cast<eng::ScreenLayer*>(holder->find("HUD"));
  // Also reached when a node named "HUD" exists but is not a ScreenLayer, since the cast then
  // gives null.
  if (!hud) hud = holder->make_child<eng::ScreenLayer>("HUD", HUD_LAYER, false);
  auto* b = hud->make_child<eng::TextField>(BOX_NAME);
  b->visible = false;
  b->focusable = true;
  b->font = ctx().assets().font(BOX_FONT);
  if (!b->font) b->font = ctx().assets().default_font();
  b->font_size = BOX_FONT_PX;
  b->caret_width = BOX_CARET_PX;
  b->placeholder = CMD_HINT_START;
  // Centred along the top edge, again after every resize of the window.
  auto place = [c = &ctx(), b] {
    // A view 1280 wide puts the left edge at (1280 - 640) / 2 = 320. One 500 wide would give -70,
    // so the box stays at 0 and runs past the right edge instead.
    const double view_w = c->viewport().size().to_vec2().x;
    b->set_rect({{std::max(0.0, (view_w - BOX_WIDTH_PX) / 2), BOX_TOP_PX}, {BOX_WIDTH_PX, BOX_HEIGHT_PX}});
  };
  // The signal reports later changes only, so the first placement is made by hand.
  place();
  // The lambda holds a bare pointer to the box, so the connection is bound to the box's lifetime;
  // the next one captures the console and is bound to the world's.
  ctx().viewport().size_changed.connect(place, b->lifetime());
  b->gui_input_signal.connect([this](eng::InputEvent& ev) { _on_cmd_gui_input(ev); }, w_.lifetime());
  box_ = b->ref_as<eng::TextField>();
}

// Needs the box, so call it after `_ensure_command_box`; without one it connects nothing and
// reports nothing.
void DevConsole::_connect_cmd_box_signals() {
  if (eng::TextField* b = box())
    b->text_submitted.connect([this](const std::string& shown) { _on_cmd_submit(shown); }, w_.lifetime());
}

bool DevConsole::world_input(eng::InputEvent& ev) {
  if (ev.kind == eng::InputEvent::Kind::Key && ev.pressed && !ev.echo) {
    eng::TextField* b = box();
    // The focus test matters: a box that is visible but has lost focus falls through to the open
    // action below, which gives it the focus back.
    if (b && b->visible && b->has_focus()) {
      if (is_enter(ev.keycode)) {
        ev.accept();
        _on_cmd_submit(b->text);
      } else if (ev.keycode == k::ESCAPE) {
        ev.accept();
        close_command_box();
      }
    } else if (ctx().input().event_is_action(ev, "open_command")) {
      ev.accept();
      open_command_box(true);
    }
  }
  // Read after the key was handled: the key that opens the box already gives true, and the Escape
  // that closes it gives false, although that event is accepted.
  return box_shown();
}

void DevConsole::open_command_box(bool add_leading_slash) {
  eng::TextField* b = box();
  if (!b) return;
  // Opening an open box only returns the focus to it; the line typed so far is kept.
  if (b->visible) {
    b->grab_focus();
    return;
  }
  b->visible = true;
  b->editable = true;
  // After a refused command the box reopens without the slash, leaving the text empty for the
  // placeholder that carries the error.
  _cmd_raw = add_leading_slash ? "/" : "";
  set_local_input_locked(players_, true);
  _refresh_masked_view_and_focus(true);
}

// Clears the raw line, password included, so a caller that still needs the text must copy it
// first. The placeholder is left alone, which lets a message outlive the closing. Player input is
// unlocked even when there is no box.
void DevConsole::close_command_box() {
  _cmd_raw.clear();
  _cmd_caret_pending.reset();
  if (eng::TextField* b = box()) {
    b->release_focus();
    b->visible = false;
    b->set_text({});
  }
  set_local_input_locked(players_, false);
}

void DevConsole::_show_cmd_error(const std::string& message) {
  if (eng::TextField* b = box()) b->placeholder = message;
}

// Shares the placeholder with the errors, so whichever message comes last replaces the other.
void DevConsole::_show_cmd_info(const std::string& message) {
  if (eng::TextField* b = box()) b->placeholder = message;
}

// The text handed over by the box is ignored because it is masked; the command is read from
// `_cmd_raw`.
void DevConsole::_on_cmd_submit(const std::string&) {
  if (!box_shown()) return;  // one Enter, one submission, whichever path saw it first
  const std::string line(
      [&] {
        // A view into `_cmd_raw`, trimmed at both ends. The result is copied into `line` before
        // `close_command_box` clears the raw text, which the view would not survive.
        std::string_view s = _cmd_raw;
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
        return s;
      }());
  close_command_box();
  // The error is already in the placeholder when the box reopens, and the refused line has to be
  // typed again.
  if (!_handle_dev_command(line)) open_command_box(false);
}

// Replaces characters `from` up to but not including `to`, and needs `from` <= `to`, as the byte
// count below is unsigned. An insertion is an empty span, a deletion an empty text.
void DevConsole::replace_span(int from, int to, std::string_view text) {
  // The box counts characters, the string bytes. In "/éa" the span 1 to 2 is bytes 1 to 3, because
  // "é" takes two. The box's positions fit the raw line because masking keeps the number of
  // characters.
  const size_t a = utf8_byte_of(_cmd_raw, from), b = utf8_byte_of(_cmd_raw, to);
  _cmd_raw.replace(a, b - a, text);
  // Puts the caret behind the new text: two characters inserted at 4 leave it at 6. It must be set
  // before the refresh, which uses it up.
  _cmd_caret_pending = from + utf8_length(text);
  _refresh_masked_view_and_focus();
}

// Accepted keys are fully handled here. Those left unaccepted, such as the arrows, go on to the
// box, which moves its own caret and selection; the next edit reads them back.
void DevConsole::_on_cmd_gui_input(eng::InputEvent& ev) {
  eng::TextField* b = box();
  // `_cmd_updating` is set while the masked text is being written, so events raised by that write
  // do not edit the line.
  if (!b || _cmd_updating || ev.kind != eng::InputEvent::Kind::Key) return;
  if (!ev.pressed) return;
  // A held key acts once: its repeats must not reach the box either, or the box and the line would differ.
  if (ev.echo) {
    ev.accept();
    return;
  }
  const bool ctrl = (ev.mods & k::MOD_CTRL) != 0;
  const bool command_mods = (ev.mods & (k::MOD_CTRL | k::MOD_ALT | MOD_META)) != 0;
  auto [from, to] = b->selection();
  // Without a selection both ends sit at the caret, so every edit below can work on one span.
  if (from == to) from = to = b->caret();
  if (is_enter(ev.keycode)) {
    ev.accept();
    _on_cmd_submit(b->text);
    return;
  }
  if (ev.keycode == k::ESCAPE) {
    ev.accept();
    close_command_box();
    return;
  }
  if (is_modifier(ev.keycode)) {
    ev.accept();
    return;
  }
  if (ctrl && ev.keycode == k::V) {
    ev.accept();
    eng::Clipboard* clip = b->clipboard ? b->clipboard : ctx().service<eng::Clipboard>();
    std::string pasted = clip ? clip->get() : std::string();
    // One line only: breaks and tabs become spaces, as typed characters are at least a space.
    for (char& ch : pasted)
      if (static_cast<unsigned char>(ch) < 32 || ch == 127) ch = ' ';
    // Bytes of multi-byte UTF-8 characters are 128 or more, so the replacement above leaves them
    // whole. Each control byte becomes one space: "a\r\nb" arrives with two spaces between the
    // letters.
    replace_span(from, to, pasted);
    return;
  }
  // Deletes the selection without putting it on the clipboard, as the raw text may hold the
  // password.
  if (ctrl && ev.keycode == k::X) {
    ev.accept();
    replace_span(from, to, {});
    return;
  }
  if (ctrl && ev.keycode == k::C) return;  // the box copies what it shows: the password stays masked
  // Accepted even when nothing can be deleted, so the box never edits its masked text by itself.
  // With the caret at 3 and no selection, Backspace removes span 2 to 3 and Delete span 3 to 4.
  if (ev.keycode == k::BACKSPACE || ev.keycode == k::DELETE) {
    ev.accept();
    if (from != to) {
      replace_span(from, to, {});
    } else if (ev.keycode == k::BACKSPACE && from > 0) {
      replace_span(from - 1, from, {});
    } else if (ev.keycode == k::DELETE && from < utf8_length(_cmd_raw)) {
      replace_span(from, from + 1, {});
    }
    return;
  }
  // Shortcuts with Ctrl, Alt or Meta are not typed as text, and codes below 32 or equal to 127 are
  // not printable.
  if (!command_mods && ev.unicode >= 32 && ev.unicode != 127) {
    ev.accept();
    std::string ch;
    eng::append_utf8(ch, ev.unicode);
    replace_span(from, to, ch);
  }
}

// Rewrites the box from `_cmd_raw` and places the caret: a pending position wins, then the end if
// asked for, otherwise the former selection is restored, cut to the new length.
void DevConsole::_refresh_masked_view_and_focus(bool caret_at_end) {
  eng::TextField* b = box();
  if (!b) return;
  _cmd_updating = true;
  // Taken before `set_text`, which may move the caret or drop the selection.
  const auto [sel_a, sel_b] = b->selection();
  const int caret = b->caret();
  const int anchor = caret == sel_a ? sel_b : sel_a;
  b->set_text(masked_from_raw(_cmd_raw));
  const int len = b->length();
  if (_cmd_caret_pending) {
    b->set_caret(std::min(*_cmd_caret_pending, len));
    _cmd_caret_pending.reset();
  } else if (caret_at_end) {
    b->set_caret(len);
  } else {
    b->select(std::min(anchor, len), std::min(caret, len));
  }
  b->grab_focus();
  _cmd_updating = false;
}

// --- Commands -------------------------------------------------------------------------------------

bool DevConsole::_handle_dev_command(std::string_view line) {
  // A joiner's line is checked against its own password first, so a mistyped one is refused here
  // without a request. The host then compares the sent password with its own.
  DevParse parsed = parse_dev_command(line, dev_password);
  if (!parsed.command) {
    _show_cmd_error(parsed.error);
    return false;
  }
  if (!hosting_.is_host()) {
    // True here means only that the request was sent; no refusal by the host comes back.
    send_request(*parsed.command);
    return true;
  }
  if (auto error = run_on_host(*parsed.command, hosting_.my_id())) {
    _show_cmd_error(*error);
    return false;
  }
  return true;
}

// Player and value tokens go out as typed, since the host resolves and reads them. The int fields
// are cast because the registered calls take int64_t.
void DevConsole::send_request(const DevCommand& c) {
  eng::Net& net = ctx().net();
  const std::string& pw = dev_password;
  switch (c.op) {
    case DevOp::Give:
      net.call_host(w_, "srv_dev_give_token", pw, c.player, int64_t(c.item), int64_t(c.count));
      break;
    case DevOp::TeleportCoords: net.call_host(w_, "srv_dev_tp_coords", pw, c.player, c.x, c.y); break;
    case DevOp::TeleportToPlayer: net.call_host(w_, "srv_dev_tp_to_player", pw, c.player, c.other); break;
    case DevOp::InfiniteJump: net.call_host(w_, "srv_dev_set_infinitejumping", pw, c.player, c.value); break;
    case DevOp::MaxFall: net.call_host(w_, "srv_dev_set_maxfall", pw, c.player, c.value); break;
    case DevOp::CameraZoom: net.call_host(w_, "srv_dev_set_camerazoom", pw, c.player, c.value); break;
    case DevOp::BuildCoords:
      net.call_host(w_, "srv_dev_build_coords", pw, int64_t(c.item), int64_t(c.w), int64_t(c.h), c.x, c.y);
      break;
    case DevOp::BuildAt:
      net.call_host(w_, "srv_dev_build_at", pw, int64_t(c.item), int64_t(c.w), int64_t(c.h), c.player);
      break;
    case DevOp::Cpos: net.call_host(w_, "srv_dev_get_cpos", pw, c.player); break;
  }
}

std::optional<eng::PeerId> DevConsole::resolve(std::string_view token, eng::PeerId issuer) const {
  const HostingState& hs = hosting_.st();
  std::vector<eng::PeerId> pids;
  for (const auto& [pid, ref] : hs.players.entries()) pids.push_back(pid);
  return resolve_target_pid(token, issuer, pids, hs.player_numbers);
}

// Shared by the host's own lines and nearly all requests; `issuer` decides who "me" is. A target
// that resolves but has no live player object counts as success and changes nothing, except for
// Cpos, which reports it.
std::optional<std::string> DevConsole::run_on_host(const DevCommand& c, eng::PeerId issuer) {
  Hosting& h = hosting_;
  // Resolved for every command, though BuildCoords names no player and ignores the result.
  const auto target = resolve(c.player, issuer);
  Player* player = target ? dynamic_cast<Player*>(h.live_player(*target)) : nullptr;
  auto unknown = [&] { return with_token("Unknown player: ", c.player); };
  eng::Net& net = ctx().net();
  switch (c.op) {
    case DevOp::Give: {
      if (!target) return unknown();
      // An id outside the item table would reach the hotbar's look-ups: only known items are given.
      if (eng::Entity2D* p = h.live_player(*target); p && givable_item(c.item) && hooks.give_item)
        hooks.give_item(*p, c.item, std::clamp(c.count, GIVE_COUNT_MIN, GIVE_COUNT_MAX));
      return std::nullopt;
    }
    case DevOp::TeleportCoords:
      if (!target) return with_token("Unknown player (target): ", c.player);
      h._server_dev_tp_coords(*target, clamped_position(c.x, c.y));
      return std::nullopt;
    case DevOp::TeleportToPlayer: {
      if (!target) return with_token("Unknown player (target): ", c.player);
      const auto dest = resolve(c.other, issuer);
      if (!dest) return with_token("Unknown player (destination): ", c.other);
      h._server_dev_tp_to_player(*target, *dest);
      return std::nullopt;
    }
    case DevOp::InfiniteJump:
      if (!target) return unknown();
      if (player) {
        const bool on = parse_bool_token(c.value);
        // The host's copy is set first, then the owning peer is sent the value already read, so
        // both sides get the same one. MaxFall and CameraZoom follow the same pattern.
        player->cli_set_infinite_jumping(on);
        net.rpc_to(player->owner_peer(), *player, "cli_set_infinite_jumping", on);
      }
      return std::nullopt;
    case DevOp::MaxFall:
      if (!target) return unknown();
      if (player) {
        const int blocks = parse_int_clamped(c.value, MAX_FALL_MIN, MAX_FALL_MAX);
        player->cli_set_max_fall(blocks);
        net.rpc_to(player->owner_peer(), *player, "cli_set_max_fall", blocks);
      }
      return std::nullopt;
    case DevOp::CameraZoom:
      if (!target) return unknown();
      if (player) {
        const double zoom = parse_float_clamped(c.value, ZOOM_MIN, ZOOM_MAX);
        player->cli_set_camera_zoom(zoom);
        net.rpc_to(player->owner_peer(), *player, "cli_set_camera_zoom", zoom);
      }
      return std::nullopt;
    case DevOp::BuildCoords:
      build(c.item, c.w, c.h, world_model::world_to_cell(clamped_position(c.x, c.y)));
      return std::nullopt;
    case DevOp::BuildAt: {
      if (!target) return unknown();
      if (eng::Entity2D* p = h.live_player(*target)) {
        world_model::Cell anchor = world_model::world_to_cell(p->position);
        // Moves the anchor so that the last row is the player's own: at cell y 10 with h = 3 the
        // anchor becomes 8, and rows 8, 9 and 10 are built.
        anchor.y -= std::max(0, c.h - 1);
        build(c.item, c.w, c.h, anchor);
      }
      return std::nullopt;
    }
    case DevOp::Cpos: {
      eng::Entity2D* p = target ? h.live_player(*target) : nullptr;
      if (!p) return with_token("Unknown or missing player: ", c.player);
      ctx().log().trace("Player " + c.player + " position: " + pos_text(p->position));
      char buf[96];
      std::snprintf(buf, sizeof buf, "Player %d is at (%.1f, %.1f)", int(*target), p->position.x, p->position.y);
      // The answer uses the hint although the command succeeded, so it waits there while the box
      // is closed.
      _show_cmd_info(buf);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Fills w by h cells with `anchor` as the lowest x and y: from (10, 5), 3 by 2 covers x 10 to 12
// and y 5 to 6. A refused size builds nothing and gives no error: 64 by 64 is exactly 4096 cells
// and passes, 64 by 65 does not.
void DevConsole::build(int item, int w, int h, world_model::Cell anchor) {
  if (!build_cells(w, h) || w <= 0 || h <= 0) return;
  for (int dy = 0; dy < h; ++dy)
    for (int dx = 0; dx < w; ++dx) {
      const world_model::Cell cell{anchor.x + dx, anchor.y + dy};
      // Asked for each cell, because the lookup takes the cell's position as well as the item.
      const world_model::AtlasCoords ac = terrain_.item_id_to_atlas(item, cell.x, cell.y);
      if (ac == world_model::NO_TILE) continue;
      // A set hook takes over the cell entirely; the two lines below are the fallback.
      if (hooks.set_cell) {
        hooks.set_cell(cell, ac);
        continue;
      }
      // Without a ground layer the edit is still recorded.
      if (terrain_.ground()) terrain_.ground()->set_cell(cell, world_model::SRC, ac);
      terrain_._record_override(cell, ac);
    }
}

// --- Requests -------------------------------------------------------------------------------------

bool DevConsole::request_allowed(const std::string& pw) {
  if (!hosting_.is_host()) return false;
  const eng::PeerId s = ctx().net().rpc_sender();
  // A new connection gets a new peer id, so the address counts as well: reconnecting buys no guesses.
  const std::string peer_key = "peer:" + std::to_string(s);
  const std::string address = s == 0 ? std::string() : ctx().net().peer_address(s);
  const std::string address_key = address.empty() ? std::string() : "address:" + address;
  const double now = ctx().clock().monotonic_sec();
  // Comes before the password check, so during a lockout even the right password is refused, and a
  // refused try is not counted as a further failure.
  if (lockout_.locked(peer_key, now) || (!address_key.empty() && lockout_.locked(address_key, now))) return false;
  if (dev_password_matches(pw, dev_password)) return true;
  lockout_.record_failure(peer_key, now);
  // An address that is empty, as for sender 0, is not recorded; otherwise all senders without one
  // would share a single lockout.
  if (!address_key.empty()) lockout_.record_failure(address_key, now);
  return false;
}

namespace {
// Sender 0 stands for the host itself, so "me" then resolves to SERVER_ID.
eng::PeerId request_issuer(eng::Context& ctx) {
  const eng::PeerId s = ctx.net().rpc_sender();
  return s == 0 ? SERVER_ID : s;
}
}  // namespace

void DevConsole::srv_dev_give_token(const std::string& pw, const std::string& token, int64_t item, int64_t count) {
  if (!request_allowed(pw)) return;
  DevCommand c{.op = DevOp::Give, .player = token};
  c.item = clamp32(item);
  // Clamped while still 64 bits wide, so a huge count becomes GIVE_COUNT_MAX instead of wrapping.
  c.count = int(std::clamp<int64_t>(count, GIVE_COUNT_MIN, GIVE_COUNT_MAX));
  // The one request whose refusal is shown: in the host's own box.
  if (auto error = run_on_host(c, request_issuer(ctx()))) _show_cmd_error(*error);
}

// The coordinates stay 64-bit here and are limited in `run_on_host`. The returned error is
// dropped, so an unknown player leaves no trace in the host's box.
void DevConsole::srv_dev_tp_coords(const std::string& pw, const std::string& token, int64_t x, int64_t y) {
  if (!request_allowed(pw)) return;
  run_on_host({.op = DevOp::TeleportCoords, .player = token, .x = x, .y = y}, request_issuer(ctx()));
}

void DevConsole::srv_dev_tp_to_player(const std::string& pw, const std::string& token, const std::string& dest) {
  if (!request_allowed(pw)) return;
  run_on_host({.op = DevOp::TeleportToPlayer, .player = token, .other = dest}, request_issuer(ctx()));
}

// The flag stays text and is read in `run_on_host`, so a joiner's value follows the same rules as
// one typed on the host; the fall and zoom requests do likewise.
void DevConsole::srv_dev_set_infinitejumping(const std::string& pw, const std::string& token, const std::string& flag) {
  if (!request_allowed(pw)) return;
  run_on_host({.op = DevOp::InfiniteJump, .player = token, .value = flag}, request_issuer(ctx()));
}

void DevConsole::srv_dev_set_maxfall(const std::string& pw, const std::string& token, const std::string& blocks) {
  if (!request_allowed(pw)) return;
  run_on_host({.op = DevOp::MaxFall, .player = token, .value = blocks}, request_issuer(ctx()));
}

void DevConsole::srv_dev_set_camerazoom(const std::string& pw, const std::string& token, const std::string& zoom) {
  if (!request_allowed(pw)) return;
  run_on_host({.op = DevOp::CameraZoom, .player = token, .value = zoom}, request_issuer(ctx()));
}

void DevConsole::srv_dev_build_coords(const std::string& pw, int64_t item, int64_t w, int64_t h, int64_t x,
                                      int64_t y) {
  if (!request_allowed(pw)) return;
  DevCommand c{.op = DevOp::BuildCoords, .x = x, .y = y};
  c.item = clamp32(item);
  // Saturated sizes stay far above BUILD_MAX_CELLS, so `build` refuses them.
  c.w = clamp32(w);
  c.h = clamp32(h);
  run_on_host(c, request_issuer(ctx()));
}

void DevConsole::srv_dev_build_at(const std::string& pw, int64_t item, int64_t w, int64_t h,
                                  const std::string& token) {
  if (!request_allowed(pw)) return;
  DevCommand c{.op = DevOp::BuildAt, .player = token};
  c.item = clamp32(item);
  c.w = clamp32(w);
  c.h = clamp32(h);
  run_on_host(c, request_issuer(ctx()));
}

void DevConsole::srv_dev_get_cpos(const std::string& pw, const std::string& token) {
  if (!request_allowed(pw)) return;
  // The answer goes to the host's log only; the host's hint is not the joiner's to change.
  const eng::PeerId issuer = request_issuer(ctx());
  // Resolves the token itself instead of calling `run_on_host`, whose Cpos case writes to the
  // hint. An unknown or missing player logs nothing.
  const auto target = resolve(token, issuer);
  if (eng::Entity2D* p = target ? hosting_.live_player(*target) : nullptr)
    ctx().log().trace("Player " + token + " position: " + pos_text(p->position));
}

}  // namespace game::hosting
