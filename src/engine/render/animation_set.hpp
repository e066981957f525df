// Named frame animations of one character or creature.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/texture.hpp"

namespace eng {

// Animations are held by value in a map, and get hands out pointers into it. Such a pointer
// survives the adding of other names, while adding the same name overwrites the animation it
// points to.
struct Animation {
  std::vector<std::shared_ptr<Texture>> frames;
  double fps = 10;
  bool loop = true;
};

class AnimationSet {
 public:
  void add(std::string name, Animation anim) { anims_[std::move(name)] = std::move(anim); }
  const Animation* get(std::string_view name) const {
    auto it = anims_.find(name);
    return it == anims_.end() ? nullptr : &it->second;
  }
  bool has(std::string_view name) const { return get(name) != nullptr; }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& [n, a] : anims_) out.push_back(n);
    return out;
  }
  size_t size() const { return anims_.size(); }

 private:
  // The transparent comparison lets get search by string_view without building a string.
  std::map<std::string, Animation, std::less<>> anims_;
};

}  // namespace eng
