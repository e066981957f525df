// The lobby: the first screen. Creates, loads and hosts worlds, joins a host, chooses the character and the
// music, and shows the addresses to give to friends. Its choices reach the world through GameSession.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/net_types.hpp"
#include "engine/scene/node.hpp"
#include "game/player/character_kind.hpp"

namespace eng {
class AudioPlayer;
class Context;
class Button;
class CheckBox;
class Files;
class Label;
class Net;
class PickList;
class TextField;
struct HttpResult;
}  // namespace eng

namespace game {

class CharacterPreview;
class LobbyLayout;
class MusicIcon;

class Lobby final : public eng::Node {
 public:
  static constexpr int DEFAULT_PORT = eng::DEFAULT_PORT;
  static constexpr std::string_view WORLDS_DIR = "worlds";
  static constexpr int MAX_CLIENTS = eng::DEFAULT_MAX_CLIENTS;
  static constexpr int FREE_PORT_CANDIDATES = 8;  // the chosen port and the seven after it
  static constexpr double REACH_CHECK_SEC = 2.0;
  static constexpr int UPNP_DISCOVERY_MS = 1000;
  static constexpr int UPNP_REMAP_DISCOVERY_MS = 800;
  // The public-address echo service: a plain-HTTP GET whose body is the caller's address. No default host.
  static constexpr std::string_view ECHO_URL_SETTING = "lobby/public_ip_echo_url";
  static constexpr std::string_view MUSIC_PATH = "music/lobby_theme.ogg";
  static constexpr std::string_view NAME_TOO_LONG = "World names are 1 to 64 characters long.";
  static constexpr std::string_view NO_NAME = "Pick a world name or select one from the list.";

  Lobby();
  ~Lobby() override;

  // The lobby's music, synthesised while no real file is packaged under MUSIC_PATH.
  static void register_assets(eng::Context& ctx);

  void ready() override;
  void on_notification(eng::Notification what) override;

  // The controls, named as the screen names them.
  eng::TextField* ip_edit = nullptr;     // "IpEdit"
  eng::TextField* port_edit = nullptr;   // "PortEdit"
  eng::Button* host_btn = nullptr;       // "HostBtn"
  eng::Button* join_btn = nullptr;       // "JoinBtn"
  eng::TextField* world_name = nullptr;  // "WorldName"
  eng::PickList* saved_worlds = nullptr; // "SavedWorlds"
  eng::Button* create_btn = nullptr;     // "CreateBtn"
  eng::Button* load_btn = nullptr;       // "LoadBtn"
  eng::Label* hosting_on = nullptr;      // "HostingOn"
  // Why the last Create or Load did not start a world, under the Create button; empty while there is none.
  eng::Label* name_message = nullptr;    // "NameMessage"
  eng::CheckBox* internet_mode = nullptr;  // "InternetMode"
  CharacterPreview* preview = nullptr;   // "CharacterPreview"
  eng::Button* character_btn = nullptr;  // "CharacterBtn"
  eng::Button* music_btn = nullptr;      // "MusicBtn"
  MusicIcon* music_icon = nullptr;       // "MusicIcon"
  eng::AudioPlayer* music = nullptr;     // "LobbyMusic"

  int current_index = 0;
  std::string current_name{character_info(DEFAULT_CHARACTER).name};
  std::string last_public_ip;  // `_last_public_ip`: for this screen's life only

  // Handlers.
  void on_create_world_pressed();
  void on_load_world_pressed();
  void on_host();
  void on_join();
  void on_switch_character_pressed();
  void on_music_toggle_pressed();
  void on_connected_ok();
  void on_connection_failed();
  void on_server_disconnected();
  void on_internet_mode_toggled(bool on);
  void on_http_request_completed(const eng::HttpResult& r, const std::string& lan, int port);

  // `_parse_port_field`: trimmed; empty or not an integer gives 24565; any integer is kept as it is.
  static int parse_port_field(std::string_view text);
  // `_world_meta_exists`: worlds/<name>/world.json is there.
  static bool world_meta_exists(const eng::Files& files, std::string_view name);
  // `_dedupe_world_name`: the base, else base_2, base_3 … whichever has no world.json yet; the base is cut so that
  // the suffixed name stays within the 64 characters of a world name.
  static std::string dedupe_world_name(const eng::Files& files, const std::string& base);
  // The worlds list's entries: folders in listing order, not hidden, holding a world.json.
  static std::vector<std::string> saved_world_names(const eng::Files& files);
  // `_find_open_port`: the first of p … p + 7 where a one-client server opens (closed again at once), else p.
  static int find_open_port(eng::Net& net, int preferred);
  // Opens a server on `port`; a port outside 1 … 65535 is refused rather than cut down to 16 bits.
  static eng::Err open_server(eng::Net& net, int port, int max_clients);

  // This machine's LAN address over the platform's interfaces (`_get_wifi_ipv4`).
  std::string lan_address();
  int peer_status();  // `_peer_status`
  void update_hosting_label(std::string_view pub, std::string_view lan, int port);
  void update_hosting_label_from_fields();
  void fetch_public_ip_async();
  void refresh_saved_worlds();
  void swap_texture();
  void musicon();
  // Lays the controls out for the current window size.
  void layout();

 private:
  void ensure_worlds_dir();
  // Logs the failure and shows it to the player beside the worlds.
  void refuse_world_name(std::string_view message);
  // Hosting failed on `port` (and, with `tried_next`, on the seven after it): the lobby's message line says why.
  void say_host_failed(int port, eng::Err e, bool tried_next);
  bool host_with_session_and_go();
  void try_remap(int port, std::string& pub);

  LobbyLayout* layout_ = nullptr;
};

}  // namespace game
