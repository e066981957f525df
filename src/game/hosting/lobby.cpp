// The lobby's start, its buttons, hosting with the fallback ports, joining, and the connection events.
#include "game/hosting/lobby.hpp"

#include <algorithm>
#include <cctype>
#include <limits>

#include "engine/assets/assets.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/core/context.hpp"
#include "engine/net/net.hpp"
#include "engine/platform/http.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/check_box.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/pick_list.hpp"
#include "engine/ui/text_field.hpp"
#include "game/session/game_session.hpp"
#include "game/hosting/lobby_addresses.hpp"
#include "game/hosting/lobby_look.hpp"
#include "game/hosting/lobby_transitions.hpp"
#include "game/hosting/port_mapping.hpp"
#include "game/session/seeds.hpp"
#include "game/session/world_save.hpp"
#include "game/player/character_kind.hpp"
#include "game/world_model/sound_recipes.hpp"

namespace game {

namespace {

constexpr int BACKDROP_LAYER = -100;
constexpr int UI_LAYER = 10;
// Opacity of the music icon while music is switched off; musicon() sets it back to 1.0 when music
// is on.
constexpr double MUSIC_OFF_ALPHA = 0.5;
constexpr uint32_t MUSIC_SEED = 0x10bb7;
constexpr double MUSIC_LENGTH_SEC = 40.0;

std::string_view trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

std::string num(int64_t v) { return std::to_string(v); }
// Error codes are written to the log as their plain numeric value.
std::string num(eng::Err e) { return std::to_string(int(e)); }

std::string lower(std::string_view s) {
  std::string out;
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
  // before the call.
  for (char c : s) out.push_back(char(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

// Text from outside goes into a log line without its control characters, so it cannot forge lines.
std::string printable(std::string_view s) {
  std::string out(s);
  // Each control byte becomes one space, so the length stays the same; bytes from 128 up pass
  // through and UTF-8 text stays whole.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  return out;
}

// A folder counts as a world when this file exists in it: the saved list, the search for a free
// name and on_host() all test for it.
std::string meta_path(std::string_view name) { return WorldSave::_world_dir(name) + "/world.json"; }

}  // namespace

// Builds the widgets without touching the context. Fonts, signals, starting texts and the first
// layout() come in ready(), so nothing here reacts to a press or an edit yet.
Lobby::Lobby() : eng::Node("Lobby") {
  make_child<eng::ScreenLayer>("Back", BACKDROP_LAYER, false)->make_child<LobbyBackdrop>();
  auto* ui = make_child<eng::ScreenLayer>("Ui", UI_LAYER, false);
  layout_ = ui->make_child<LobbyLayout>();
  using Style = LobbyButton::Style;
  world_name = ui->make_child<eng::TextField>("WorldName");
  world_name->placeholder = "My world";
  // The same limit that dedupe_world_name() cuts to and world_name_fits() is asked about; keep the
  // three on one constant.
  world_name->max_length = int(GameSession::MAX_WORLD_NAME_CHARS);
  create_btn = ui->make_child<LobbyButton>("CreateBtn", "Create world", Style::Primary);
  saved_worlds = ui->make_child<eng::PickList>("SavedWorlds");
  load_btn = ui->make_child<LobbyButton>("LoadBtn", "Load world", Style::Secondary);
  ip_edit = ui->make_child<eng::TextField>("IpEdit");
  ip_edit->placeholder = "192.168.1.5";
  port_edit = ui->make_child<eng::TextField>("PortEdit");
  join_btn = ui->make_child<LobbyButton>("JoinBtn", "Join", Style::Secondary);
  host_btn = ui->make_child<LobbyButton>("HostBtn", "Host", Style::Primary);
  internet_mode = ui->make_child<eng::CheckBox>("InternetMode", "Internet mode (router port mapping)");
  hosting_on = ui->make_child<eng::Label>("HostingOn");
  hosting_on->align = eng::HAlign::Center;
  hosting_on->color = eng::Color::rgb8(250, 246, 232);
  name_message = ui->make_child<eng::Label>("NameMessage");
  name_message->color = eng::Color::rgb8(255, 150, 120);
  preview = ui->make_child<CharacterPreview>();
  character_btn = ui->make_child<LobbyButton>("CharacterBtn", "Next character \u25B6", Style::Plain);
  music_btn = ui->make_child<LobbyButton>("MusicBtn", "Music", Style::Plain);
  music_icon = ui->make_child<MusicIcon>();
  music = make_child<eng::AudioPlayer>("LobbyMusic");
  music->loop = true;
}

Lobby::~Lobby() = default;

// Registers a generator for the music under MUSIC_PATH rather than a file. ready() asks the assets
// for that same path, so this has to run before a lobby becomes ready.
void Lobby::register_assets(eng::Context& ctx) {
  ctx.assets().catalog().add_sound(std::string(MUSIC_PATH), [](std::string_view) {
    return make_music(MUSIC_SEED, MusicMood::Day, MUSIC_LENGTH_SEC);
  });
}

// Wires the screen up in an order that matters: fields are filled before the label is computed
// from them, the character's name is set before its texture is looked up, and the music stream is
// set before musicon() may play it.
void Lobby::ready() {
  eng::Context& c = ctx();
  eng::Net& net = c.net();
  auto font = c.assets().default_font();
  for (eng::Widget* w : std::initializer_list<eng::Widget*>{
           world_name, create_btn, saved_worlds, load_btn, ip_edit, port_edit, join_btn, host_btn, internet_mode,
           hosting_on, name_message, preview, character_btn, music_btn, music_icon})
    w->font = font;

  // 1. Peer events, traced only.
  net.peer_connected.connect([this](eng::PeerId id) { ctx().log().trace("peer_connected: " + num(id)); }, lifetime());
  net.peer_disconnected.connect([this](eng::PeerId id) { ctx().log().trace("peer_disconnected: " + num(id)); },
                                lifetime());
  // 2. The four buttons, and the character and music buttons.
  create_btn->pressed.connect([this] { on_create_world_pressed(); }, lifetime());
  load_btn->pressed.connect([this] { on_load_world_pressed(); }, lifetime());
  host_btn->pressed.connect([this] { on_host(); }, lifetime());
  join_btn->pressed.connect([this] { on_join(); }, lifetime());
  character_btn->pressed.connect([this] { on_switch_character_pressed(); }, lifetime());
  // The field refuses a name past the limit as it is typed or pasted; an edit it takes clears the old complaint.
  world_name->text_refused.connect([this] { refuse_world_name(NAME_TOO_LONG); }, lifetime());
  world_name->text_changed.connect([this](const std::string&) { name_message->text.clear(); }, lifetime());
  music_btn->pressed.connect([this] { on_music_toggle_pressed(); }, lifetime());
  // 3. The address to give to friends and the default port.
  ip_edit->set_text(lan_address());
  // Filled before text_changed is connected further down, so this first value does not run the
  // label update; that is called explicitly once the rest is ready.
  port_edit->set_text(num(DEFAULT_PORT));
  // 4. This machine's connection events; they die with this lobby, so each lobby connects them once.
  net.connected_to_server.connect([this] { on_connected_ok(); }, lifetime());
  net.connection_failed.connect([this] { on_connection_failed(); }, lifetime());
  net.server_disconnected.connect([this] { on_server_disconnected(); }, lifetime());
  // 5. Internet mode and the port field's edits.
  internet_mode->toggled.connect([this](bool on) { on_internet_mode_toggled(on); }, lifetime());
  port_edit->text_changed.connect([this](const std::string&) { update_hosting_label_from_fields(); }, lifetime());
  // 6. The character chosen before.
  current_name = c.singleton<GameSession>().character;
  // Also derives current_index from the name, which the character button needs for its next step.
  swap_texture();
  // 7. Worlds, the label, a mapping left from hosting, and the music.
  ensure_worlds_dir();
  refresh_saved_worlds();
  update_hosting_label_from_fields();
  // Coming back to the lobby after hosting ends the router's forwarding for the old port; hosting
  // again in internet mode asks for a new one.
  c.singleton<PortMapping>().unmap_if_any();
  music->stream = c.assets().sound(MUSIC_PATH);
  music->stream_path = std::string(MUSIC_PATH);
  // Starts or silences the music according to the session's flag, so a choice made in an earlier
  // lobby still holds.
  musicon();
  layout();
}

void Lobby::on_notification(eng::Notification what) {
  if (what == eng::Notification::ViewportResized) layout();
  // Closing the window while the lobby is shown removes any mapping; PortMapping does the same on every screen.
  if (what == eng::Notification::WindowCloseRequest) ctx().singleton<PortMapping>().unmap_if_any();
}

void Lobby::layout() { layout_->arrange(*this, ctx().viewport().size()); }

// ---- worlds -------------------------------------------------------------------------------------------------

void Lobby::ensure_worlds_dir() {
  if (!ctx().files().is_dir(WORLDS_DIR)) ctx().files().make_dirs(WORLDS_DIR);
}

bool Lobby::world_meta_exists(const eng::Files& files, std::string_view name) { return files.exists(meta_path(name)); }

// Returns the base name if no world has it, otherwise the first free numbered one: with "Farm" and
// "Farm_2" present the result is "Farm_3". Each try starts from the base again, so suffixes do not
// pile up as "Farm_2_3".
std::string Lobby::dedupe_world_name(const eng::Files& files, const std::string& base) {
  std::string name = base;
  for (int n = 2; world_meta_exists(files, name); ++n) {
    const std::string suffix = "_" + num(n);
    // The base gives up as many characters as the suffix takes, so the result never exceeds the
    // limit: at the full length, "_2" replaces the last two characters and "_10" the last three.
    name = base.substr(0, GameSession::MAX_WORLD_NAME_CHARS - suffix.size()) + suffix;
  }
  return name;
}

// Puts the reason for a failed start on the screen. tried_next tells whether the ports after the
// chosen one were tried too, and so whether the text names one port or the whole range; the
// range's last port is port + FREE_PORT_CANDIDATES - 1 because the chosen port is itself the first
// candidate.
void Lobby::say_host_failed(int port, eng::Err e, bool tried_next) {
  // Mend: the failure went only to the log, and pressing Host seemed to do nothing.
  if (e == eng::Err::InvalidParameter)
    name_message->text = "Cannot host on port " + num(port) + ": ports are 1 to 65535.";
  else if (tried_next)
    name_message->text = "Cannot host on ports " + num(port) + " to " + num(port + FREE_PORT_CANDIDATES - 1) +
                         ": they are taken by other programs. Pick another port.";
  else
    name_message->text = "Cannot host on port " + num(port) + ": it is taken by another program. Pick another port.";
}

// Shows the complaint and logs it. It stays on screen until world_name takes an edit, which clears
// it, or another message replaces it.
void Lobby::refuse_world_name(std::string_view message) {
  ctx().log().error(std::string(message));
  name_message->text = std::string(message);
}

// Lists the folders that hold a world.json. Names starting with a dot, plain files and folders
// without that file are passed over, so a half-copied or unrelated folder does not appear as a
// loadable world.
std::vector<std::string> Lobby::saved_world_names(const eng::Files& files) {
  std::vector<std::string> out;
  for (const auto& entry : files.list_dir(WORLDS_DIR)) {
    if (entry.empty() || entry[0] == '.') continue;
    if (!files.is_dir(std::string(WORLDS_DIR) + "/" + entry)) continue;
    if (world_meta_exists(files, entry)) out.push_back(entry);
  }
  return out;
}

void Lobby::refresh_saved_worlds() {
  saved_worlds->clear();
  for (auto& name : saved_world_names(ctx().files())) saved_worlds->add_item(name);
  // A selected index below zero means nothing is chosen; the first world is then picked so that
  // Load works with an empty name field.
  if (saved_worlds->count() > 0 && saved_worlds->selected() < 0) saved_worlds->select(0);
}

void Lobby::on_create_world_pressed() {
  eng::Context& c = ctx();
  // A name that does not fit would be cut to another world's name, or never be written at all.
  if (!GameSession::world_name_fits(world_name->text)) return refuse_world_name(NAME_TOO_LONG);
  // The name is made safe first and made unique second: the test for an existing world has to look
  // at the folder name that will really be used.
  std::string name = dedupe_world_name(c.files(), GameSession::safe_name(world_name->text, c.clock()));
  c.rng().randomize(c);
  auto& session = c.singleton<GameSession>();
  session.current_world_name = name;
  // Tells the world to start afresh. on_host() later clears this flag once the world's files
  // exist.
  session.new_world = true;
  session.world_seed = int64_t(c.rng().next_u32() & SEED_MASK);
  session.appearance_seed = int64_t(c.rng().next_u32() & SEED_MASK);
  host_with_session_and_go();
}

// Takes the typed name if there is one, otherwise the selected entry of the list. Every check
// comes before the session is changed, so a refused load leaves the session's world as it was.
void Lobby::on_load_world_pressed() {
  std::string name(trimmed(world_name->text));
  bool from_list = false;
  if (name.empty() && saved_worlds->count() > 0 && saved_worlds->selected() >= 0) {
    name = saved_worlds->item_text(saved_worlds->selected());
    from_list = true;
  }
  if (name.empty()) return refuse_world_name(NO_NAME);
  if (!GameSession::world_name_fits(name)) return refuse_world_name(NAME_TOO_LONG);
  // A typed name is simply loaded under its safe form; only a name from the list must already
  // equal it, because there the folder on disk is fixed.
  const std::string safe = GameSession::safe_name(name, ctx().clock());
  // A folder the game did not name (copied in by hand) would load as another, new world under the safe name,
  // and the player's world would never open: say so instead.
  if (from_list && safe != name)
    return refuse_world_name("The world folder \"" + printable(name) +
                             "\" cannot be loaded: rename it to letters, digits, _ and - only.");
  // Asked before hosting starts, so an unreadable world is reported here on the lobby screen
  // instead of being opened.
  if (auto why = WorldSave::unreadable_reason(ctx(), safe))
    return refuse_world_name(WorldSave::unreadable_message(printable(name), *why));
  auto& session = ctx().singleton<GameSession>();
  session.current_world_name = safe;
  session.new_world = false;
  host_with_session_and_go();
}

// ---- hosting ------------------------------------------------------------------------------------------------

int Lobby::parse_port_field(std::string_view text) {
  // Reads an optional sign and digits. An empty field, a lone sign or any other character gives
  // DEFAULT_PORT; "-5" gives -5, which the two hosting paths turn into DEFAULT_PORT, while 70000
  // comes back as it is and is refused by open_server().
  std::string_view t = trimmed(text);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  // Reached for an empty text and for a lone "+" or "-".
  if (i == t.size()) return DEFAULT_PORT;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return DEFAULT_PORT;
    // Saturates: an absurdly long number is still a number, and still no port.
    v = std::min<int64_t>(v * 10 + (t[i] - '0'), int64_t(std::numeric_limits<int>::max()));
  }
  // The value was capped at the largest int, so neither the conversion nor the negation can
  // overflow.
  return int(negative ? -v : v);
}

eng::Err Lobby::open_server(eng::Net& net, int port, int max_clients) {
  // Checked before the narrowing to 16 bits: without it 65537 would wrap round to 1 and a server
  // would open on a port nobody asked for.
  if (port < 1 || port > 65535) return eng::Err::InvalidParameter;
  return net.create_server(uint16_t(port), max_clients);
}

// Probes ports upwards from the preferred one by really opening a server for a single client. It
// returns the first that opens, or the preferred port when none does, so the caller must still
// open the result itself and check that.
int Lobby::find_open_port(eng::Net& net, int preferred) {
  for (int i = 0; i < FREE_PORT_CANDIDATES; ++i) {
    int p = preferred + i;
    if (open_server(net, p, 1) == eng::Err::Ok) {
      // The probe has to let go of the port, or the real server could not be opened on it.
      net.close();
      return p;
    }
  }
  return preferred;
}

// Moves the router's forwarding to the port that was really opened: the old mapping goes first,
// then the new one is tried. pub changes only on success; after a failure it keeps what the first
// mapping gave, and hosting goes on.
void Lobby::try_remap(int port, std::string& pub) {
  auto& pm = ctx().singleton<PortMapping>();
  pm.unmap_if_any();
  if (!pm.ensure_discovered(UPNP_REMAP_DISCOVERY_MS)) return;
  MapResult r = pm.try_map(port);
  if (r.ok)
    pub = r.public_ip;
  else
    ctx().log().warning("[UPnP] " + r.reason);
}

// Hosts the world that Create or Load has put in the session, trying further ports if the chosen
// one will not open. The router is asked before the server exists, so a later change of port needs
// try_remap() and a failure has to remove the mapping again.
bool Lobby::host_with_session_and_go() {
  eng::Context& c = ctx();
  eng::Net& net = c.net();
  auto& pm = c.singleton<PortMapping>();
  // 1. The port, the LAN address and the mode, as they stand when the button is pressed.
  int port = parse_port_field(port_edit->text);
  // Zero and negative numbers fall back to the default; numbers above 65535 go on and are refused
  // when the server is opened.
  if (port <= 0) port = DEFAULT_PORT;
  const std::string lan = lan_address();
  const bool internet = internet_mode->checked;
  update_hosting_label("", lan, port);
  std::string pub;
  // 2. Ask the router to forward the port; failures only warn.
  if (internet) {
    if (pm.ensure_discovered(UPNP_DISCOVERY_MS)) {
      MapResult r = pm.try_map(port);
      if (r.ok)
        pub = r.public_ip;
      else
        c.log().warning("[UPnP] " + r.reason + "\nIf friends can\u2019t connect, you may need manual port forwarding on UDP " +
                        num(port) + ".");
    } else {
      c.log().warning("[UPnP] No gateway discovered. Router may have UPnP disabled.");
    }
  }
  // 3. The server, on the chosen port or the first free one of the seven after it. The new endpoint replaces
  // whatever this machine had before.
  net.close();
  eng::Err first = open_server(net, port, MAX_CLIENTS);
  if (first != eng::Err::Ok) {
    int other = find_open_port(net, port);
    // An answer equal to port means there is no other port to move to. For example, with 7000
    // taken and 7001 free, the server opens on 7001 with the full client limit, the mapping
    // follows, and the label and the port field below show 7001.
    if (other != port && open_server(net, other, MAX_CLIENTS) == eng::Err::Ok) {
      if (internet) try_remap(other, pub);
      port = other;
    } else {
      c.log().error("Failed to host on " + num(port) + " (err=" + num(first) + ")");
      say_host_failed(port, first, true);
      // The mapping made in step 2 would otherwise keep forwarding to a port where nothing
      // listens.
      pm.unmap_if_any();
      return false;
    }
  }
  // 5. What to give to friends.
  if (internet) {
    // The router gave no usable address: the echo service is asked in the background, and the
    // placeholder stands in the label meanwhile.
    if (pub.empty() || pub == lobby_addresses::UNKNOWN_PUBLIC) {
      fetch_public_ip_async();
      pub = std::string(lobby_addresses::UNKNOWN_PUBLIC);
    }
    // Only a warning: players on the same network can still join, so hosting continues.
    if (lobby_addresses::looks_like_cgnat(pub))
      c.log().warning("Your external IP appears private/CGNAT (" + pub +
                      "). Direct hosting may not work over the internet.");
    update_hosting_label(pub, lan, port);
    if (pub != lobby_addresses::UNKNOWN_PUBLIC) {
      // Remembered so that later label updates and lookups in this lobby can use it without asking
      // again.
      last_public_ip = pub;
      ip_edit->set_text(pub);
    } else {
      ip_edit->set_text(lan);
    }
  } else {
    update_hosting_label("", lan, port);
    ip_edit->set_text(lan);
  }
  // 6.
  port_edit->set_text(num(port));
  c.log().trace("HOST READY  LAN=" + lan + ":" + num(port) + "  PUBLIC=" + pub + ":" + num(port) +
                "  status=" + num(int(net.status())));
  // 7.
  lobby_open_world(c, true);
  return true;
}

// Hosts whatever world the session already names, on the chosen port only: unlike
// host_with_session_and_go() it tries no further ports and asks the router for nothing.
void Lobby::on_host() {
  eng::Context& c = ctx();
  eng::Net& net = c.net();
  int port = parse_port_field(port_edit->text);
  if (port <= 0) port = DEFAULT_PORT;
  // Any endpoint this machine still has, as host or joiner, is dropped before the new one opens.
  net.close();
  if (eng::Err e = open_server(net, port, MAX_CLIENTS); e != eng::Err::Ok) {
    c.log().error("Failed to host on " + num(port) + " err=" + num(e));
    say_host_failed(port, e, false);
    return;
  }
  // A world that Create made earlier in this run has its files now: hosting it again loads it rather than
  // making it afresh over its saved edits.
  auto& session = c.singleton<GameSession>();
  if (session.new_world && world_meta_exists(c.files(), session.current_world_name)) session.new_world = false;
  const std::string lan = lan_address();
  c.log().trace("HOST READY on " + lan + ":" + num(port) + "  status=" + num(int(net.status())));
  ip_edit->set_text(lan);
  port_edit->set_text(num(port));
  lobby_open_world(c, true);
}

// ---- joining ------------------------------------------------------------------------------------------------

void Lobby::on_join() {
  eng::Context& c = ctx();
  eng::Net& net = c.net();
  const std::string address(trimmed(ip_edit->text));
  // Used as parsed, without the fallback for zero and negative numbers that hosting applies.
  const int port = parse_port_field(port_edit->text);
  if (address.empty()) {
    c.log().error("Enter a host IP");
    return;
  }
  net.close();
  eng::Err e = net.create_client(address, port);
  c.log().trace("CLIENT create_client(" + address + ":" + num(port) + ") -> " + num(e) +
                "  status=" + num(peer_status()));
  // Ok means only that the attempt has begun. The world opens later, from on_connected_ok(), when
  // the connection event arrives.
  if (e != eng::Err::Ok) {
    c.log().error("Failed to create client for " + address + ":" + num(port) + ", error: " + num(e));
    return;
  }
  // The reach check outlives this screen and only reports; the connection events decide what happens.
  auto timer = c.tree().create_timer(REACH_CHECK_SEC, true);
  eng::Context* cp = &c;
  // Captures the context and copies of the address and port, not this: the lobby may be gone when
  // the timer fires, as after a quick successful join.
  timer->timeout.connect([cp, address, port] {
    eng::Net& n = cp->net();
    if (n.status() == eng::ConnStatus::Connected) return;
    int status = n.has_peer() ? int(n.status()) : int(eng::ConnStatus::Disconnected);
    cp->log().error("Can\u2019t reach host at " + address + ":" + num(port) + " (status " + num(status) +
                    "). Try phone hotspot as host.");
  });
}

int Lobby::peer_status() {
  eng::Net& n = ctx().net();
  return n.has_peer() ? int(n.status()) : int(eng::ConnStatus::Disconnected);
}

void Lobby::on_connected_ok() {
  ctx().log().trace("connected_to_server -> WORLD");
  // false opens the world as a joiner; both hosting paths pass true.
  lobby_open_world(ctx(), false);
}

void Lobby::on_connection_failed() {
  ctx().log().trace("connection_failed, status=" + num(peer_status()));
  ctx().log().error("Connection failed (status " + num(peer_status()) + ")");
}

void Lobby::on_server_disconnected() {
  // Any mapping this machine still holds is removed before the screen is replaced by a new lobby.
  ctx().singleton<PortMapping>().unmap_if_any();
  ctx().log().error("Disconnected from server, peer state: " + num(peer_status()));
  lobby_open(ctx());
}

// ---- character and music ------------------------------------------------------------------------------------

void Lobby::on_switch_character_pressed() {
  // Wraps from the last character to the first. An index of -1, left by an unknown name, becomes
  // 0.
  current_index = current_index + 1 >= CHARACTER_COUNT ? 0 : current_index + 1;
  current_name = std::string(characters()[size_t(current_index)].name);
  // The session carries the choice into the world and into the next lobby, whose ready() reads it
  // back.
  ctx().singleton<GameSession>().character = current_name;
  swap_texture();
}

void Lobby::swap_texture() {
  preview->texture = ctx().assets().texture(lower(current_name) + "/idle/idle0001.png");
  const std::optional<CharacterKind> kind = character_from_name(current_name);
  // A name outside the list shows as it is; the button then moves on to the first character.
  current_index = kind ? int(*kind) : -1;
  preview->character = current_name;
  // An unknown name has index -1, so the preview is given 0 instead.
  preview->index = std::max(0, current_index);
}

void Lobby::musicon() {
  if (ctx().singleton<GameSession>().music) {
    // A track that is already playing is left alone rather than started from the beginning.
    if (!music->is_playing()) music->play();
    music_icon->self_modulate.a = 1.0f;
  } else {
    music->stop();
    music_icon->self_modulate.a = float(MUSIC_OFF_ALPHA);
  }
}

void Lobby::on_music_toggle_pressed() {
  auto& session = ctx().singleton<GameSession>();
  session.music = !session.music;
  musicon();
}

// ---- addresses and the hosting label ------------------------------------------------------------------------

std::string Lobby::lan_address() { return lobby_addresses::wifi_ipv4(ctx().platform().list_interfaces()); }

void Lobby::update_hosting_label(std::string_view pub, std::string_view lan, int port) {
  if (!hosting_on) return;
  hosting_on->text = lobby_addresses::hosting_label(pub, lan, port);
}

// Recomputes the label after an edit of the port, without asking the router or any service. With
// internet mode on it uses the remembered public address; failing that, it writes the "checking"
// text only if the label has no "Public:" part yet.
void Lobby::update_hosting_label_from_fields() {
  const std::string lan = lan_address();
  const int port = parse_port_field(port_edit->text);
  if (!internet_mode->checked) {
    hosting_on->text = lobby_addresses::label_lan(lan, port);
  } else if (!last_public_ip.empty()) {
    update_hosting_label(last_public_ip, lan, port);
  } else if (hosting_on->text.find("Public:") == std::string::npos) {
    hosting_on->text = lobby_addresses::label_checking(lan, port);
  }
}

// Looks for the public address in order: the remembered one, the router twice, then the echo
// service. The first non-empty answer is stored in last_public_ip and ends the search. No port is
// forwarded here; that waits until a world is hosted.
void Lobby::on_internet_mode_toggled(bool on) {
  const std::string lan = lan_address();
  const int port = parse_port_field(port_edit->text);
  if (!on) {
    hosting_on->text = lobby_addresses::label_lan(lan, port);
    return;
  }
  // Written first, so the label already has a text for every outcome that follows.
  hosting_on->text = lobby_addresses::label_checking(lan, port);
  if (!last_public_ip.empty()) {
    update_hosting_label(last_public_ip, lan, port);
    return;
  }
  auto& pm = ctx().singleton<PortMapping>();
  // Two tries at the router before the echo service, as hosting expects; each blocks up to its timeout.
  if (pm.ensure_discovered(UPNP_DISCOVERY_MS)) {
    std::string ext = ctx().upnp().query_external_address();
    if (!ext.empty()) {
      last_public_ip = ext;
      update_hosting_label(ext, lan, port);
      return;
    }
  }
  if (pm.ensure_discovered(UPNP_DISCOVERY_MS)) {
    std::string ext = pm.public_ip_via_upnp();
    if (!ext.empty()) {
      last_public_ip = ext;
      update_hosting_label(ext, lan, port);
      return;
    }
  }
  fetch_public_ip_async();
}

// Asks the echo service without blocking. The LAN address and port are read now and travel with
// the request, so the answer is shown with the values that stood when it was asked.
void Lobby::fetch_public_ip_async() {
  const std::string lan = lan_address();
  const int port = parse_port_field(port_edit->text);
  if (!last_public_ip.empty()) {
    update_hosting_label(last_public_ip, lan, port);
    return;
  }
  eng::HttpClient& http = ctx().http();
  if (!http.available()) {
    hosting_on->text = lobby_addresses::label_unavailable(lan, port);
    return;
  }
  const std::string url = ctx().settings().get_text(ECHO_URL_SETTING, "");
  auto alive = lifetime();
  // An empty setting counts as a failed start: no request is sent and the label says so at once.
  eng::Err started = url.empty() ? eng::Err::InvalidParameter
                                 : http.get(url, [this, alive, lan, port](const eng::HttpResult& r) {
                                     // The answer may come after this lobby has gone (hosting switched screens).
                                     if (!alive.expired()) on_http_request_completed(r, lan, port);
                                   });
  if (started != eng::Err::Ok) hosting_on->text = lobby_addresses::label_failed(lan, port);
}

void Lobby::on_http_request_completed(const eng::HttpResult& r, const std::string& lan, int port) {
  std::string headers = "[";
  for (size_t i = 0; i < r.headers.size(); ++i) headers += (i ? ", " : "") + r.headers[i];
  headers += "]";
  ctx().log().trace("HTTP result: " + num(r.result) + ", response_code: " + num(r.response_code) +
                    ", headers: " + printable(headers) + ", body: " + printable(r.body));
  if (r.response_code != 200) {
    hosting_on->text = lobby_addresses::label_failed_code(r.response_code, lan, port);
    return;
  }
  std::string body(trimmed(r.body));
  // The echo service is plain HTTP: anything on the way could answer. Only an address is shown or filled in.
  if (!lobby_addresses::is_ipv4_literal(body)) {
    ctx().log().warning("The public-address service did not answer with an IPv4 address.");
    hosting_on->text = lobby_addresses::label_failed(lan, port);
    return;
  }
  // Stored only after both checks, since later label updates show this value without testing it
  // again.
  last_public_ip = body;
  update_hosting_label(body, lan, port);
}

}  // namespace game
