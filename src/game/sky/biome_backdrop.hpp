// The backdrop's side of the biome feedback: the object in role "parallax_biome" implements it when it can.
#pragma once

namespace game {

class BiomeBackdrop {
 public:
  virtual ~BiomeBackdrop() = default;
  virtual void set_redwoods_enabled(bool on) = 0;
  virtual void set_vorble_enabled(bool on) = 0;
};

}  // namespace game
