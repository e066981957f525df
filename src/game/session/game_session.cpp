// Folder names from typed text, and the check on world ids before they become file names.
#include "game/session/game_session.hpp"

#include <cmath>

namespace game {

namespace {
constexpr size_t MAX_WORLD_ID_CHARS = 64;
static_assert(GameSession::MAX_WORLD_NAME_CHARS == MAX_WORLD_ID_CHARS);

bool is_name_char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// safe_name before the cut.
std::string whole_safe_name(std::string_view raw, double unix_seconds) {
  // Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so trimming and run replacement over bytes give
  // the same result as over code points, and broken UTF-8 cannot slip through either.
  size_t b = 0, e = raw.size();
  while (b < e && static_cast<unsigned char>(raw[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(raw[e - 1]) <= 32) --e;
  std::string text(raw.substr(b, e - b));
  if (text.empty()) text = "World_" + std::to_string(static_cast<long long>(std::trunc(unix_seconds)));
  std::string out;
  out.reserve(text.size());
  bool in_run = false;
  for (char ch : text) {
    if (is_name_char(static_cast<unsigned char>(ch))) {
      out.push_back(ch);
      in_run = false;
    } else if (!in_run) {
      out.push_back('_');
      in_run = true;
    }
  }
  return out;
}

}  // namespace

std::string GameSession::safe_name(std::string_view raw, double unix_seconds) {
  std::string out = whole_safe_name(raw, unix_seconds);
  if (out.size() > MAX_WORLD_NAME_CHARS) out.resize(MAX_WORLD_NAME_CHARS);
  return out;
}

bool GameSession::world_name_fits(std::string_view raw) {
  return whole_safe_name(raw, 0).size() <= MAX_WORLD_NAME_CHARS;
}

bool GameSession::is_valid_world_id(std::string_view id) {
  if (id.empty() || id.size() > MAX_WORLD_ID_CHARS) return false;
  for (char ch : id)
    if (!is_name_char(static_cast<unsigned char>(ch))) return false;
  return true;
}

bool GameSession::accept_world_id(std::string_view id) {
  if (!is_valid_world_id(id)) return false;
  current_world_id = std::string(id);
  return true;
}

}  // namespace game
