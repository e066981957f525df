// The windowed backend: an SDL window and SDL_Renderer; textures uploaded on first draw, text rasterised
// with SDL_ttf into cached white strings tinted per draw.
#pragma once
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/app/library_guards.hpp"
#include "engine/render/renderer.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;
struct _TTF_Font;

namespace eng {

class Log;

class SdlRenderer final : public Renderer {
 public:
  // Opens the window. The driver comes from SDL_RENDER_DRIVER when set; when an accelerated renderer cannot be
  // made, the software one is used. Null (with a logged error) when there is no window at all.
  static std::unique_ptr<SdlRenderer> create(const std::string& title, Vec2i size, Log& log);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  void begin_frame(Color clear) override;
  void draw(const DrawCommand& cmd, const DrawTransform& xf, Color tint, int layer, int z) override;
  void end_frame() override {}
  void present() override;
  Vec2i output_size() const override;
  Image capture() override;

  SDL_Window* window() const { return window_; }
  // Asks the window for a new size in window pixels; the viewport follows with the window's resize event.
  void set_window_size(Vec2i size);
  static constexpr size_t TEXT_CACHE_ENTRIES = 512;

 private:
  struct TextTexture {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    std::list<std::string>::iterator lru;
  };
  SdlRenderer(SDL_Window* w, SDL_Renderer* r);
  SDL_Texture* upload(Texture& t);
  _TTF_Font* face(const std::filesystem::path& file, int size, int outline);
  const TextTexture* text_texture(const std::filesystem::path& file, int size, int outline, const std::string& text);
  void draw_text(const DrawCommand& cmd, const DrawTransform& xf, Color tint);
  void fill_geometry(int vertex_count);

  TtfLibrary ttf_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);  // uploaded textures check it before freeing
  std::map<std::tuple<std::string, int, int>, _TTF_Font*> faces_;
  std::list<std::string> lru_;  // front: most recently drawn
  std::unordered_map<std::string, TextTexture> text_cache_;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> indices_;
  std::string key_;
};

}  // namespace eng
