// Placeholder animation sets of the twenty characters, drawn in code (each in its own palette and body form,
// facing right) and registered in the asset catalogue under the characters' animation-set paths.
#pragma once
#include <array>
#include <memory>
#include <string_view>

#include "engine/render/animation_set.hpp"
#include "game/player/character_kind.hpp"

namespace eng {
class ProceduralCatalog;
}

namespace game {

inline constexpr int CHARACTER_FRAME_PX = 64;  // square frames; the feet stand 26 px below the centre

struct AnimDef {
  std::string_view name;
  int frames;
  double fps;
  bool loop;
};
// The ten animations of every set ("fall" has the 17 frames the underwater fall steps through).
inline constexpr std::array<AnimDef, 10> CHARACTER_ANIMS{{
    {"default", 4, 6, true},
    {"walk", 8, 12, true},
    {"run", 8, 16, true},
    {"towalk", 3, 12, false},
    {"torun", 3, 12, false},
    {"jump", 6, 12, false},
    {"fall", 17, 12, true},
    {"hurt", 2, 8, true},
    {"dead", 4, 8, false},
    {"eat", 8, 8, false},
}};

std::shared_ptr<eng::AnimationSet> make_character_animation_set(CharacterKind k);
void register_character_art(eng::ProceduralCatalog& catalog);

}  // namespace game
