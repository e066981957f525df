// The twenty player characters: their values, names, animation-set paths, collision shapes and sprite
// offset tables, as one table indexed by CharacterKind.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "engine/core/types.hpp"
#include "engine/render/image.hpp"

namespace game {

enum class CharacterKind : int {
  DOVVIN, KRUNDY, SMOVEL, TROSK, GLIMBERT, WUNDLE, ZAPPIK, BROMP, QUIDLIN, HEXO,
  FRULLO, PLISSET, GRUDDEN, VENNA, OSKIN, JOBBLE, NUPPET, SKELLO, MUFTIK, CAVVIT,
};
inline constexpr int CHARACTER_COUNT = 20;
// Who a player is until they pick someone else.
inline constexpr CharacterKind DEFAULT_CHARACTER = CharacterKind::DOVVIN;

// The ten animations every character's set holds, in the column order of the offset tables.
inline constexpr std::array<std::string_view, 10> ANIM_NAMES{
    "default", "walk", "run", "towalk", "torun", "jump", "fall", "hurt", "dead", "eat"};

// Horizontal sprite offsets (px, for a sprite facing right) per animation, in ANIM_NAMES order.
struct AnimOffsets {
  std::string_view name;
  std::array<double, 10> x;
  // The offset of `anim`; 0 for a name outside the table.
  double of(std::string_view anim) const;
};

inline constexpr AnimOffsets ANIM_X_OFFSETS{"ANIM_X_OFFSETS", {0, -4.5, -7, -4.5, -7, -7.5, -7.5, -7.5, -7.5, 0}};
inline constexpr AnimOffsets ANIM_X_OFFSETS_KRUNDY{"ANIM_X_OFFSETS_KRUNDY", {0, 2, 2, 2, 2, 2, 2, 2, 2, 9.5}};
inline constexpr AnimOffsets ANIM_X_OFFSETS_SMOVEL{"ANIM_X_OFFSETS_SMOVEL", {0, 1, 1, 1, 1, 1, 1, 1, 1, 7}};
inline constexpr AnimOffsets ANIM_X_OFFSETS_TROSK{"ANIM_X_OFFSETS_TROSK", {0, 0, 1, 0, 1, 1, 1, 1, 1, 8}};
inline constexpr AnimOffsets ANIM_X_OFFSETS_GLIMBERT{"ANIM_X_OFFSETS_GLIMBERT", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr AnimOffsets ANIM_X_OFFSETS_ZAPPIK{"ANIM_X_OFFSETS_ZAPPIK", {0, 0, 0, 0, 0, 0, 0, 0, 0, 8}};
inline constexpr AnimOffsets ANIM_X_OFFSETS_BROMP{"ANIM_X_OFFSETS_BROMP", {0, 0, 0, 0, 0, 0, 0, 0, 0, 10}};
inline constexpr AnimOffsets ANIM_X_OFFSETS_QUIDLIN{"ANIM_X_OFFSETS_QUIDLIN", {0, -1, -1, -1, -1, -1, -1, -1, -1, -2}};
inline constexpr AnimOffsets ANIM_X_OFFSETS_PLISSET{"ANIM_X_OFFSETS_PLISSET", {0, 0, 0, 0, 0, 0, 0, 0, 0, 6}};
inline constexpr AnimOffsets ANIM_X_OFFSETS_NUPPET{"ANIM_X_OFFSETS_NUPPET", {0, 0, 0, 0, 0, 0, 0, 0, 0, 12}};
inline constexpr AnimOffsets ANIM_X_OFFSETS_SKELLO{"ANIM_X_OFFSETS_SKELLO", {0, 0, 0, 0, 0, 0, 0, 0, 0, 12}};
inline constexpr AnimOffsets ANIM_X_OFFSETS_MUFTIK{"ANIM_X_OFFSETS_MUFTIK", {0, 0, 2, 0, 2, 4, 4, 4, 3, 1}};

// The look of a character's placeholder art: body, belly and accent colours and a body form.
enum class BodyForm { Round, Tall, Square, Spiky, Blob };
struct CharacterLook {
  eng::Color body, belly, accent;
  BodyForm form;
};

struct CharacterInfo {
  CharacterKind kind;
  std::string_view name;        // upper case, as the lobby and the session record name it: "DOVVIN"
  std::string_view shape_name;  // the collision-shape child of the player: "Dovvin"
  std::string_view anim_path;   // the packaged animation set: "Dovvin", "glimbert"
  const AnimOffsets* offsets;
  eng::Vec2 shape_half;         // the collision box's half extents (px)
  eng::Vec2 shape_pos;          // its centre relative to the body, for a player facing right
  CharacterLook look;
};

// Every character in CharacterKind order.
std::span<const CharacterInfo, CHARACTER_COUNT> characters();
// Any value outside 0 … 19 plays as DOVVIN.
CharacterKind character_from_int(int k);
const CharacterInfo& character_info(CharacterKind k);
// "DOVVIN" … "CAVVIT"; none for another name.
std::optional<CharacterKind> character_from_name(std::string_view name);
// True when `path` is one of the twenty characters' animation-set paths.
bool is_character_anim_path(std::string_view path);

// The animation-set path constants, named after their characters.
inline constexpr std::string_view DOVVIN_PATH = "Dovvin", KRUNDY_PATH = "Krundy", SMOVEL_PATH = "Smovel",
                                  TROSK_PATH = "Trosk", GLIMBERT_PATH = "glimbert", WUNDLE_PATH = "Wundle",
                                  ZAPPIK_PATH = "Zappik", BROMP_PATH = "Bromp", QUIDLIN_PATH = "Quidlin",
                                  HEXO_PATH = "Hexo", FRULLO_PATH = "Frullo", PLISSET_PATH = "Plisset",
                                  GRUDDEN_PATH = "Grudden", VENNA_PATH = "Venna", OSKIN_PATH = "oskin",
                                  JOBBLE_PATH = "Jobble", NUPPET_PATH = "Nuppet", SKELLO_PATH = "Skello",
                                  MUFTIK_PATH = "Muftik", CAVVIT_PATH = "Cavvit";

}  // namespace game
