// The developer console's command line: the password check, the grammar of each command word, the
// token readers, player tokens and the masked view of a typed line. Pure functions; the console runs them.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/node.hpp"

namespace game::hosting {

// Read once when the world object starts; never logged, shown or stored. Unset or empty turns the console off.
inline constexpr const char* DEV_PASSWORD_ENV = "VORBLE_DEV_PASSWORD";
// A rectangle of more cells than this is refused, so one line cannot stall the host and flood every peer.
inline constexpr int64_t BUILD_MAX_CELLS = 4096;
inline constexpr int GIVE_COUNT_MIN = 1, GIVE_COUNT_MAX = 999;
inline constexpr int MAX_FALL_MIN = 0, MAX_FALL_MAX = 999;
inline constexpr double ZOOM_MIN = 0.1, ZOOM_MAX = 5.0;

inline constexpr const char* CMD_HINT_START = "Type /<password> <command> <arguments>";
inline constexpr const char* CMD_MASK = "\xE2\x80\xA2";  // "•"

enum class DevOp {
  Give,
  TeleportCoords,
  TeleportToPlayer,
  InfiniteJump,
  MaxFall,
  CameraZoom,
  BuildCoords,
  BuildAt,
  Cpos,
};

// One parsed command; player and value tokens stay as typed, because the host resolves and reads them.
struct DevCommand {
  DevOp op = DevOp::Cpos;
  std::string player = {};  // the first player token (the target, or BuildAt's anchor player)
  std::string other = {};   // TeleportToPlayer: the destination token
  std::string value = {};   // InfiniteJump: the flag; MaxFall: the blocks; CameraZoom: the zoom
  int item = 0, count = 0, w = 0, h = 0;
  int64_t x = 0, y = 0;  // world pixels
};

struct DevParse {
  std::optional<DevCommand> command;
  std::string error;  // the hint text when there is no command
};

// True only for a configured (non-empty) password equal to `typed`; the time taken does not depend on
// where the two first differ.
bool dev_password_matches(std::string_view typed, std::string_view configured);

// The whole grammar up to what needs the players: "/<password> <command> <arguments>".
DevParse parse_dev_command(std::string_view line, std::string_view configured_password);

// Split at single spaces, empty pieces dropped.
std::vector<std::string> split_pieces(std::string_view s);
// An optional sign and digits only; one too large for 64 bits saturates.
std::optional<int64_t> whole_number(std::string_view s);
// The digits before any decimal point, negative with a minus before them, 0 without digits; saturating.
int64_t lenient_int(std::string_view s);
int lenient_int32(std::string_view s);
bool parse_bool_token(std::string_view t);
int parse_int_clamped(std::string_view s, int lo, int hi);
// An id the item catalogue knows (not the empty slot's): the only items a give hands out.
bool givable_item(int id);
double parse_float_clamped(std::string_view s, double lo, double hi);
// The build's cell count, or nothing when the rectangle is larger than BUILD_MAX_CELLS.
std::optional<int64_t> build_cells(int w, int h);

// "me" is the issuer; "#n", "pn", "Pn" and "n" name peer id n when `players` holds it, else the first peer
// numbered n.
std::optional<eng::PeerId> resolve_target_pid(std::string_view token, eng::PeerId issuer,
                                              const std::vector<eng::PeerId>& players,
                                              const std::map<eng::PeerId, int>& player_numbers);

// The line as the box shows it: after a leading "/", each character of the password shown as "•"; the
// same number of characters as the line.
std::string masked_from_raw(std::string_view raw);

// UTF-8 text counted in characters, as the text box counts its caret positions.
int utf8_length(std::string_view s);
size_t utf8_byte_of(std::string_view s, int pos);

}  // namespace game::hosting
