// The character table and its look-ups.
#include "game/player/character_kind.hpp"

#include <algorithm>

namespace game {

namespace {

using eng::Color;
using eng::Vec2;

// Keeps the characters in one constant table and answers look-ups from it: kinds and integers
// index it directly, names and animation paths are searched row by row. Because the enum value is
// the index, the rows must stand in CharacterKind order. Unknown input has a defined answer
// throughout: the default character for an integer, no value for a name, false for a path and 0
// for an animation's offset.
constexpr Color rgb(int r, int g, int b) { return Color::rgb8(r, g, b); }

// Every body's feet sit 26 px below its origin, so the feet point and the water probe of every character
// fall at the same heights; widths and heights differ a little per character, all well under a cell so
// one-cell-high tunnels pass.
constexpr double FEET_Y = 26.0;
// Derives the box centre from its half height so that the bottom edge lands on FEET_Y: a half
// height of 24 puts the centre at 2, and 2 + 24 = 26. The row stores the address of offs, so the
// offset table passed in must live as long as the row; the inline constants of the header do.
constexpr CharacterInfo row(CharacterKind k, std::string_view name, std::string_view shape, std::string_view path,
                            const AnimOffsets& offs, double half_w, double half_h, double x, CharacterLook look) {
  return {k, name, shape, path, &offs, Vec2{half_w, half_h}, Vec2{x, FEET_Y - half_h}, look};
}

using K = CharacterKind;
using F = BodyForm;

// A new character needs its row at the same place as its enumerator, and CHARACTER_COUNT raised
// with it. A missing row would still compile and leave a last entry with empty names and a null
// offsets pointer. Several characters share one offset table, so editing such a table moves the
// sprites of them all.
const std::array<CharacterInfo, CHARACTER_COUNT> TABLE{{
    row(K::DOVVIN, "DOVVIN", "Dovvin", DOVVIN_PATH, ANIM_X_OFFSETS, 14, 26, 0,
        {rgb(70, 130, 220), rgb(200, 220, 250), rgb(250, 200, 60), F::Round}),
    row(K::KRUNDY, "KRUNDY", "Krundy", KRUNDY_PATH, ANIM_X_OFFSETS_KRUNDY, 15, 25, 0,
        {rgb(255, 150, 40), rgb(255, 230, 120), rgb(255, 80, 20), F::Spiky}),
    row(K::SMOVEL, "SMOVEL", "Smovel", SMOVEL_PATH, ANIM_X_OFFSETS_SMOVEL, 15, 24, 1,
        {rgb(90, 170, 80), rgb(190, 230, 150), rgb(60, 90, 40), F::Blob}),
    row(K::TROSK, "TROSK", "Trosk", TROSK_PATH, ANIM_X_OFFSETS_TROSK, 16, 26, 1,
        {rgb(130, 110, 90), rgb(200, 180, 150), rgb(80, 60, 40), F::Square}),
    row(K::GLIMBERT, "GLIMBERT", "Glimbert", GLIMBERT_PATH, ANIM_X_OFFSETS_GLIMBERT, 13, 26, 0,
        {rgb(240, 230, 90), rgb(255, 255, 200), rgb(120, 90, 200), F::Tall}),
    row(K::WUNDLE, "WUNDLE", "Wundle", WUNDLE_PATH, ANIM_X_OFFSETS_GLIMBERT, 16, 24, 0,
        {rgb(200, 90, 160), rgb(250, 190, 220), rgb(90, 30, 70), F::Round}),
    row(K::ZAPPIK, "ZAPPIK", "Zappik", ZAPPIK_PATH, ANIM_X_OFFSETS_ZAPPIK, 13, 25, 0,
        {rgb(60, 220, 220), rgb(200, 255, 255), rgb(250, 250, 60), F::Spiky}),
    row(K::BROMP, "BROMP", "Bromp", BROMP_PATH, ANIM_X_OFFSETS_BROMP, 17, 25, -1,
        {rgb(150, 60, 50), rgb(220, 150, 120), rgb(40, 20, 20), F::Square}),
    row(K::QUIDLIN, "QUIDLIN", "Quidlin", QUIDLIN_PATH, ANIM_X_OFFSETS_QUIDLIN, 13, 24, 0,
        {rgb(120, 200, 120), rgb(230, 250, 210), rgb(200, 60, 60), F::Tall}),
    row(K::HEXO, "HEXO", "Hexo", HEXO_PATH, ANIM_X_OFFSETS_ZAPPIK, 14, 26, 0,
        {rgb(110, 80, 190), rgb(200, 180, 250), rgb(60, 230, 120), F::Square}),
    row(K::FRULLO, "FRULLO", "Frullo", FRULLO_PATH, ANIM_X_OFFSETS_GLIMBERT, 15, 25, 0,
        {rgb(250, 120, 120), rgb(255, 220, 200), rgb(120, 200, 60), F::Blob}),
    row(K::PLISSET, "PLISSET", "Plisset", PLISSET_PATH, ANIM_X_OFFSETS_PLISSET, 13, 26, 0,
        {rgb(230, 230, 240), rgb(190, 200, 230), rgb(60, 80, 160), F::Tall}),
    row(K::GRUDDEN, "GRUDDEN", "Grudden", GRUDDEN_PATH, ANIM_X_OFFSETS_GLIMBERT, 17, 26, 0,
        {rgb(80, 100, 60), rgb(160, 170, 120), rgb(200, 160, 40), F::Square}),
    row(K::VENNA, "VENNA", "Venna", VENNA_PATH, ANIM_X_OFFSETS_GLIMBERT, 13, 25, 0,
        {rgb(180, 40, 90), rgb(240, 160, 190), rgb(250, 220, 240), F::Round}),
    row(K::OSKIN, "OSKIN", "Oskin", OSKIN_PATH, ANIM_X_OFFSETS_ZAPPIK, 14, 24, 0,
        {rgb(40, 60, 120), rgb(120, 150, 210), rgb(240, 140, 40), F::Blob}),
    row(K::JOBBLE, "JOBBLE", "Jobble", JOBBLE_PATH, ANIM_X_OFFSETS_GLIMBERT, 16, 24, 0,
        {rgb(240, 170, 60), rgb(255, 230, 170), rgb(140, 70, 20), F::Blob}),
    row(K::NUPPET, "NUPPET", "Nuppet", NUPPET_PATH, ANIM_X_OFFSETS_NUPPET, 14, 25, 0,
        {rgb(90, 200, 250), rgb(220, 240, 255), rgb(250, 90, 160), F::Round}),
    row(K::SKELLO, "SKELLO", "Skello", SKELLO_PATH, ANIM_X_OFFSETS_SKELLO, 13, 26, 0,
        {rgb(220, 215, 200), rgb(150, 145, 130), rgb(30, 30, 30), F::Tall}),
    row(K::MUFTIK, "MUFTIK", "Muftik", MUFTIK_PATH, ANIM_X_OFFSETS_MUFTIK, 15, 26, 2,
        {rgb(100, 70, 40), rgb(190, 150, 100), rgb(230, 60, 40), F::Spiky}),
    row(K::CAVVIT, "CAVVIT", "Cavvit", CAVVIT_PATH, ANIM_X_OFFSETS_GLIMBERT, 14, 25, 0,
        {rgb(60, 60, 70), rgb(140, 140, 160), rgb(90, 250, 200), F::Spiky}),
}};

}  // namespace

// The position in ANIM_NAMES selects the column, so both arrays must keep the same order: "run" is
// at index 2, which gives -7 in ANIM_X_OFFSETS.
double AnimOffsets::of(std::string_view anim) const {
  for (size_t i = 0; i < ANIM_NAMES.size(); ++i)
    if (ANIM_NAMES[i] == anim) return x[i];
  return 0.0;
}

// The span views the static table, so it copies nothing and can be kept.
std::span<const CharacterInfo, CHARACTER_COUNT> characters() { return TABLE; }

CharacterKind character_from_int(int k) {
  // The range is checked before the cast: 19 gives CAVVIT, while -1 and 20 give DOVVIN.
  return k >= 0 && k < CHARACTER_COUNT ? CharacterKind(k) : DEFAULT_CHARACTER;
}

// An enum can hold a value outside its enumerators after a cast, so the kind passes through the
// range check again before it indexes the table. The reference stays valid after the call.
const CharacterInfo& character_info(CharacterKind k) { return TABLE[size_t(character_from_int(int(k)))]; }

std::optional<CharacterKind> character_from_name(std::string_view name) {
  // The comparison is exact and uses the upper-case name, so "Dovvin" finds nothing.
  for (const CharacterInfo& c : TABLE)
    if (c.name == name) return c.kind;
  return std::nullopt;
}

bool is_character_anim_path(std::string_view path) {
  // Case counts here too: "glimbert" and "oskin" are stored in lower case, so "Glimbert" is no
  // match.
  return std::any_of(TABLE.begin(), TABLE.end(), [&](const CharacterInfo& c) { return c.anim_path == path; });
}

}  // namespace game
