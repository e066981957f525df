// What a scripted session puts on the wire and on disk, byte for byte: a host and a joiner on one fake clock over
// the in-memory hub play a short, fixed session (a join, a break and its drop picked up, a placement, a box
// opened and closed, a drop from the hotbar, a save and a Leave), and every packet of every kind and every file
// written is folded into a digest per kind and per file. Reshaping code must leave all of them as they are.
//
// The world id and a box's uuid are drawn at random on purpose (and a uuid's length varies): wherever they appear
// they are replaced by a mark.
//
// When a change is meant to alter the wire or the files, the failure prints the whole table as it now is:
// paste it over PINNED below, and say in the commit what changed and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/record.hpp"
#include "engine/net/memory_transport.hpp"
#include "engine/net/wire.hpp"
#include "engine/platform/files.hpp"
#include "engine/tiles/tile_layer.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/items/box_menu.hpp"
#include "game/items/hotbar.hpp"
#include "game/world_model/items.hpp"
#include "game/world_model/tiles.hpp"

namespace {

using namespace hosting_test;
using world_model::Cell;

// 64-bit FNV-1a: a digest that cannot change with the standard library.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void add(const uint8_t* p, size_t n) {
    for (size_t k = 0; k < n; ++k) {
      h ^= p[k];
      h *= 1099511628211ull;
    }
  }
  void add_u64(uint64_t v) {
    uint8_t b[8];
    for (int k = 0; k < 8; ++k) b[k] = uint8_t(v >> (8 * k));
    add(b, 8);
  }
};

struct Tally {
  int count = 0;
  Fnv digest;
};

// The key of one packet: its direction and what it is (a system message by name, a call by operation).
std::string packet_kind(const eng::MemoryPacket& p, uint16_t host_port) {
  const std::string dir = p.from_port == host_port ? "host>peer " : "peer>host ";
  auto d = eng::wire::decode(*p.data, p.data->size());
  if (!d.value) return dir + "undecodable";
  auto m = eng::wire::parse_envelope(*d.value);
  if (!m) return dir + "no-envelope";
  switch (m->kind) {
    case eng::wire::Kind::System: return dir + "system " + m->name;
    case eng::wire::Kind::Rpc: return dir + "call " + m->op;
    case eng::wire::Kind::Replication: return dir + "states";
    case eng::wire::Kind::ReplicationIds: return dir + "state ids";
  }
  return dir + "unknown";
}

constexpr const char* RANDOM_MARK = "<random>";

// Puts the mark in place of every occurrence of each text; true when there was one.
bool blot(std::string& s, const std::vector<std::string>& texts) {
  bool found = false;
  for (const std::string& t : texts) {
    if (t.empty()) continue;
    for (size_t at = s.find(t); at != std::string::npos; at = s.find(t, at)) {
      s.replace(at, t.size(), RANDOM_MARK);
      found = true;
    }
  }
  return found;
}
void blot_strings(eng::wire::Json& j, const std::vector<std::string>& texts) {
  if (j.is_string()) {
    std::string v = j.get<std::string>();
    if (blot(v, texts)) j = v;
  } else if (j.is_structured()) {
    for (auto& e : j) blot_strings(e, texts);
  }
}
// A packet's exact bytes; one that holds a random text is taken as its decoded value with the text marked,
// as the text's length (and so the bytes around it) varies from run to run.
std::string packet_form(const std::vector<uint8_t>& bytes, const std::vector<std::string>& texts) {
  std::string raw(bytes.begin(), bytes.end());
  if (!blot(raw, texts)) return {bytes.begin(), bytes.end()};
  auto d = eng::wire::decode(bytes, bytes.size());
  if (!d.value) return raw;
  eng::wire::Json j = *d.value;
  blot_strings(j, texts);
  return j.dump();
}

std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the script once and returns "kind count digest" lines, packets first, then files, in name order.
std::map<std::string, std::string> play_session() {
  auto o = opts();
  o.real_enet = false;
  Harness h(o);
  // Packets are kept whole and folded at the end, once the random texts are known.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> sent;
  uint16_t host_port = 0;
  h.memory()->add_rule({[&](const eng::MemoryPacket& p) {
                          sent.emplace_back(packet_kind(p, host_port), *p.data);
                          return false;  // only watches
                        },
                        eng::MemoryRule::Action::Drop, 0, -1});
  Instance& host = host_world(h, "Pin");
  host_port = h.host_port();
  Instance& c1 = join(h, "c1");
  EXPECT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(c1, 2) && hs(c1).local_player; }));
  h.frames(120);

  game::World& hw = *world(host);
  game::World& cw = *world(c1);
  eng::Entity2D* me = hs(c1).local_player.get();
  const Cell pc = cw.ground->world_to_cell(me->global_position());

  // A log beside the joiner, broken by it: the break, its drop, the pickup.
  const Cell log_cell{pc.x + 1, pc.y};
  hw.edits.broadcast_set_cell(log_cell, world_model::T_LOG);
  h.frames(5);
  EXPECT_TRUE(cw.breaking._try_break_at_world(cw.ground->cell_to_world(log_cell)));
  h.frames(240);

  // A block placed in the first cell near the joiner where one may stand.
  auto* hb = c1.tree().first_in_role_as<game::items::Hotbar>("hotbar");
  hb->try_add(world_model::ITEM_DIRT, 5);
  h.frames(2);
  hb->_set_selected(0, false);
  for (int k = 0; k < int(hb->slots().size()); ++k)
    if (game::items::slot_id(hb->slots()[size_t(k)]) == world_model::ITEM_DIRT) hb->_set_selected(k, false);
  std::optional<Cell> target;
  for (int dy = -2; dy <= 2 && !target; ++dy)
    for (int dx = -2; dx <= 2 && !target; ++dx)
      if (cw.placing._can_place_at(Cell{pc.x + dx, pc.y + dy})) target = Cell{pc.x + dx, pc.y + dy};
  EXPECT_TRUE(target.has_value());
  if (target) cw.placing._request_place_at_cell(*target);
  h.frames(30);

  // A box the host places in the joiner's cell, opened and closed by the joiner.
  hw.edits.broadcast_set_cell(pc, world_model::T_VORBLITE_BOX);
  hw.boxes.place_vorblite_box(pc, eng::Record::object());
  h.frames(10);
  cw.boxes.send_open(pc);
  h.frames(30);
  eng::Node* hud = c1.screen() ? c1.screen()->find("HUD") : nullptr;
  if (auto* panel = hud ? dynamic_cast<game::items::VorbliteBoxMenu*>(hud->find("VorbliteBoxMenu")) : nullptr)
    if (panel->is_open()) panel->_commit_and_close();
  h.frames(30);

  // A unit dropped from the hotbar ahead of the player.
  cw.pickups.request_drop(world_model::ITEM_DIRT, 1, me->global_position() + eng::Vec2{400, -40}, eng::Record());
  h.frames(60);

  // The host saves; the joiner leaves, which writes its player file.
  hw.hosting.save_world(true);
  cw.hosting.save_for_leaving();
  h.frames(60);

  std::vector<std::string> random_texts = {host.ctx->singleton<game::GameSession>().current_world_id};
  if (const eng::Record* e = hw.boxes.entry(pc)) random_texts.push_back((*e)["box"].value("uuid", std::string()));
  std::map<std::string, Tally> packets;
  for (const auto& [kind, bytes] : sent) {
    const std::string form = packet_form(bytes, random_texts);
    Tally& t = packets[kind];
    ++t.count;
    t.digest.add_u64(form.size());
    t.digest.add(reinterpret_cast<const uint8_t*>(form.data()), form.size());
  }
  std::map<std::string, std::string> out;
  for (const auto& [k, t] : packets) {
    char line[64];
    std::snprintf(line, sizeof line, "%d %016llx", t.count, static_cast<unsigned long long>(t.digest.h));
    out["packet " + k] = line;
  }
  for (Instance* i : h.instances()) {
    const std::filesystem::path root = i->ctx->files().root();
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
      if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      std::string bytes = read_text(f);
      blot(bytes, random_texts);
      Fnv d;
      d.add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      char line[64];
      std::snprintf(line, sizeof line, "%zu %016llx", bytes.size(), static_cast<unsigned long long>(d.h));
      out["file " + i->tag + "/" + [&] {
        std::string name = std::filesystem::relative(f, root).generic_string();
        blot(name, random_texts);
        return name;
      }()] = line;
    }
  }
  return out;
}

std::string table(const std::map<std::string, std::string>& m) {
  std::string s;
  for (const auto& [k, v] : m) s += "    {\"" + k + "\", \"" + v + "\"},\n";
  return s;
}

TEST(SessionBytesPin, TheSameScriptWritesTheSameBytesTwice) {
  // The pin below means something only if the session is a pure function of its script.
  EXPECT_EQ(table(play_session()), table(play_session()));
}

TEST(SessionBytesPin, EveryMessageKindAndEverySavedFileKeepItsBytes) {
  const std::map<std::string, std::string> PINNED = {
      {"file c1/player_saves/<random>.json", "937 c80189fa663674a6"},
      {"file host/player_saves/<random>.json", "937 b86865c14efa6855"},
      {"file host/worlds/Pin/chunks/c_-1.json", "156 da763b28777de78b"},
      {"file host/worlds/Pin/chunks/c_0.json", "828 2d31b65470f9b308"},
      {"file host/worlds/Pin/world.json", "217 4fe71a41f78abef2"},
      {"packet host>peer call cli_apply_chunk_diff", "2 0951513d942518b2"},
      {"packet host>peer call cli_despawn_pickup", "2 602f70383c7ed34c"},
      {"packet host>peer call cli_erase_cell", "1 0cb9b85218169f63"},
      {"packet host>peer call cli_force_player_pos", "1 8ba4759e21729e00"},
      {"packet host>peer call cli_give_item_with_meta_hotbar_first", "2 c98626d084375616"},
      {"packet host>peer call cli_open_box", "1 57eab819fcea3ba0"},
      {"packet host>peer call cli_placed", "1 68d01dbdbfae7749"},
      {"packet host>peer call cli_play_dig_material", "2 a49ac8a9aa7c31e6"},
      {"packet host>peer call cli_play_pickup", "2 5de1081add964343"},
      {"packet host>peer call cli_play_player_sfx", "2 b6aac16ba15589cb"},
      {"packet host>peer call cli_reconcile_bugs", "9 c53564506b2a1796"},
      {"packet host>peer call cli_set_cell", "3 4a30151a6afacc73"},
      {"packet host>peer call cli_set_cycle_epoch", "1 4e0b1084e49da1bd"},
      {"packet host>peer call cli_set_daynight_cycle", "1 c968dd7fcc30cf9c"},
      {"packet host>peer call cli_set_local_player_number", "1 72a80f1e49c847ca"},
      {"packet host>peer call cli_set_peer_number", "1 e00a843c558f06a6"},
      {"packet host>peer call cli_set_sky_state", "1 c42dfff5bc75d77c"},
      {"packet host>peer call cli_set_world_id", "1 350caed5b6561fe4"},
      {"packet host>peer call cli_set_world_seeds", "1 fa80f558e0aa1982"},
      {"packet host>peer call cli_spawn_block_particles", "1 211a3ec29c07079e"},
      {"packet host>peer call cli_spawn_pickup", "3 1fd12e80c2e67515"},
      {"packet host>peer call rpc_spawn_player", "2 7bbab6f2f8d23f50"},
      {"packet host>peer state ids", "1 dec8402421c7aacf"},
      {"packet host>peer states", "20 78d1ddb401fbbaf9"},
      {"packet host>peer system welcome", "1 053d32a2a1d47565"},
      {"packet peer>host call srv_client_chunk_loaded", "2 61b53fd94632b714"},
      {"packet peer>host call srv_container_commit", "1 b4a0038164fd5d6a"},
      {"packet peer>host call srv_register_character_kind", "1 9e2585f90d3a8e57"},
      {"packet peer>host call srv_request_break", "1 b07e0841e0223ff4"},
      {"packet peer>host call srv_request_bugs_for_chunk", "2 620ac8a6390bf330"},
      {"packet peer>host call srv_request_chunk_diff", "2 8a60f18124eedb34"},
      {"packet peer>host call srv_request_cycle_epoch", "1 353fc45fde969f5a"},
      {"packet peer>host call srv_request_drop", "1 406c4aade29ab02f"},
      {"packet peer>host call srv_request_fishes_for_chunk", "2 0fca2a7499f669ce"},
      {"packet peer>host call srv_request_open_box", "1 be28f72125a683f0"},
      {"packet peer>host call srv_request_pickup", "2 af57539878106698"},
      {"packet peer>host call srv_request_place", "1 377e18a79790f4d9"},
      {"packet peer>host call srv_set_desired_stats", "1 0054dbe252d9037c"},
      {"packet peer>host call srv_world_ready", "1 5565f2cc3150cfa7"},
      {"packet peer>host states", "26 b1fcb0c4bed6db62"},
      {"packet peer>host system hello", "1 49e9fc78ad22eb12"},
  };
  const auto now = play_session();
  EXPECT_EQ(table(now), table(PINNED)) << "the session now writes:\n" << table(now);
}

}  // namespace
