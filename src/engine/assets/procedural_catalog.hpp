// Generators for asset paths that have no real file: pictures, sounds, font aliases and any other resource
// type (animation sets …), each for one exact path or for a family of paths given as a regular expression.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/audio/audio_stream.hpp"
#include "engine/render/image.hpp"

namespace eng {

class Assets;

// Exact paths win over families; families are tried in the order they were added.
template <class Fn>
class PathTable {
 public:
  void add(std::string path, Fn fn) { exact_[std::move(path)] = std::move(fn); }
  void add_family(const std::string& pattern, Fn fn) {
    families_.emplace_back(std::regex(pattern, std::regex::ECMAScript | std::regex::optimize), std::move(fn));
  }
  const Fn* find(std::string_view path) const {
    if (auto it = exact_.find(path); it != exact_.end()) return &it->second;
    std::string p(path);
    for (const auto& [re, fn] : families_)
      if (std::regex_match(p, re)) return &fn;
    return nullptr;
  }

 private:
  std::map<std::string, Fn, std::less<>> exact_;
  std::vector<std::pair<std::regex, Fn>> families_;
};

class ProceduralCatalog {
 public:
  using ImageFn = std::function<Image(std::string_view path)>;
  using SoundFn = std::function<AudioStream(std::string_view path)>;
  using ResourceFn = std::function<std::shared_ptr<void>(Assets&, std::string_view path)>;

  // Pictures serve both texture() and image().
  void add_image(std::string path, ImageFn fn) { images_.add(std::move(path), std::move(fn)); }
  void add_image_family(const std::string& regex, ImageFn fn) { images_.add_family(regex, std::move(fn)); }
  void add_sound(std::string path, SoundFn fn) { sounds_.add(std::move(path), std::move(fn)); }
  void add_sound_family(const std::string& regex, SoundFn fn) { sounds_.add_family(regex, std::move(fn)); }
  // A font path without a real file that stands for the default font.
  void add_font_alias(std::string path) { fonts_.add(std::move(path), true); }

  // Any other resource type, looked up with Assets::resource<T>(path).
  template <class T>
  void add_resource(std::string path, std::function<std::shared_ptr<T>(Assets&, std::string_view)> fn) {
    resources_[std::type_index(typeid(T))].add(std::move(path), erase(std::move(fn)));
  }
  template <class T>
  void add_resource_family(const std::string& regex, std::function<std::shared_ptr<T>(Assets&, std::string_view)> fn) {
    resources_[std::type_index(typeid(T))].add_family(regex, erase(std::move(fn)));
  }

  const ImageFn* image(std::string_view path) const { return images_.find(path); }
  const SoundFn* sound(std::string_view path) const { return sounds_.find(path); }
  bool font_alias(std::string_view path) const { return fonts_.find(path) != nullptr; }
  const ResourceFn* resource(std::type_index type, std::string_view path) const {
    auto it = resources_.find(type);
    return it == resources_.end() ? nullptr : it->second.find(path);
  }
  bool has_resource(std::string_view path) const {
    for (const auto& [type, table] : resources_)
      if (table.find(path)) return true;
    return false;
  }

 private:
  template <class T>
  static ResourceFn erase(std::function<std::shared_ptr<T>(Assets&, std::string_view)> fn) {
    return [fn = std::move(fn)](Assets& a, std::string_view p) -> std::shared_ptr<void> { return fn(a, p); };
  }

  PathTable<ImageFn> images_;
  PathTable<SoundFn> sounds_;
  PathTable<bool> fonts_;
  std::map<std::type_index, PathTable<ResourceFn>> resources_;
};

}  // namespace eng
