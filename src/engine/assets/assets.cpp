// Resolution of asset paths: normalise, real file, catalogue, missing.
#include "engine/assets/assets.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "engine/render/png.hpp"
#include "engine/render/ttf_font.hpp"

namespace eng {

namespace {

// Turns a packaged path into a shared image, texture, font, sound or other resource. The loaders
// normalise the path first, then look in the weak cache, and only then load a real file or run a
// catalogue generator; what they make is remembered under its type and normalised path. The cache
// keeps nothing alive, so an asset is built again once its last user lets go. The default and
// system fonts are the exception: they are held strongly for the life of the object.
constexpr size_t MAX_PATH_BYTES = 1024;

std::string lower_extension(const std::string& path) {
  auto dot = path.rfind('.');
  // A dot followed by a slash belongs to a folder name: "v1.2/readme" has no extension, while
  // "v1.2/a.PNG" gives "png".
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

struct ExtensionKind {
  const char* ext;
  AssetKind kind;
};
constexpr ExtensionKind EXTENSION_KINDS[] = {
    {"png", AssetKind::Texture}, {"jpg", AssetKind::Texture}, {"jpeg", AssetKind::Texture},
    {"ttf", AssetKind::Font},    {"otf", AssetKind::Font},    {"wav", AssetKind::Sound},
    {"ogg", AssetKind::Sound},   {"mp3", AssetKind::Sound},   {"flac", AssetKind::Sound},
};

// Goes by the name alone and never opens the file. An empty or unlisted extension gives None.
AssetKind kind_by_extension(const std::string& path) {
  std::string ext = lower_extension(path);
  for (const auto& e : EXTENSION_KINDS)
    if (ext == e.ext) return e.kind;
  return AssetKind::None;
}

// Real sound files: 16-bit WAV only here; other formats are the audio layer's to decode.
std::optional<AudioStream> load_wav16(const std::filesystem::path& file) {
  SDL_AudioSpec spec;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV(file.string().c_str(), &spec, &buf, &len)) return std::nullopt;
  std::optional<AudioStream> out;
  // Other sample formats still reach the free below, but leave the result empty.
  if (spec.format == AUDIO_S16LSB && spec.channels > 0) {
    AudioStream s;
    s.sample_rate = spec.freq;
    s.channels = spec.channels;
    // The length is in bytes and a sample takes two, so 9 bytes give 4 samples and the odd one is
    // dropped. The samples are copied because SDL's buffer is freed before returning.
    s.pcm.resize(len / 2);
    std::memcpy(s.pcm.data(), buf, s.pcm.size() * 2);
    out = std::move(s);
  }
  SDL_FreeWAV(buf);
  return out;
}

// A family or a font file's stem as compared: letters and digits only, lower case.
std::string font_key(std::string_view name) {
  std::string out;
  for (unsigned char c : name)
    if (std::isalnum(c)) out += char(std::tolower(c));
  return out;
}

// The font file of a family under a folder: its stem is the family itself or the family's regular face.
std::optional<std::filesystem::path> find_font_file(std::string_view family, const std::filesystem::path& dir) {
  // "Liberation Sans" becomes "liberationsans", which matches "LiberationSans-Regular.ttf" through
  // its key "liberationsansregular". A bold or italic face has a longer key and is passed over.
  const std::string want = font_key(family);
  std::error_code ec;
  std::filesystem::recursive_directory_iterator it(dir, std::filesystem::directory_options::skip_permission_denied, ec);
  if (ec) return std::nullopt;
  std::optional<std::filesystem::path> found;
  // Stepping with an error code keeps a folder that fails midway from throwing; the search then
  // ends with the best match so far.
  for (const std::filesystem::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file(ec) || kind_by_extension(it->path().filename().string()) != AssetKind::Font) continue;
    const std::string stem = font_key(it->path().stem().string());
    // The shortest name wins among equals, so the plain file comes before a regular face beside it.
    if ((stem == want || stem == want + "regular") &&
        (!found || it->path().filename().string().size() < found->filename().string().size()))
      found = it->path();
  }
  return found;
}

}  // namespace

Assets::Assets(std::filesystem::path root, bool real_fonts) : root_(std::move(root)), real_fonts_(real_fonts) {}

std::optional<std::string> Assets::normalize(std::string_view raw) {
  if (raw.empty() || raw.size() > MAX_PATH_BYTES) return std::nullopt;
  if (raw.front() == '/') return std::nullopt;
  for (char c : raw)
    if (c == '\0' || c == '\\' || c == ':') return std::nullopt;  // ':' covers schemes and drive letters
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The bound includes raw.size() so that the last part is taken too; with no slash left, end
  // becomes the size and start moves one past it, which ends the loop. The parts are views into
  // raw and are joined before it can go away.
  while (start <= raw.size()) {
    size_t end = raw.find('/', start);
    if (end == std::string_view::npos) end = raw.size();
    std::string_view part = raw.substr(start, end - start);
    // Refused outright rather than resolved, so even "a/../b.png" yields nothing.
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  // Paths such as "." or "./" name no file.
  if (parts.empty()) return std::nullopt;
  std::string out;
  for (auto p : parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  return out;
}

std::optional<std::filesystem::path> Assets::real_file(const std::string& norm) const {
  if (root_.empty()) return std::nullopt;
  std::error_code ec;
  auto p = root_ / norm;
  if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
  // A link inside the assets folder must not lead out of it.
  auto root = std::filesystem::weakly_canonical(root_, ec);
  auto real = std::filesystem::weakly_canonical(p, ec);
  if (ec) return std::nullopt;
  // Both sides have their links resolved before they are compared. With the root at /game/assets,
  // a link to /game/other/x.png comes out as "../other/x.png" and is refused.
  auto rel = real.lexically_relative(root);
  if (rel.empty() || *rel.begin() == "..") return std::nullopt;
  return p;
}

// The type is part of the key, so an Image and a Texture can share a path, and the cast back from
// void is to the type that was stored. An expired entry gives null, just like an absent one.
template <class T>
std::shared_ptr<T> Assets::cached(const std::string& key) const {
  auto it = cache_.find({std::type_index(typeid(T)), key});
  if (it == cache_.end()) return nullptr;
  return std::static_pointer_cast<T>(it->second.lock());
}

// A null result is not stored, so a failed path is tried again on the next request. Storing over
// an expired entry replaces it.
template <class T>
void Assets::remember(const std::string& key, const std::shared_ptr<T>& v) {
  if (v) cache_[{std::type_index(typeid(T)), key}] = v;
}

std::shared_ptr<Image> Assets::image(std::string_view path) {
  auto norm = normalize(path);
  if (!norm) return nullptr;
  if (auto hit = cached<Image>(*norm)) return hit;
  std::shared_ptr<Image> out;
  // A real picture file shuts out the generator even when it fails to load: the result is then
  // null. A real file of another kind does not count, and the catalogue is asked.
  if (auto file = real_file(*norm); file && kind_by_extension(*norm) == AssetKind::Texture) {
    if (auto img = load_png(*file)) out = std::make_shared<Image>(std::move(*img));
  } else if (const auto* gen = catalog_.image(*norm)) {
    Image img = (*gen)(*norm);
    if (!img.empty()) out = std::make_shared<Image>(std::move(img));
  }
  remember(*norm, out);
  return out;
}

std::shared_ptr<Texture> Assets::texture(std::string_view path) {
  auto norm = normalize(path);
  if (!norm) return nullptr;
  if (auto hit = cached<Texture>(*norm)) return hit;
  // Going through image() gives textures the same choice between file and generator as plain
  // images.
  auto img = image(*norm);
  if (!img) return nullptr;
  auto tex = std::make_shared<Texture>(*img, *norm);
  remember(*norm, tex);
  return tex;
}

std::shared_ptr<Font> Assets::default_font() {
  // Made on first use and kept. If the real font cannot be opened, the metric one takes its place,
  // so callers always get a font.
  if (default_font_) return default_font_;
  if (real_fonts_) default_font_ = TtfFont::open(DEFAULT_FONT_FILE, "DejaVuSans");
  if (!default_font_) default_font_ = std::make_shared<MetricFont>("DejaVuSans");
  return default_font_;
}

std::shared_ptr<Font> Assets::system_font(const std::vector<std::string_view>& families,
                                          const std::filesystem::path& fonts_dir) {
  // The key keeps the order of the families, since the order decides which one wins:
  // "dir|Arial|Verdana" and "dir|Verdana|Arial" are separate entries.
  std::string key = fonts_dir.string();
  for (std::string_view f : families) key.append("|").append(f);
  if (auto it = system_fonts_.find(key); it != system_fonts_.end()) return it->second;
  std::shared_ptr<Font> out;
  for (std::string_view family : families) {
    const auto file = find_font_file(family, fonts_dir);
    if (!file) continue;
    if (real_fonts_)
      out = TtfFont::open(*file, std::string(family));
    else
      out = std::make_shared<MetricFont>(file->filename().string());
    // A file that was found but could not be opened leaves this null, and the next family gets its
    // turn.
    if (out) break;
  }
  if (!out) out = default_font();
  // The fallback is stored as well, so a folder is walked once per request key; fonts installed
  // later are not noticed by this object.
  system_fonts_[key] = out;
  return out;
}

std::shared_ptr<Font> Assets::font(std::string_view path) {
  auto norm = normalize(path);
  if (!norm) return nullptr;
  if (auto hit = cached<Font>(*norm)) return hit;
  std::shared_ptr<Font> out;
  if (auto file = real_file(*norm); file && kind_by_extension(*norm) == AssetKind::Font) {
    if (real_fonts_)
      out = TtfFont::open(*file, *norm);
    else
      out = std::make_shared<MetricFont>(*norm);
  } else if (catalog_.font_alias(*norm)) {
    // Returned without being remembered, because default_font_ already holds it.
    return default_font();
  }
  remember(*norm, out);
  return out;
}

std::shared_ptr<AudioStream> Assets::sound(std::string_view path) {
  auto norm = normalize(path);
  if (!norm) return nullptr;
  if (auto hit = cached<AudioStream>(*norm)) return hit;
  std::shared_ptr<AudioStream> out;
  // As with pictures, a real sound file that cannot be decoded gives null and does not fall back
  // to the generator.
  if (auto file = real_file(*norm); file && kind_by_extension(*norm) == AssetKind::Sound) {
    if (auto s = load_wav16(*file)) out = std::make_shared<AudioStream>(std::move(*s));
  } else if (const auto* gen = catalog_.sound(*norm)) {
    AudioStream s = (*gen)(*norm);
    if (!s.pcm.empty()) out = std::make_shared<AudioStream>(std::move(s));
  }
  remember(*norm, out);
  return out;
}

// Serves the types that come only from the catalogue; no real file is looked for. Cache and
// generators are both looked up by type, which is what the cast in resource<T>() relies on.
std::shared_ptr<void> Assets::resource_erased(std::type_index type, std::string_view path) {
  auto norm = normalize(path);
  if (!norm) return nullptr;
  auto key = std::make_pair(type, *norm);
  if (auto it = cache_.find(key); it != cache_.end())
    if (auto live = it->second.lock()) return live;
  const auto* gen = catalog_.resource(type, *norm);
  if (!gen) return nullptr;
  // The generator may load other assets through this object. The result is cached only after it
  // returns, so a generator that asks for its own path and type would recurse without end.
  auto out = (*gen)(*this, *norm);
  if (out) cache_[key] = out;
  return out;
}

// Checks in the order file, image, sound, font alias, resource. Since nothing is opened, a damaged
// "a.png" still reports Texture.
AssetKind Assets::kind_of(std::string_view path) const {
  auto norm = normalize(path);
  if (!norm) return AssetKind::None;
  if (real_file(*norm)) {
    AssetKind k = kind_by_extension(*norm);
    if (k != AssetKind::None) return k;
  }
  if (catalog_.image(*norm)) return AssetKind::Texture;
  if (catalog_.sound(*norm)) return AssetKind::Sound;
  if (catalog_.font_alias(*norm)) return AssetKind::Font;
  if (catalog_.has_resource(*norm)) return AssetKind::Resource;
  return AssetKind::None;
}

}  // namespace eng
