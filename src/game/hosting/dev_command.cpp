// Parsing of console lines and their tokens.
#include "game/hosting/dev_command.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "game/world_model/items.hpp"

namespace game::hosting {

namespace {

// Turns a typed line such as "/pw give me 5 10" into a DevCommand, or into a text that says why
// not; nothing is carried out here. parse_dev_command drops the slash, splits at spaces, checks
// the password and hands all the pieces to the parser found in WORDS, so p[0] is the password,
// p[1] the word and the arguments start at p[2]. Player tokens stay text until resolve_target_pid
// turns them into peers. Numbers have strict readers, which can refuse, and lenient ones, which
// always give a value.
constexpr const char* USAGE_ANY = "Usage: /<password> <command> ...";
constexpr const char* BAD_PASSWORD = "Invalid developer password.";
constexpr const char* USAGE_GIVE = "Usage: /<pw> give <player_id|me> <item_id> <count>";
constexpr const char* USAGE_TP_XY = "Usage: /<pw> teleport <player_id> <x> <y>";
constexpr const char* USAGE_TP =
    "Usage: /<pw> teleport <player_id> <x> <y>  OR  /<pw> teleport <player_id> at <player_id>";
constexpr const char* USAGE_INFJUMP = "Usage: /<pw> infinitejumping <player_id> <bool>";
constexpr const char* USAGE_MAXFALL = "Usage: /<pw> maxfall <player_id> <blocks>";
constexpr const char* USAGE_ZOOM = "Usage: /<pw> camerazoom <player_id> <zoom>";
constexpr const char* USAGE_BUILD =
    "Usage: /<pw> build <item_id> <w> <h> <x> <y>  OR  /<pw> build <item_id> <w> <h> at <player_id>";
constexpr const char* USAGE_CPOS = "Usage: /<pw> cpos <player_id|me>";

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

bool is_at(std::string_view s) { return lower(s) == "at"; }

std::string_view strip(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

DevParse fail(const char* text) { return {std::nullopt, text}; }
DevParse ok(DevCommand c) { return {std::move(c), {}}; }

using Pieces = std::vector<std::string>;
using WordParser = DevParse (*)(const Pieces&);

// The count is forced into range, not refused; text without digits reads as 0 before the clamp.
DevParse parse_give(const Pieces& p) {
  if (p.size() != 5) return fail(USAGE_GIVE);
  DevCommand c{.op = DevOp::Give, .player = p[2]};
  c.item = lenient_int32(p[3]);
  // Mend: an id the catalogue does not know used to do nothing and say nothing; the typing machine says why.
  if (!givable_item(c.item)) return {std::nullopt, "Unknown item: " + p[3]};
  c.count = std::clamp(lenient_int32(p[4]), GIVE_COUNT_MIN, GIVE_COUNT_MAX);
  return ok(std::move(c));
}

// Both forms have five pieces, so p[3] decides: in "pw teleport 2 at 3" it is "at", and p[4] names
// the other player. Coordinates have to be whole numbers, so 3.5 is refused.
DevParse parse_teleport(const Pieces& p) {
  if (p.size() != 5) return fail(USAGE_TP);
  if (is_at(p[3])) return ok({.op = DevOp::TeleportToPlayer, .player = p[2], .other = p[4]});
  const auto x = whole_number(p[3]), y = whole_number(p[4]);
  if (!x || !y) return fail(USAGE_TP_XY);
  return ok({.op = DevOp::TeleportCoords, .player = p[2], .x = *x, .y = *y});
}

DevParse parse_player_value(const Pieces& p, DevOp op, const char* usage) {
  if (p.size() != 4) return fail(usage);
  return ok({.op = op, .player = p[2], .value = p[3]});
}

DevParse parse_infjump(const Pieces& p) { return parse_player_value(p, DevOp::InfiniteJump, USAGE_INFJUMP); }
DevParse parse_maxfall(const Pieces& p) { return parse_player_value(p, DevOp::MaxFall, USAGE_MAXFALL); }
DevParse parse_cameramag(const Pieces& p) { return parse_player_value(p, DevOp::CameraZoom, USAGE_ZOOM); }

DevParse parse_build(const Pieces& p) {
  if (p.size() != 7) return fail(USAGE_BUILD);
  DevCommand c;
  c.item = lenient_int32(p[2]);
  c.w = lenient_int32(p[3]);
  c.h = lenient_int32(p[4]);
  // Refuses areas above BUILD_MAX_CELLS; a zero or negative side counts as 0 cells and passes.
  if (!build_cells(c.w, c.h)) return fail(USAGE_BUILD);
  if (is_at(p[5])) {
    c.op = DevOp::BuildAt;
    c.player = p[6];
  } else {
    c.op = DevOp::BuildCoords;
    // Read leniently, unlike teleport's: 3.7 becomes 3 and text without digits becomes 0.
    c.x = lenient_int(p[5]);
    c.y = lenient_int(p[6]);
  }
  return ok(std::move(c));
}

DevParse parse_cpos(const Pieces& p) {
  if (p.size() != 3) return fail(USAGE_CPOS);
  return ok({.op = DevOp::Cpos, .player = p[2]});
}

// Names have to be lowercase, because the typed word is lowered before the comparison. The array's
// size is written out, so a new word needs it raised too.
constexpr std::array<std::pair<std::string_view, WordParser>, 7> WORDS{{
    {"give", parse_give},
    {"teleport", parse_teleport},
    {"infjump", parse_infjump},
    {"maxfall", parse_maxfall},
    {"cameramag", parse_cameramag},
    {"build", parse_build},
    {"cpos", parse_cpos},
}};

constexpr std::array<std::string_view, 5> YES{"1", "true", "on", "yes", "y"};

// UTF-8 continuation bytes have the form 10xxxxxx; counting the other bytes counts characters.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

// An empty configured password matches nothing, which also keeps the modulo below from dividing by
// zero. The loop runs to the end of the typed text and gathers differences in diff. A length
// mismatch sets diff from the start, as "abab" would otherwise match "ab" through the wrap-around.
bool dev_password_matches(std::string_view typed, std::string_view configured) {
  if (configured.empty()) return false;
  unsigned diff = typed.size() == configured.size() ? 0u : 1u;
  for (size_t i = 0; i < typed.size(); ++i)
    diff |= unsigned(static_cast<unsigned char>(typed[i]) ^
                     static_cast<unsigned char>(configured[i % configured.size()]));
  return diff == 0;
}

std::vector<std::string> split_pieces(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i <= s.size()) {
    size_t j = s.find(' ', i);
    if (j == std::string_view::npos) j = s.size();
    if (j > i) out.emplace_back(s.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

DevParse parse_dev_command(std::string_view line, std::string_view configured_password) {
  if (line.starts_with('/')) line.remove_prefix(1);
  const Pieces p = split_pieces(line);
  if (p.size() < 2) return fail(USAGE_ANY);
  // Checked before the word is looked up, so a line with a wrong password gets the same answer
  // whatever command follows.
  if (!dev_password_matches(p[0], configured_password)) return fail(BAD_PASSWORD);
  const std::string word = lower(p[1]);
  for (const auto& [name, parse] : WORDS)
    if (name == word) return parse(p);
  return {std::nullopt, "Unknown command: " + word};
}

std::optional<int64_t> whole_number(std::string_view s) {
  if (s.starts_with('+') || s.starts_with('-')) {
    if (s.size() < 2 || s[1] < '0' || s[1] > '9') return std::nullopt;
  }
  const bool plus = s.starts_with('+');
  if (plus) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (end != s.data() + s.size()) return std::nullopt;
  // Still a whole number when it does not fit: it saturates, so clamping reads it as the bound it passed.
  if (ec == std::errc::result_out_of_range)
    return s.starts_with('-') ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  if (ec != std::errc()) return std::nullopt;
  return v;
}

// Reads what it can: text from the first dot on is cut, other characters are skipped, and a minus
// counts only before the first digit. "-12x3.9" gives -123, "5-3" gives 53 and "abc" gives 0.
int64_t lenient_int(std::string_view s) {
  constexpr int64_t BIG = std::numeric_limits<int64_t>::max();
  if (size_t dot = s.find('.'); dot != std::string_view::npos) s = s.substr(0, dot);
  bool negative = false, any = false;
  int64_t v = 0;
  for (char c : s) {
    if (c == '-' && !any) {
      negative = true;
    } else if (c >= '0' && c <= '9') {
      any = true;
      const int d = c - '0';
      // Tested before multiplying, so a number that is too long stays at the largest value instead
      // of overflowing.
      v = v > (BIG - d) / 10 ? BIG : v * 10 + d;
    }
  }
  return negative ? -v : v;
}

bool givable_item(int id) { return world_model::item_def(id) && id != world_model::ITEM_NONE; }

int lenient_int32(std::string_view s) {
  return int(std::clamp<int64_t>(lenient_int(s), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool parse_bool_token(std::string_view t) {
  const std::string v = lower(strip(t));
  return std::find(YES.begin(), YES.end(), v) != YES.end();
}

// Unreadable text gives lo, while a number outside the range gives the nearer bound: with 1 to 10,
// "x" gives 1 and "99" gives 10.
int parse_int_clamped(std::string_view s, int lo, int hi) {
  const auto v = whole_number(s);
  return v ? int(std::clamp<int64_t>(*v, lo, hi)) : lo;
}

// Text that is unreadable, too large for a double or not finite counts as 1.0, which is then
// clamped like a read value: with 2 to 5, "x" gives 2.
double parse_float_clamped(std::string_view s, double lo, double hi) {
  double v = 1.0;
  std::string_view t = s.starts_with('+') ? s.substr(1) : s;
  double read = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), read);
  const bool sign_ok = !(s.starts_with('+') && (t.starts_with('-') || t.starts_with('+')));
  if (!t.empty() && ec == std::errc() && end == t.data() + t.size() && sign_ok && std::isfinite(read)) v = read;
  return std::clamp(v, lo, hi);
}

std::optional<int64_t> build_cells(int w, int h) {
  if (w <= 0 || h <= 0) return int64_t(0);
  const int64_t n = int64_t(w) * int64_t(h);
  return n <= BUILD_MAX_CELLS ? std::optional<int64_t>(n) : std::nullopt;
}

// A peer id wins over a player number: "#2" means peer 2 if players lists it, otherwise the first
// peer whose number is 2. No match gives nullopt.
std::optional<eng::PeerId> resolve_target_pid(std::string_view token, eng::PeerId issuer,
                                              const std::vector<eng::PeerId>& players,
                                              const std::map<eng::PeerId, int>& player_numbers) {
  if (lower(token) == "me") return issuer;
  if (token.size() > 1 && (token[0] == '#' || token[0] == 'p' || token[0] == 'P')) token.remove_prefix(1);
  const auto n = whole_number(token);
  if (!n) return std::nullopt;
  if (std::find(players.begin(), players.end(), *n) != players.end()) return eng::PeerId(*n);
  for (const auto& [pid, number] : player_numbers)
    if (number == *n) return pid;
  return std::nullopt;
}

// Puts one mask per character, not per byte, up to the first space: "/abc give" keeps "/" and "
// give" with three masks between. Text without a leading slash comes back unchanged.
std::string masked_from_raw(std::string_view raw) {
  if (!raw.starts_with('/')) return std::string(raw);
  size_t end = raw.find(' ');
  if (end == std::string_view::npos) end = raw.size();
  std::string out = "/";
  for (size_t i = 1; i < end; ++i)
    if (!continuation(static_cast<unsigned char>(raw[i]))) out += CMD_MASK;
  out += raw.substr(end);
  return out;
}

int utf8_length(std::string_view s) {
  int n = 0;
  for (unsigned char c : s)
    if (!continuation(c)) ++n;
  return n;
}

// Finds the byte where character pos starts: in "aéb", where é takes two bytes, character 2 starts
// at byte 3. Positions past the end give the full size, and negative ones give 0.
size_t utf8_byte_of(std::string_view s, int pos) {
  if (pos <= 0) return 0;
  int seen = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (!continuation(static_cast<unsigned char>(s[i]))) {
      if (seen == pos) return i;
      ++seen;
    }
  return s.size();
}

}  // namespace game::hosting
