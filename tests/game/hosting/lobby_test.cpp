// The lobby on a headless instance: its start, the worlds list, Create, Load, Host and Join with their port rules,
// the character and music choice, internet mode with scripted router and echo answers, and the mapping's removal.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <random>
#include <span>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/null_audio.hpp"
#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/net/net.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/viewport.hpp"
#include "engine/testing/fake_http.hpp"
#include "engine/testing/fake_upnp.hpp"
#include "engine/testing/harness.hpp"
#include "engine/ui/check_box.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/pick_list.hpp"
#include "engine/ui/text_field.hpp"
#include "game/session/game_session.hpp"
#include "game/hosting/lobby.hpp"
#include "game/hosting/lobby_look.hpp"
#include "game/hosting/lobby_transitions.hpp"
#include "game/hosting/port_mapping.hpp"
#include "game/assembly/world.hpp"
#include "game/sky/music_director.hpp"
#include "engine/render/renderer.hpp"
#include "support/test_support.hpp"

namespace {

using eng::LogLevel;
using game::Lobby;

// The same separator the label functions put between the public and the LAN half: a bullet in
// UTF-8 with two spaces on each side.
const std::string SEP = "  \xE2\x80\xA2  ";

// A plain UDP socket bound to 127.0.0.1:port, held until destroyed; port 0 takes any free one.
class UdpHold {
 public:
  // A failed bind is no error here but an answer: the object then holds no socket, ok() is false
  // and port() stays 0. The port tests below depend on this to find out which ports are taken.
  explicit UdpHold(int port) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    // The order of the two conditions keeps bind from running on an invalid descriptor. close_fd
    // copes with either failure, because it skips a descriptor below zero.
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close_fd();
      return;
    }
    // For port 0 the system picks the port while binding, so the real number has to be read back
    // from the socket.
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~UdpHold() { close_fd(); }
  // The object owns its descriptor. A copy would close the same number a second time, possibly
  // after the system had given it to another socket.
  UdpHold(const UdpHold&) = delete;
  UdpHold& operator=(const UdpHold&) = delete;
  bool ok() const { return fd_ >= 0; }
  int port() const { return port_; }

 private:
  void close_fd() {
    if (fd_ >= 0) ::close(fd_);
    // Resetting the descriptor makes a second call harmless and lets ok() report the failure after
    // the constructor gave up.
    fd_ = -1;
  }
  int fd_ = -1;
  int port_ = 0;
};

// The first port of a run of `n` ports that are all free right now.
int free_run(int n) {
  std::mt19937 gen(std::random_device{}());
  for (int attempt = 0; attempt < 200; ++attempt) {
    // The base lies between 20000 and 59999, so even a run of eight ends at 60006 at most, below
    // the limit of 65535.
    int base = 20000 + int(gen() % 40000);
    bool all = true;
    // Each probe is a temporary that releases its port at the end of the statement, so the caller
    // can bind the ports itself. The loop ends at the first taken port and a new random base is
    // tried.
    for (int i = 0; i < n && all; ++i) all = UdpHold(base + i).ok();
    if (all) return base;
  }
  // Zero means that 200 attempts found no run. It is not a usable port, which is why callers check
  // for it.
  return 0;
}

// Each test gets its own context on a temporary folder, with a fake clock, fake network interfaces
// and scripted router and HTTP objects. Tests drive it through the input queue and frame(), so
// time moves only when a test asks for it.
class LobbyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<eng::FakeClock>();
    auto opts = testsupport::headless_options(clock, dir.path());
    eng::PlatformInfo pi;
    // Three interfaces make the choice visible: wlan0 must win over the earlier eth0 and loopback.
    // Its address is the one in the LAN labels expected below.
    pi.set_fake_interfaces({{"lo", {"127.0.0.1"}}, {"eth0", {"10.0.0.2"}}, {"wlan0", {"192.168.1.5"}}});
    opts.platform = pi;
    ctx = std::make_unique<eng::Context>(std::move(opts));
    ctx->log().set_echo(false);
    // Short enough that a join to nobody fails within the few seconds of frames the join test
    // runs.
    ctx->net().config().connect_timeout_sec = 0.5;
    auto u = std::make_unique<eng::testkit::FakeUpnp>();
    // The raw pointer is taken before ownership moves into the context. It lets a test script the
    // replies and read the calls, and stays valid only while the context keeps this object. The
    // HTTP fake is handled the same way.
    upnp = u.get();
    ctx->set_upnp(std::move(u));
    auto h = std::make_unique<eng::testkit::FakeHttp>();
    http = h.get();
    ctx->set_http(std::move(h));
    ctx->settings().set(std::string(Lobby::ECHO_URL_SETTING), std::string("http://127.0.0.1:9/ip"));
  }

  // May be called again within a test, which opens a new lobby on the same context. Settings,
  // files and the session carry over, while the lobby's own fields start afresh. The frame lets
  // the new screen settle before a test clicks on it.
  Lobby& start() {
    game::lobby_open(*ctx);
    frame();
    Lobby* l = lobby();
    EXPECT_NE(l, nullptr);
    return *l;
  }
  // Null when the current screen is something other than a lobby. Comparing the result with the
  // lobby a test began with therefore proves that no screen change took place.
  Lobby* lobby() { return dynamic_cast<Lobby*>(ctx->tree().current_screen()); }
  bool in_world() {
    eng::Node* s = ctx->tree().current_screen();
    return s && s->name() == "WorldScreen";
  }
  game::GameSession& session() { return ctx->singleton<game::GameSession>(); }
  void frame(double dt = 1.0 / 60) {
    // Clock and context advance by the same step. Moving just one of them would let timers that
    // read the clock drift from those that add up frame times.
    clock->advance(dt);
    ctx->frame(dt);
  }
  // A left click in the middle of the widget, through the input queue like a real mouse.
  void click(eng::Widget* w) {
    ASSERT_NE(w, nullptr);
    // A widget without a size has not been laid out yet, and the click would not land where a user
    // could hit it.
    ASSERT_GT(w->size.x, 0);
    eng::InputEvent ev;
    ev.kind = eng::InputEvent::Kind::MouseButton;
    ev.button = eng::MouseButton::Left;
    ev.position = w->global_position() + w->size * 0.5;
    ev.pressed = true;
    // Press and release are queued together and handled in the one frame below. What a click
    // starts is therefore checked after exactly one frame, unless the test runs more.
    ctx->input().inject(ev);
    ev.pressed = false;
    ctx->input().inject(ev);
    frame();
  }
  // Replaces the field's text by typing it: select all, then one key event per character.
  void type(eng::TextField* f, const std::string& text) {
    click(f);
    // The click above gives the field the keyboard focus. With everything selected, the one
    // backspace empties the field, so the typed text replaces the old one, and an empty string
    // just clears it.
    f->select_all();
    eng::InputEvent del;
    del.kind = eng::InputEvent::Kind::Key;
    del.keycode = 8;  // backspace
    del.pressed = true;
    ctx->input().inject(del);
    for (char c : text) {
      eng::InputEvent ev;
      ev.kind = eng::InputEvent::Kind::Key;
      ev.keycode = c;
      // The text is sent byte by byte, which suits ASCII only. The cast keeps a byte above 127
      // from turning negative where char is signed.
      ev.unicode = static_cast<unsigned char>(c);
      ev.pressed = true;
      ctx->input().inject(ev);
    }
    frame();
  }
  bool logged(LogLevel level, const std::string& text) const {
    for (const auto& l : ctx->log().lines())
      if (l.level == level && l.text == text) return true;
    return false;
  }
  bool logged_prefix(LogLevel level, const std::string& prefix) const {
    for (const auto& l : ctx->log().lines())
      if (l.level == level && l.text.rfind(prefix, 0) == 0) return true;
    return false;
  }
  int upnp_calls(const std::string& what) const {
    int n = 0;
    for (const auto& c : upnp->calls) n += c.what == what;
    return n;
  }
  // The file world.json is what makes a folder count as a world. Without it the lobby leaves the
  // folder out of its list and may take its name for a new world.
  void make_world(const std::string& name, bool with_meta = true) {
    ctx->files().make_dirs("worlds/" + name);
    if (with_meta) ctx->files().write_text("worlds/" + name + "/world.json", "{}");
  }

  // Members are destroyed in reverse order, so the context goes before the clock it was built with
  // and before the temporary folder its files are in. Keep this order when adding members.
  testsupport::TempDir dir;
  std::shared_ptr<eng::FakeClock> clock;
  std::unique_ptr<eng::Context> ctx;
  eng::testkit::FakeUpnp* upnp = nullptr;
  eng::testkit::FakeHttp* http = nullptr;
};

TEST(LobbyPortField, ParsesTrimmedIntegersAndFallsBackToTheDefault) {
  struct Row {
    const char* text;
    int port;
  };
  // The parser only turns text into a number: 0, -5 and 70000 pass through, and the hosting and
  // joining code judges them. Text that is not entirely an integer, like "12ab" or "1.5", gives
  // the default, and a number too large for an int is held at its maximum.
  const Row rows[] = {{"", 24565},      {"   ", 24565},   {"abc", 24565},     {" 25000 ", 25000}, {"0", 0},
                      {"-5", -5},       {"+7", 7},        {"70000", 70000},   {"12ab", 24565},    {"1 2", 24565},
                      {"-", 24565},     {"\t24600\n", 24600}, {"99999999999999999999", 2147483647}, {"1.5", 24565}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(Lobby::parse_port_field(r.text), r.port);
  }
}

TEST_F(LobbyTest, StartsWithTheLanAddressDefaultPortAndLabel) {
  Lobby& l = start();
  EXPECT_EQ(l.ip_edit->text, "192.168.1.5");
  EXPECT_EQ(l.port_edit->text, "24565");
  EXPECT_EQ(l.hosting_on->text, "LAN: 192.168.1.5:24565");
  EXPECT_FALSE(l.internet_mode->checked);
  EXPECT_TRUE(ctx->files().is_dir("worlds"));
  EXPECT_EQ(l.current_name, "DOVVIN");
  // Opening the lobby must not contact the router; that waits until the player picks internet
  // mode.
  EXPECT_TRUE(upnp->calls.empty());
}

TEST_F(LobbyTest, LabelFollowsEveryEditOfThePortField) {
  Lobby& l = start();
  type(l.port_edit, "25000");
  EXPECT_EQ(l.port_edit->text, "25000");
  EXPECT_EQ(l.hosting_on->text, "LAN: 192.168.1.5:25000");
  // The field holds no number now, so the label shows the default port that hosting would use.
  type(l.port_edit, "abc");
  EXPECT_EQ(l.hosting_on->text, "LAN: 192.168.1.5:24565");
}

TEST_F(LobbyTest, WorldsListHoldsOnlyVisibleFoldersWithMetadata) {
  make_world("Alpha");
  make_world("NoMeta", false);
  make_world(".hidden");
  make_world("Beta");
  ctx->files().write_text("worlds/plain_file", "x");
  Lobby& l = start();
  std::vector<std::string> shown;
  for (int i = 0; i < l.saved_worlds->count(); ++i) shown.push_back(l.saved_worlds->item_text(i));
  // Sorted because the test makes no claim about the order of the list, only about what is in it.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"Alpha", "Beta"}));
  // The first entry is selected from the start, which is why Load works below without typing a
  // name or clicking on the list.
  EXPECT_EQ(l.saved_worlds->selected(), 0);
}

TEST_F(LobbyTest, CreateNamesUniquelyDrawsSeedsAndHostsAtOnce) {
  int port = free_run(1);
  ASSERT_NE(port, 0);
  make_world("Foo");
  make_world("Foo_2");
  // The name Foo is taken and so is Foo_2, but Foo_3 lacks the metadata file and is therefore
  // still available. The search ends there instead of going on to Foo_4.
  make_world("Foo_3", false);  // no metadata: reused
  Lobby& l = start();
  type(l.world_name, "Foo");
  type(l.port_edit, std::to_string(port));
  click(l.create_btn);
  EXPECT_TRUE(in_world());
  EXPECT_EQ(session().current_world_name, "Foo_3");
  EXPECT_TRUE(session().new_world);
  // Both seeds are drawn from 0 up to, but not including, 2^31, and thus fit a signed 32-bit
  // integer.
  EXPECT_GE(session().world_seed, 0);
  EXPECT_LT(session().world_seed, int64_t(1) << 31);
  EXPECT_GE(session().appearance_seed, 0);
  EXPECT_LT(session().appearance_seed, int64_t(1) << 31);
  EXPECT_NE(session().world_seed, session().appearance_seed);
  EXPECT_TRUE(ctx->net().is_server());
  EXPECT_EQ(ctx->net().local_port(), port);
  EXPECT_TRUE(logged(LogLevel::Trace, "HOST READY  LAN=192.168.1.5:" + std::to_string(port) + "  PUBLIC=:" +
                                          std::to_string(port) + "  status=2"));
  EXPECT_TRUE(upnp->calls.empty()) << "no mapping outside internet mode";
}

TEST_F(LobbyTest, CreateWithAnEmptyNameUsesTheUnixSeconds) {
  int port = free_run(1);
  Lobby& l = start();
  type(l.port_edit, std::to_string(port));
  // Read right before the click, whose single frame moves the fake clock by just 1/60 s. The name
  // is built from that clock, not from the machine's time.
  long secs = long(clock->unix_seconds());
  click(l.create_btn);
  EXPECT_EQ(session().current_world_name, "World_" + std::to_string(secs));
}

TEST_F(LobbyTest, CreateNeverLeavesTheWorldsFolder) {
  int port = free_run(1);
  Lobby& l = start();
  type(l.world_name, "../../etc");
  type(l.port_edit, std::to_string(port));
  click(l.create_btn);
  // The dots and slashes do not survive into the name, so the result is one plain folder name and
  // cannot climb out of the worlds folder.
  EXPECT_EQ(session().current_world_name, "_etc");
}

TEST_F(LobbyTest, LoadWithoutANameLogsAndStays) {
  Lobby& l = start();
  click(l.load_btn);
  EXPECT_TRUE(logged(LogLevel::Error, "Pick a world name or select one from the list."));
  EXPECT_EQ(l.name_message->text, "Pick a world name or select one from the list.");
  EXPECT_EQ(lobby(), &l);
  EXPECT_FALSE(ctx->net().has_peer());
  EXPECT_EQ(session().current_world_name, "");
}

TEST_F(LobbyTest, LoadTakesTheTypedNameOverTheSelection) {
  struct Row {
    const char* typed;
    const char* loaded;
  };
  // The first row leaves the name field empty and loads the selected entry. In the second the
  // typed name wins: its outer spaces are trimmed and the inner one becomes an underscore.
  const Row rows[] = {{"", "Saved"}, {"  My World ", "My_World"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    make_world("Saved");
    int port = free_run(1);
    Lobby& l = start();
    // A marker value: Create draws new seeds, so finding 77 afterwards shows that Load went
    // another way and left the session's seeds alone.
    session().world_seed = 77;
    ASSERT_EQ(l.saved_worlds->count(), 1);
    if (*r.typed) type(l.world_name, r.typed);
    type(l.port_edit, std::to_string(port));
    click(l.load_btn);
    EXPECT_TRUE(in_world());
    EXPECT_EQ(session().current_world_name, r.loaded);
    EXPECT_FALSE(session().new_world);
    EXPECT_EQ(session().world_seed, 77) << "Load leaves the seeds";
    // Ends the hosting so that the next row starts without a peer and can host again.
    ctx->net().close();
  }
}

TEST_F(LobbyTest, ListedFolderWithAnUnsafeNameIsRefusedNotReplacedByANewWorld) {
  // Typed names have spaces turned into underscores, so treating this folder's name that way would
  // lead to My_World, a different and new world. The lobby refuses the entry and names the folder
  // instead.
  make_world("My World");
  Lobby& l = start();
  ASSERT_EQ(l.saved_worlds->count(), 1);
  click(l.load_btn);
  EXPECT_TRUE(logged(LogLevel::Error,
                     "The world folder \"My World\" cannot be loaded: rename it to letters, digits, _ and - only."));
  EXPECT_NE(l.name_message->text.find("cannot be loaded"), std::string::npos);
  EXPECT_EQ(lobby(), &l);
  EXPECT_FALSE(ctx->net().has_peer());
  EXPECT_EQ(session().current_world_name, "");
}

TEST_F(LobbyTest, ANameTooLongForAWorldIsRefusedWithAMessageInTheLobby) {
  Lobby& l = start();
  EXPECT_TRUE(l.name_message->text.empty());
  // Typed: the field stops at 64 and says why.
  type(l.world_name, std::string(70, 'q'));
  EXPECT_EQ(l.world_name->text, std::string(64, 'q'));
  EXPECT_EQ(l.name_message->text, Lobby::NAME_TOO_LONG);
  // Pasted, or put there any other way: Create and Load refuse it and nothing is hosted or written.
  l.world_name->set_text(std::string(300, 'w'));
  // Cleared before each click so that the message found afterwards must come from that click and
  // not from the step before.
  l.name_message->text.clear();
  click(l.create_btn);
  EXPECT_EQ(lobby(), &l);
  EXPECT_EQ(l.name_message->text, Lobby::NAME_TOO_LONG);
  EXPECT_TRUE(logged(LogLevel::Error, std::string(Lobby::NAME_TOO_LONG)));
  l.name_message->text.clear();
  click(l.load_btn);
  EXPECT_EQ(lobby(), &l);
  EXPECT_EQ(l.name_message->text, Lobby::NAME_TOO_LONG);
  EXPECT_FALSE(ctx->net().has_peer());
  EXPECT_EQ(session().current_world_name, "");
  // The refusal must come before anything is written, so no world folder with metadata may have
  // appeared.
  EXPECT_TRUE(Lobby::saved_world_names(ctx->files()).empty());
  // The message shows on screen, and goes with the next edit the field takes.
  frame();
  // Looks for the message among the texts the renderer was given, which shows that it is really
  // drawn and not just stored in the label.
  EXPECT_FALSE(dynamic_cast<eng::NullRenderer&>(ctx->renderer()).find_text(std::string(Lobby::NAME_TOO_LONG)).empty());
  type(l.world_name, "ok");
  EXPECT_TRUE(l.name_message->text.empty());
}

TEST_F(LobbyTest, AWorldWithA64LetterNameSavesAndLoads) {
  // Exactly 64 characters, the longest name the field takes, so this tests the allowed side of the
  // limit.
  const std::string name = std::string(32, 'L') + std::string(32, 'm');
  int port = free_run(1);
  ASSERT_NE(port, 0);
  Lobby& l = start();
  type(l.world_name, name);
  type(l.port_edit, std::to_string(port));
  click(l.create_btn);
  ASSERT_TRUE(in_world());
  EXPECT_EQ(session().current_world_name, name);
  EXPECT_TRUE(ctx->files().exists("worlds/" + name + "/world.json"));
  const int64_t seed = session().world_seed;
  game::leave_to_lobby(*ctx);
  frame();
  ctx->net().close();
  // A second world of that name stays within the limit too.
  EXPECT_EQ(Lobby::dedupe_world_name(ctx->files(), name), name.substr(0, 62) + "_2");
  Lobby* again = lobby();
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->saved_worlds->count(), 1);
  EXPECT_EQ(again->saved_worlds->item_text(0), name);
  // Overwrites the seed left in the session by Create. The world can then only match the
  // remembered seed if Load reads it from the saved files.
  session().world_seed = 1;
  type(again->port_edit, std::to_string(port));
  click(again->load_btn);
  ASSERT_TRUE(in_world());
  EXPECT_EQ(session().current_world_name, name);
  EXPECT_FALSE(session().new_world);
  auto* w = ctx->tree().first_in_role_as<game::World>("world");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->terrain.state().world_seed, seed) << "the seeds come back from the saved world";
}

TEST_F(LobbyTest, CreateFallsBackToTheNextFreePort) {
  int base = free_run(3);
  ASSERT_NE(base, 0);
  // Two ports in a row are blocked, so the lobby has to go on past the first alternative: base and
  // base + 1 fail, and base + 2 is used.
  UdpHold a(base), b(base + 1);
  ASSERT_TRUE(a.ok() && b.ok());
  Lobby& l = start();
  type(l.port_edit, std::to_string(base));
  click(l.create_btn);
  EXPECT_TRUE(in_world());
  EXPECT_EQ(ctx->net().local_port(), base + 2);
  EXPECT_EQ(l.port_edit->text, std::to_string(base + 2)) << "the port field shows the port used";
}

TEST_F(LobbyTest, CreateFailsWhenAllEightPortsAreTaken) {
  int base = free_run(8);
  ASSERT_NE(base, 0);
  std::vector<std::unique_ptr<UdpHold>> held;
  // Eight ports are tried in all, from base to base + 7. Changing that number means changing this
  // loop and the range in the expected message.
  for (int i = 0; i < 8; ++i) held.push_back(std::make_unique<UdpHold>(base + i));
  make_world("W");
  Lobby& l = start();
  type(l.port_edit, std::to_string(base));
  // Uses Load instead of Create, so the port rules are shown to hold for that button as well.
  click(l.load_btn);
  EXPECT_TRUE(logged(LogLevel::Error, "Failed to host on " + std::to_string(base) + " (err=" +
                                          std::to_string(int(eng::Err::CantCreate)) + ")"));
  EXPECT_EQ(l.name_message->text, "Cannot host on ports " + std::to_string(base) + " to " + std::to_string(base + 7) +
                                      ": they are taken by other programs. Pick another port.");
  EXPECT_EQ(lobby(), &l);
  EXPECT_FALSE(ctx->net().has_peer());
}

TEST_F(LobbyTest, OutOfRangePortsAreRefusedNotTruncated) {
  Lobby& l = start();
  // Cut down to 16 bits, 70000 would become 4464 and the game would quietly host there. The value
  // has to be refused while it is still a full integer.
  type(l.port_edit, "70000");
  click(l.create_btn);
  EXPECT_TRUE(logged(LogLevel::Error, "Failed to host on 70000 (err=" +
                                          std::to_string(int(eng::Err::InvalidParameter)) + ")"));
  EXPECT_FALSE(ctx->net().has_peer());
  click(l.host_btn);
  // The two buttons word their log lines differently: Create puts the error code in brackets, Host
  // does not. The comparisons are exact, so both forms count.
  EXPECT_TRUE(logged(LogLevel::Error,
                     "Failed to host on 70000 err=" + std::to_string(int(eng::Err::InvalidParameter))));
  EXPECT_EQ(l.name_message->text, "Cannot host on port 70000: ports are 1 to 65535.");
  EXPECT_EQ(lobby(), &l);
}

TEST_F(LobbyTest, HostButtonTriesOnlyTheChosenPortAndKeepsTheSession) {
  // Two free ports in a row, of which the first is then blocked. The second would be an easy
  // alternative, so staying in the lobby shows that Host really did not look further.
  int base = free_run(2);
  UdpHold taken(base);
  Lobby& l = start();
  session().current_world_name = "Kept";
  type(l.port_edit, std::to_string(base));
  click(l.host_btn);
  EXPECT_TRUE(logged(LogLevel::Error,
                     "Failed to host on " + std::to_string(base) + " err=" + std::to_string(int(eng::Err::CantCreate))));
  EXPECT_EQ(l.name_message->text, "Cannot host on port " + std::to_string(base) +
                                      ": it is taken by another program. Pick another port.");
  EXPECT_EQ(lobby(), &l);
  EXPECT_FALSE(ctx->net().has_peer()) << "no other port is tried";

  type(l.port_edit, std::to_string(base + 1));
  l.internet_mode->set_checked(true);
  click(l.host_btn);
  EXPECT_TRUE(in_world());
  EXPECT_EQ(ctx->net().local_port(), base + 1);
  EXPECT_TRUE(logged(LogLevel::Trace, "HOST READY on 192.168.1.5:" + std::to_string(base + 1) + "  status=2"));
  // Host works with whatever world the session names, unlike Create and Load, which set the name
  // themselves.
  EXPECT_EQ(session().current_world_name, "Kept");
  EXPECT_EQ(upnp_calls("add"), 0) << "the Host button maps no port";
}

TEST_F(LobbyTest, HostButtonAfterCreateLoadsTheSavedWorldInsteadOfMakingItAgain) {
  Lobby& l = start();
  session().current_world_name = "Made";
  // This is the state Create leaves behind. With the world's folder present, Host must clear the
  // flag, or the saved world would be treated as a new one.
  session().new_world = true;
  make_world("Made");
  type(l.port_edit, std::to_string(free_run(1)));
  click(l.host_btn);
  EXPECT_TRUE(in_world());
  EXPECT_FALSE(session().new_world);
}

TEST_F(LobbyTest, ZeroOrNegativePortHostsOnTheDefault) {
  Lobby& l = start();
  // Host turns a negative port into the default, whereas Create refuses a port that is too large,
  // as seen above.
  type(l.port_edit, "-3");
  click(l.host_btn);
  // The default port may be in use on this machine; either way the attempt is on 24565.
  if (in_world())
    EXPECT_EQ(ctx->net().local_port(), 24565);
  else
    EXPECT_TRUE(logged_prefix(LogLevel::Error, "Failed to host on 24565 err="));
}

TEST_F(LobbyTest, JoinRefusesAnEmptyAddressAndBadPorts) {
  Lobby& l = start();
  type(l.ip_edit, "   ");
  click(l.join_btn);
  EXPECT_TRUE(logged(LogLevel::Error, "Enter a host IP"));
  EXPECT_FALSE(ctx->net().has_peer());

  type(l.ip_edit, "127.0.0.1");
  // Join does not replace a zero port by the default. It passes the number on, gets the
  // invalid-parameter code back, and reports it in two log lines while staying in the lobby.
  type(l.port_edit, "0");
  click(l.join_btn);
  const std::string code = std::to_string(int(eng::Err::InvalidParameter));
  EXPECT_TRUE(logged(LogLevel::Trace, "CLIENT create_client(127.0.0.1:0) -> " + code + "  status=0"));
  EXPECT_TRUE(logged(LogLevel::Error, "Failed to create client for 127.0.0.1:0, error: " + code));
  EXPECT_EQ(lobby(), &l);
}

TEST_F(LobbyTest, JoinToNobodyFailsAndTheReachCheckReports) {
  int port = free_run(1);
  Lobby& l = start();
  type(l.ip_edit, "127.0.0.1");
  type(l.port_edit, std::to_string(port));
  click(l.join_btn);
  EXPECT_TRUE(logged(LogLevel::Trace, "CLIENT create_client(127.0.0.1:" + std::to_string(port) + ") -> 0  status=1"));
  // 200 frames are about 3.3 s of fake time. That is enough both for the connection to give up
  // after its 0.5 s and for the separate, later reach check to write its message.
  for (int i = 0; i < 200; ++i) frame(1.0 / 60);
  EXPECT_TRUE(logged(LogLevel::Error, "Connection failed (status 0)"));
  EXPECT_TRUE(logged(LogLevel::Trace, "connection_failed, status=0"));
  EXPECT_TRUE(logged_prefix(LogLevel::Error, "Can\xE2\x80\x99t reach host at 127.0.0.1:" + std::to_string(port) +
                                                 " (status "));
  EXPECT_EQ(lobby(), &l) << "failures keep the lobby";
}

TEST_F(LobbyTest, JoinWithLettersInThePortUsesTheDefault) {
  Lobby& l = start();
  type(l.ip_edit, "127.0.0.1");
  type(l.port_edit, "port");
  click(l.join_btn);
  // Only the beginning of the line is compared, since the status behind it is not what this test
  // is about. Letters in the field mean the default port, as for hosting.
  EXPECT_TRUE(logged_prefix(LogLevel::Trace, "CLIENT create_client(127.0.0.1:24565) -> 0"));
}

TEST_F(LobbyTest, CharacterButtonCyclesAndTheChoiceOutlivesTheLobby) {
  Lobby& l = start();
  click(l.character_btn);
  EXPECT_EQ(l.current_name, "KRUNDY");
  EXPECT_EQ(session().character, "KRUNDY");
  // One click has been made already, so these bring the index to 19, the last character. The next
  // click wraps round to index 0, which makes a cycle of 20.
  for (int i = 0; i < 18; ++i) click(l.character_btn);
  EXPECT_EQ(l.current_name, "CAVVIT");
  EXPECT_EQ(l.preview->character, "CAVVIT");
  click(l.character_btn);
  EXPECT_EQ(l.current_name, "DOVVIN");
  click(l.character_btn);
  click(l.character_btn);
  click(l.music_btn);
  EXPECT_FALSE(session().music);
  EXPECT_FLOAT_EQ(l.music_icon->self_modulate.a, 0.5f);

  Lobby& again = start();
  EXPECT_NE(&again, &l);
  EXPECT_EQ(again.current_name, "SMOVEL");
  // After the wrap, two clicks moved the choice to index 2. The new lobby must restore the index
  // along with the name, or its button would go on from the wrong character.
  EXPECT_EQ(again.current_index, 2);
  EXPECT_FLOAT_EQ(again.music_icon->self_modulate.a, 0.5f);
  click(again.character_btn);
  EXPECT_EQ(again.current_name, "TROSK") << "the button moves on from the character shown";
  click(again.music_btn);
  EXPECT_TRUE(session().music);
  EXPECT_FLOAT_EQ(again.music_icon->self_modulate.a, 1.0f);
}

TEST_F(LobbyTest, MusicPlaysWhileOnAndStopsWhenSwitchedOff) {
  // Has to run before the lobby opens, so that its player finds a stream to play; the next check
  // makes sure of that.
  Lobby::register_assets(*ctx);
  Lobby& l = start();
  ASSERT_NE(l.music->stream, nullptr);
  EXPECT_TRUE(l.music->is_playing());
  click(l.music_btn);
  EXPECT_FALSE(l.music->is_playing());
  Lobby& again = start();
  EXPECT_FALSE(again.music->is_playing()) << "the choice outlives the lobby";
  click(again.music_btn);
  EXPECT_TRUE(again.music->is_playing());
}

// The switch reaches the world through GameSession: off, the world created from here stays silent past the music's
// start hold; on, a day track starts there.
TEST_F(LobbyTest, TheMusicSwitchDecidesWhetherTheWorldCreatedFromHerePlaysMusic) {
  Lobby::register_assets(*ctx);
  auto& audio = dynamic_cast<eng::NullAudio&>(ctx->audio());
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "music on" : "music off");
    const int port = free_run(1);
    Lobby& l = start();
    // The switch is kept in the session from one round to the next. Clicking only when it differs
    // sets the wanted state, where a click every time would merely toggle it.
    if (session().music != on) click(l.music_btn);
    ASSERT_EQ(session().music, on);
    type(l.port_edit, std::to_string(port));
    // Forgets what the lobby itself has played, so the records read below begin with the click on
    // Create.
    audio.clear_records();
    click(l.create_btn);
    ASSERT_TRUE(in_world());
    // 360 steps of 1/30 s make 12 s of fake time, past the hold before the world's music starts.
    for (int i = 0; i < 12 * 30; ++i) frame(1.0 / 30);
    using Tracks = std::span<const std::string_view>;
    const Tracks lists[] = {game::DAY_MUSIC, game::NIGHT_MUSIC, game::EVIL_FOREST_MUSIC, game::SPACE_MUSIC};
    std::vector<std::string> world_tracks;
    for (const auto& r : audio.records_of(eng::AudioRecord::Kind::Play))
      for (Tracks list : lists)
        if (std::find(list.begin(), list.end(), r.stream) != list.end()) world_tracks.push_back(r.stream);
    if (on) {
      ASSERT_EQ(world_tracks.size(), 1u);
      EXPECT_NE(std::find(game::DAY_MUSIC.begin(), game::DAY_MUSIC.end(), world_tracks[0]), game::DAY_MUSIC.end());
    } else {
      // The message indexes an empty list when the check passes, but that is harmless: the
      // streamed part is evaluated only after a failure.
      EXPECT_TRUE(world_tracks.empty()) << world_tracks[0];
    }
    ctx->net().close();
  }
}

// ---- internet mode ----------------------------------------------------------------------------------------------

TEST_F(LobbyTest, InternetModeWithoutARouterAsksTheEchoService) {
  // Takes the router out of the way, because its address would be used first and the echo service
  // would not be asked.
  upnp->discover_reply = {eng::UpnpResult::NoGateway, 0};
  struct Row {
    const char* name;
    eng::HttpResult answer;
    std::string label;
  };
  // The answers give a transfer result, a status code, headers and a body. A usable body is
  // trimmed and shown. A failure shows its status code, 503 or 0, but a successful reply whose
  // body is no address shows no code.
  const Row rows[] = {
      {"address", {0, 200, {"Content-Type: text/plain"}, " 203.0.113.7\n"},
       "Public: 203.0.113.7:24565" + SEP + "LAN: 192.168.1.5:24565"},
      {"server error", {0, 503, {}, "busy"}, "Public: (failed 503)" + SEP + "LAN: 192.168.1.5:24565"},
      {"no answer", {7, 0, {}, ""}, "Public: (failed 0)" + SEP + "LAN: 192.168.1.5:24565"},
      {"not an address", {0, 200, {}, "<html>hello</html>"}, "Public: (failed)" + SEP + "LAN: 192.168.1.5:24565"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Lobby& l = start();
    http->requested.clear();
    // Toggled without a frame: the lookup's answer arrives in the next frame's platform poll.
    l.internet_mode->set_checked(true, true);
    EXPECT_EQ(l.hosting_on->text, "Public: (checking\xE2\x80\xA6)" + SEP + "LAN: 192.168.1.5:24565");
    EXPECT_EQ(http->requested, std::vector<std::string>{"http://127.0.0.1:9/ip"});
    // The answer is queued only after the toggle, so the label can be seen in its checking state
    // first. The next frame then delivers it.
    http->answers.push_back(r.answer);
    frame();
    EXPECT_EQ(l.hosting_on->text, r.label);
  }
  EXPECT_TRUE(logged_prefix(LogLevel::Trace, "HTTP result: 0, response_code: 200, headers: [Content-Type: text/plain], body:"));
}

TEST_F(LobbyTest, InternetModeRemembersThePublicAddressForTheLobbysLife) {
  upnp->discover_reply = {eng::UpnpResult::NoGateway, 0};
  Lobby& l = start();
  http->answers.push_back({0, 200, {}, "203.0.113.7"});
  click(l.internet_mode);
  EXPECT_EQ(l.last_public_ip, "203.0.113.7");
  click(l.internet_mode);
  // Switching the mode off hides the public half of the label but keeps the address, so switching
  // it on again needs no second request.
  EXPECT_EQ(l.hosting_on->text, "LAN: 192.168.1.5:24565");
  click(l.internet_mode);
  EXPECT_EQ(l.hosting_on->text, "Public: 203.0.113.7:24565" + SEP + "LAN: 192.168.1.5:24565");
  EXPECT_EQ(http->requested.size(), 1u) << "no second lookup";
  type(l.port_edit, "25001");
  EXPECT_EQ(l.hosting_on->text, "Public: 203.0.113.7:25001" + SEP + "LAN: 192.168.1.5:25001");

  Lobby& fresh = start();
  // The remembered address belongs to the lobby object and not to the session, so a new lobby has
  // to look it up again.
  EXPECT_EQ(fresh.last_public_ip, "");
}

TEST_F(LobbyTest, InternetModeLookupCannotStart) {
  upnp->discover_reply = {eng::UpnpResult::NoGateway, 0};
  {
    Lobby& l = start();
    http->is_available = false;
    click(l.internet_mode);
    EXPECT_EQ(l.hosting_on->text, "Public: (unavailable)" + SEP + "LAN: 192.168.1.5:24565");
  }
  {
    Lobby& l = start();
    // The previous obstacle is removed before the next is set up, so that each block fails for its
    // own reason. The last block does the same with the start result.
    http->is_available = true;
    http->start_result = eng::Err::CantCreate;
    click(l.internet_mode);
    EXPECT_EQ(l.hosting_on->text, "Public: (failed)" + SEP + "LAN: 192.168.1.5:24565");
  }
  {
    Lobby& l = start();
    http->start_result = eng::Err::Ok;
    ctx->settings().set(std::string(Lobby::ECHO_URL_SETTING), std::string(""));
    click(l.internet_mode);
    EXPECT_EQ(l.hosting_on->text, "Public: (failed)" + SEP + "LAN: 192.168.1.5:24565") << "no service configured";
  }
}

TEST_F(LobbyTest, InternetModeTakesTheRoutersAddressFirst) {
  Lobby& l = start();
  click(l.internet_mode);
  EXPECT_EQ(l.hosting_on->text, "Public: 203.0.113.7:24565" + SEP + "LAN: 192.168.1.5:24565");
  // The fake router has an address ready here, so the lookup over HTTP must not even be started.
  EXPECT_TRUE(http->requested.empty());
  EXPECT_EQ(l.last_public_ip, "203.0.113.7");
}

TEST_F(LobbyTest, HostingInInternetModeMapsThePortAndFillsThePublicAddress) {
  int port = free_run(1);
  Lobby& l = start();
  type(l.port_edit, std::to_string(port));
  l.internet_mode->set_checked(true);
  click(l.create_btn);
  EXPECT_TRUE(in_world());
  EXPECT_EQ(ctx->singleton<game::PortMapping>().mapped_port(), port);
  // Checked before the loop, which would otherwise pass without having seen a single mapping.
  ASSERT_EQ(upnp_calls("add"), 1);
  for (const auto& c : upnp->calls)
    if (c.what == "add") {
      EXPECT_EQ(c.port, port);
      EXPECT_EQ(c.proto, "UDP");
      EXPECT_EQ(c.description, "MyGame ENet Host");
      // In UPnP a lease of 0 means the mapping does not run out by itself, so the game has to
      // delete it. The end of this test checks that it does.
      EXPECT_EQ(c.lease, 0);
    }
  EXPECT_EQ(l.ip_edit->text, "203.0.113.7");
  const std::string p = std::to_string(port);
  EXPECT_TRUE(logged(LogLevel::Trace, "HOST READY  LAN=192.168.1.5:" + p + "  PUBLIC=203.0.113.7:" + p + "  status=2"));

  // Friends join while the world runs; leaving and starting the lobby again removes the mapping.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(upnp_calls("delete"), 0) << "the mapping stays while the world runs";
  ctx->net().close();
  // Opening the lobby is what removes the old mapping here: closing the connection on the line
  // before is not what the test relies on.
  start();
  EXPECT_EQ(upnp_calls("delete"), 1);
  EXPECT_EQ(ctx->singleton<game::PortMapping>().mapped_port(), 0);
}

TEST_F(LobbyTest, HostingInInternetModeWarnsAndStillHosts) {
  struct Row {
    const char* name;
    eng::UpnpReply discover;
    bool valid;
    eng::UpnpReply add;
    std::string external;
    std::string warning;
  };
  const std::string advice = "\nIf friends can\xE2\x80\x99t connect, you may need manual port forwarding on UDP ";
  const Row rows[] = {
      {"no gateway", {eng::UpnpResult::NoGateway, 0}, true, {}, "", "[UPnP] No gateway discovered. Router may have UPnP disabled."},
      {"invalid gateway", {eng::UpnpResult::Success, 0}, false, {}, "", "[UPnP] No gateway discovered. Router may have UPnP disabled."},
      {"refused", {eng::UpnpResult::Success, 0}, true, {eng::UpnpResult::NotAuthorized, 606}, "",
       "[UPnP] Port map failed: NOT_AUTHORIZED" + advice},
      {"shared address", {eng::UpnpResult::Success, 0}, true, {eng::UpnpResult::Success, 0}, "100.100.1.1",
       "Your external IP appears private/CGNAT (100.100.1.1). Direct hosting may not work over the internet."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    int port = free_run(1);
    upnp->discover_reply = r.discover;
    upnp->valid_gateway = r.valid;
    upnp->add_reply = r.add;
    upnp->external_address = r.external;
    // The first two rows expect the same warning, so without this the second could be satisfied by
    // the line the first one left.
    ctx->log().clear();
    Lobby& l = start();
    type(l.port_edit, std::to_string(port));
    l.internet_mode->set_checked(true);
    click(l.create_btn);
    EXPECT_TRUE(in_world());
    std::string expected = r.warning;
    // The port is known only inside the loop, so the row holds the text up to that point and the
    // number with its full stop is added here.
    if (r.name == std::string("refused")) expected += std::to_string(port) + ".";
    EXPECT_TRUE(logged(LogLevel::Warning, expected));
    ctx->net().close();
  }
}

TEST_F(LobbyTest, FallbackPortInInternetModeMovesTheMapping) {
  int base = free_run(2);
  UdpHold taken(base);
  Lobby& l = start();
  type(l.port_edit, std::to_string(base));
  l.internet_mode->set_checked(true);
  click(l.create_btn);
  EXPECT_TRUE(in_world());
  std::vector<std::pair<std::string, int>> seq;
  for (const auto& c : upnp->calls)
    if (c.what == "add" || c.what == "delete") seq.emplace_back(c.what, c.port);
  // The mapping is made for the wished port before hosting is tried. When the game ends up on the
  // next port, the first mapping has to be removed, or the router would go on forwarding a port
  // nobody uses.
  EXPECT_EQ(seq, (std::vector<std::pair<std::string, int>>{{"add", base}, {"delete", base}, {"add", base + 1}}));
  EXPECT_EQ(ctx->singleton<game::PortMapping>().mapped_port(), base + 1);
}

TEST_F(LobbyTest, FailedHostingRemovesTheMapping) {
  int base = free_run(8);
  std::vector<std::unique_ptr<UdpHold>> held;
  for (int i = 0; i < 8; ++i) held.push_back(std::make_unique<UdpHold>(base + i));
  Lobby& l = start();
  type(l.port_edit, std::to_string(base));
  l.internet_mode->set_checked(true);
  click(l.create_btn);
  EXPECT_EQ(lobby(), &l);
  // One mapping was made for the first port before the eight attempts, and it must be gone once
  // they have failed, although the lobby stays open.
  EXPECT_EQ(upnp_calls("delete"), 1);
  EXPECT_EQ(ctx->singleton<game::PortMapping>().mapped_port(), 0);
}

TEST_F(LobbyTest, ClosingTheWindowInTheLobbyRemovesTheMapping) {
  Lobby& l = start();
  // Maps a port directly, without hosting, to have a mapping in place while the lobby is still
  // showing. The port is never bound, so it need not be free.
  ASSERT_TRUE(ctx->singleton<game::PortMapping>().try_map(24999).ok);
  (void)l;
  ctx->input().inject_close_request();
  frame();
  EXPECT_EQ(upnp_calls("delete"), 1);
  EXPECT_TRUE(ctx->quit_requested());
}

TEST_F(LobbyTest, ResizingLaysTheControlsOutAgain) {
  Lobby& l = start();
  // A copy, since the widget's own rectangle changes with the resize below.
  eng::Rect2 before = l.create_btn->rect();
  ctx->viewport().set_size({1920, 1080});
  frame();
  eng::Rect2 after = l.create_btn->rect();
  EXPECT_GT(after.size.x, before.size.x);
  EXPECT_GT(l.create_btn->font_size, 24);
  ctx->viewport().set_size({800, 600});
  frame();
  // The right edge of the music button must stay inside the narrower window.
  EXPECT_LE(l.music_btn->rect().position.x + l.music_btn->rect().size.x, 800);
  // The click goes to the button's present centre, so it also shows that the area reacting to the
  // mouse has moved along with the picture.
  click(l.character_btn);
  EXPECT_EQ(l.current_name, "KRUNDY") << "still clickable after the resize";
}

// ---- two machines -----------------------------------------------------------------------------------------------

TEST(LobbyJoin, AJoinerReachesTheWorldWhenTheConnectionSucceeds) {
  eng::testkit::Harness::Opts o;
  o.screen = [](eng::Context&) { return std::make_unique<Lobby>(); };
  eng::testkit::Harness h(o);
  auto& host = h.add_instance("host");
  auto& joiner = h.add_instance("joiner");
  host.ctx->log().set_echo(false);
  joiner.ctx->log().set_echo(false);
  h.frame();
  auto* hl = dynamic_cast<Lobby*>(host.screen());
  auto* jl = dynamic_cast<Lobby*>(joiner.screen());
  ASSERT_TRUE(hl && jl);
  int port = free_run(1);
  hl->port_edit->set_text(std::to_string(port));
  // The signal is emitted directly, without a mouse click or a frame in between. The host's world
  // screen must therefore be open as soon as this call returns.
  hl->create_btn->pressed.emit();
  ASSERT_EQ(host.screen()->name(), "WorldScreen");
  jl->ip_edit->set_text("127.0.0.1");
  jl->port_edit->set_text(std::to_string(port));
  jl->join_btn->pressed.emit();
  // The joiner changes screen only after the connection has succeeded, which takes a varying
  // number of frames, so the test waits for the screen with an upper limit.
  ASSERT_TRUE(h.run_until([&] { return joiner.screen()->name() == "WorldScreen"; }, 300));
  EXPECT_TRUE(joiner.ctx->log().contains("connected_to_server -> WORLD"));
  EXPECT_EQ(joiner.net().status(), eng::ConnStatus::Connected);
  h.frames(130);  // past the reach check: it says nothing once connected
  // Searches for the plain words from the middle of the message, which avoids spelling out its
  // typographic apostrophe.
  EXPECT_FALSE(joiner.ctx->log().contains("reach host"));
}

}  // namespace
