// Packaged assets by path: a real file under the assets folder wins, then a procedural generator from the
// catalogue, else the asset is missing (null). Live resources are shared through a weak cache.
#pragma once
#include <filesystem>
#include <vector>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include "engine/assets/procedural_catalog.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image.hpp"
#include "engine/render/texture.hpp"

namespace eng {

enum class AssetKind { None, Texture, Sound, Font, Resource };

class Assets {
 public:
  // `real_fonts`: open font files with the rasteriser (windowed); otherwise fonts are metric stand-ins.
  Assets(std::filesystem::path root, bool real_fonts);

  // The canonical form of a packaged path ("a//b/./c.png" -> "a/b/c.png"); refuses absolute paths, "..",
  // backslashes, NUL and schemes ("res://", "file:"), so a path from outside can only name packaged assets.
  static std::optional<std::string> normalize(std::string_view raw);

  ProceduralCatalog& catalog() { return catalog_; }
  const std::filesystem::path& root() const { return root_; }

  std::shared_ptr<Texture> texture(std::string_view path);
  std::shared_ptr<Image> image(std::string_view path);
  std::shared_ptr<Font> font(std::string_view path);
  std::shared_ptr<AudioStream> sound(std::string_view path);
  template <class T>
  std::shared_ptr<T> resource(std::string_view path) {
    return std::static_pointer_cast<T>(resource_erased(std::type_index(typeid(T)), path));
  }
  // What a path would load as, without loading it.
  AssetKind kind_of(std::string_view path) const;
  // The font drawn when a named one is missing (DejaVu Sans in a window, metric when headless).
  std::shared_ptr<Font> default_font();
  // The first of the families ("Arial", "Liberation Sans", ...) installed under `fonts_dir`, found by file name
  // ("Arial.ttf", "LiberationSans-Regular.ttf"); the default font when none is. Headless, a metric font named
  // after the file found.
  std::shared_ptr<Font> system_font(const std::vector<std::string_view>& families,
                                    const std::filesystem::path& fonts_dir = SYSTEM_FONTS_DIR);
  static constexpr const char* SYSTEM_FONTS_DIR = "/usr/share/fonts";

 private:
  std::optional<std::filesystem::path> real_file(const std::string& norm) const;
  std::shared_ptr<void> resource_erased(std::type_index type, std::string_view path);
  template <class T>
  std::shared_ptr<T> cached(const std::string& key) const;
  template <class T>
  void remember(const std::string& key, const std::shared_ptr<T>& v);

  std::filesystem::path root_;
  bool real_fonts_;
  ProceduralCatalog catalog_;
  std::map<std::pair<std::type_index, std::string>, std::weak_ptr<void>> cache_;
  std::shared_ptr<Font> default_font_;
  std::map<std::string, std::shared_ptr<Font>> system_fonts_;  // by the families asked for
};

}  // namespace eng
