// Drawing commands executed with SDL_Renderer and SDL_ttf.
#include "engine/render/sdl_renderer.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/log.hpp"
#include "engine/render/ttf_font.hpp"

namespace eng {

namespace {

// Cuts an unrotated texture draw down to the whole texels that can show inside [0, w) x [0, h). The software
// renderer otherwise works on the full destination, which for a sky stretched many times the view's size
// costs a huge temporary surface on every frame. False when nothing shows.
bool clip_axis(float& d0, float& dlen, int& s0, int& slen, bool flip, float out) {
  if (slen <= 0 || dlen <= 0) return false;
  // Screen pixels per texel. For example, 100 texels over 400 px starting at -100, on an output
  // 100 px wide, give 4.
  const double scale = double(dlen) / slen;
  const double v0 = std::max(0.0, double(d0)), v1 = std::min(double(out), double(d0) + dlen);
  if (v1 <= v0) return false;
  // Rounds outwards to whole texels, so the kept part stays on the original texel grid and may
  // overhang the edge by less than one texel. In the example the visible 0 to 100 px become texels
  // 25 to 50.
  const int t0 = std::clamp(int(std::floor((v0 - d0) / scale)), 0, slen);
  const int t1 = std::clamp(int(std::ceil((v1 - d0) / scale)), t0, slen);
  if (t1 <= t0) return false;
  // A flipped picture shows its last texel first, so the range is counted from the far end: the
  // example reads from texel 25 unflipped, but from 100 - 50 = 50 flipped.
  const int new_s0 = flip ? s0 + slen - t1 : s0 + t0;
  d0 = float(d0 + t0 * scale);
  dlen = float((t1 - t0) * scale);
  s0 = new_s0;
  slen = t1 - t0;
  return true;
}


// Upper limit on the rasterised glyph size, which bounds the texture a large zoom can ask for;
// text that would be larger is drawn at this size.
constexpr int MAX_TEXT_PX = 512;

// An uploaded copy of a texture; freed only while the renderer that made it lives (the renderer frees the rest).
struct GpuTexture {
  SDL_Texture* tex = nullptr;
  // Expires when the renderer resets its alive_ token, which tells the destructor that the texture
  // is no longer its to free.
  std::weak_ptr<char> owner;
  ~GpuTexture() {
    if (tex && !owner.expired()) SDL_DestroyTexture(tex);
  }
};

SDL_Color to_sdl(Color c) { return SDL_Color{c.r8(), c.g8(), c.b8(), c.a8()}; }

SDL_FRect to_frect(Rect2 r) { return {float(r.position.x), float(r.position.y), float(r.size.x), float(r.size.y)}; }

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::create(const std::string& title, Vec2i size, Log& log) {
  SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                                   SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!w) {
    log.error(std::string("cannot open the window: ") + SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) {
    log.warning(std::string("no accelerated renderer, drawing in software: ") + SDL_GetError());
    // The hint is set for the whole process, so renderers created later are steered to software
    // too.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!r) {
    log.error(std::string("cannot create a renderer: ") + SDL_GetError());
    SDL_DestroyWindow(w);
    return nullptr;
  }
  // Applies to filled rectangles and untextured geometry; textures carry their own blend mode, set
  // where they are made.
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  return std::unique_ptr<SdlRenderer>(new SdlRenderer(w, r));
}

SdlRenderer::SdlRenderer(SDL_Window* w, SDL_Renderer* r) : window_(w), renderer_(r) {}

SdlRenderer::~SdlRenderer() {
  // Must come first: any GpuTexture released from here on sees an expired owner and leaves its
  // texture to SDL_DestroyRenderer.
  alive_.reset();
  for (auto& [key, t] : text_cache_) SDL_DestroyTexture(t.tex);
  // Fonts are closed here in the body, while the ttf_ member still keeps SDL_ttf running. A face
  // that failed to load is stored as null, hence the check.
  for (auto& [key, f] : faces_)
    if (f) TTF_CloseFont(f);
  // The renderer draws into the window, so it goes before it.
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

void SdlRenderer::begin_frame(Color clear) {
  SDL_SetRenderDrawColor(renderer_, clear.r8(), clear.g8(), clear.b8(), 255);
  SDL_RenderClear(renderer_);
}

void SdlRenderer::present() { SDL_RenderPresent(renderer_); }

void SdlRenderer::set_window_size(Vec2i size) { SDL_SetWindowSize(window_, size.x, size.y); }

Vec2i SdlRenderer::output_size() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {w, h};
}

Image SdlRenderer::capture() {
  Vec2i s = output_size();
  if (s.x <= 0 || s.y <= 0) return {};
  Image img(s.x, s.y);
  // The row length of s.x × 4 bytes matches the image's packed 32-bit pixels, so SDL can write
  // straight into them.
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, img.pixels().data(), s.x * 4) != 0)
    return {};
  // Alpha is the top byte in this format, so 0x00332211 becomes 0xFF332211.
  for (uint32_t& p : img.pixels()) p |= 0xFF000000u;  // the screen is opaque
  return img;
}

SDL_Texture* SdlRenderer::upload(Texture& t) {
  // The handle counts only if this renderer made it; one left by another renderer is uploaded
  // afresh. While it is valid the image is not read again, so changed pixels show only after
  // gpu_handle is cleared.
  if (auto* g = static_cast<GpuTexture*>(t.gpu_handle.get()); g && g->owner.lock() == alive_) return g->tex;
  if (t.image().empty()) return nullptr;
  SDL_Texture* tex =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, t.width(), t.height());
  if (!tex) return nullptr;
  SDL_UpdateTexture(tex, nullptr, t.image().pixels().data(), t.width() * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  auto g = std::make_shared<GpuTexture>();
  g->tex = tex;
  g->owner = alive_;
  // The texture object now shares ownership of the GPU copy, which is freed with its last
  // reference.
  t.gpu_handle = g;
  return tex;
}

TTF_Font* SdlRenderer::face(const std::filesystem::path& file, int size, int outline) {
  auto key = std::make_tuple(file.string(), size, outline);
  // A null entry counts as found too, so a font that failed to open is not tried again on every
  // draw.
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  TTF_Font* f = ttf_.ok() ? TTF_OpenFont(file.string().c_str(), size) : nullptr;
  if (!f && file != DEFAULT_FONT_FILE) f = TTF_OpenFont(DEFAULT_FONT_FILE, size);
  // The outline is a setting of the font object itself, which is why each outline width has its
  // own entry and its own open font.
  if (f && outline > 0) TTF_SetFontOutline(f, outline);
  faces_[key] = f;
  return f;
}

const SdlRenderer::TextTexture* SdlRenderer::text_texture(const std::filesystem::path& file, int size, int outline,
                                                          const std::string& text) {
  key_.clear();
  key_ += file.string();
  // The separators keep the numbers apart: without them size 1 with outline 23 would make the same
  // key as size 12 with outline 3.
  key_ += '\x1f';
  key_ += std::to_string(size);
  key_ += '\x1f';
  key_ += std::to_string(outline);
  key_ += '\x1f';
  key_ += text;
  if (auto it = text_cache_.find(key_); it != text_cache_.end()) {
    // Moves the entry to the front without copying; splice leaves the stored list iterators valid.
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return &it->second;
  }
  TTF_Font* f = face(file, size, outline);
  if (!f) return nullptr;
  // Rendered in white, so the colour and alpha modulation set at draw time gives the exact tint
  // and one texture serves every colour.
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, s);
  TextTexture t;
  t.w = s->w;
  t.h = s->h;
  SDL_FreeSurface(s);
  if (!tex) return nullptr;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  t.tex = tex;
  lru_.push_front(key_);
  t.lru = lru_.begin();
  auto [it, inserted] = text_cache_.emplace(key_, t);
  // The new entry sits at the front of lru_, so trimming from the back cannot remove it. The
  // returned pointer survives rehashing of the map but not eviction, so callers must not hold it
  // across another text_texture call.
  while (text_cache_.size() > TEXT_CACHE_ENTRIES) {
    auto old = text_cache_.find(lru_.back());
    SDL_DestroyTexture(old->second.tex);
    text_cache_.erase(old);
    lru_.pop_back();
  }
  return &it->second;
}

void SdlRenderer::draw_text(const DrawCommand& cmd, const DrawTransform& xf, Color tint) {
  if (cmd.text.empty()) return;
  const auto* ttf = dynamic_cast<const TtfFont*>(cmd.font.get());
  std::filesystem::path file = ttf ? ttf->file() : std::filesystem::path(DEFAULT_FONT_FILE);
  // The glyphs are rasterised at their final screen height instead of being stretched: size 16 at
  // y scale 2 and text scale 1 gives 32 px. Each new zoom level therefore fills new cache entries.
  int px = std::clamp(int(std::lround(cmd.size * xf.scale.y * cmd.text_scale)), 1, MAX_TEXT_PX);
  TTF_Font* plain = face(file, px, 0);
  if (!plain) return;
  const TextTexture* body = text_texture(file, px, 0, cmd.text);
  if (!body) return;
  // The texture is already in screen pixels, so its width is divided by the x scale to align in
  // local units; apply() multiplies it back.
  double local_w = xf.scale.x != 0 ? body->w / xf.scale.x : body->w;
  Vec2 at = xf.apply({aligned_text_x(cmd, local_w), cmd.rect.position.y});
  // The command's y is the baseline, while SDL places the texture by its top edge.
  float left = float(at.x), top = float(at.y - TTF_FontAscent(plain));
  // Turned text is the same texture drawn at an angle about the left end of its baseline.
  const double degrees = cmd.angle * 180.0 / std::numbers::pi;
  auto put = [&](SDL_Texture* tex, const SDL_FRect& dst) {
    if (cmd.angle == 0) return void(SDL_RenderCopyF(renderer_, tex, nullptr, &dst));
    // The pivot is relative to the destination's corner. The outline's corner lies further out, so
    // its pivot grows by the same amount and both layers turn about one screen point.
    const SDL_FPoint pivot{left - dst.x, top + float(TTF_FontAscent(plain)) - dst.y};
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, degrees, &pivot, SDL_FLIP_NONE);
  };
  if (cmd.outline_px > 0) {
    int o = std::max(1, int(std::lround(cmd.outline_px * xf.scale.y)));
    if (const TextTexture* ring = text_texture(file, px, o, cmd.text)) {
      Color c = cmd.outline_color * tint;
      SDL_SetTextureColorMod(ring->tex, c.r8(), c.g8(), c.b8());
      SDL_SetTextureAlphaMod(ring->tex, c.a8());
      // An outlined rendering is larger by o pixels on each side; shifting it by o up and left
      // centres it behind the body.
      put(ring->tex, SDL_FRect{left - float(o), top - float(o), float(ring->w), float(ring->h)});
    }
    body = text_texture(file, px, 0, cmd.text);  // the outline pass may have evicted it
    if (!body) return;
  }
  Color c = cmd.color * tint;
  // Modulation stays on the cached texture, which other commands with the same text share, so it
  // is set before every copy.
  SDL_SetTextureColorMod(body->tex, c.r8(), c.g8(), c.b8());
  SDL_SetTextureAlphaMod(body->tex, c.a8());
  put(body->tex, SDL_FRect{left, top, float(body->w), float(body->h)});
}

void SdlRenderer::fill_geometry(int vertex_count) {
  if (vertex_count < 3 || indices_.empty()) return;
  SDL_RenderGeometry(renderer_, nullptr, verts_.data(), vertex_count, indices_.data(), int(indices_.size()));
}

// The vertex and index buffers are members reused by the shapes below; each shape clears or
// reassigns both before filling them.
void SdlRenderer::draw(const DrawCommand& cmd, const DrawTransform& xf, Color tint, int, int) {
  using K = DrawCommand::Kind;
  const Color c = cmd.color * tint;
  // Blending at alpha 0 leaves every pixel as it was; per-vertex polygons and outlined text have other alphas.
  const bool other_alpha = cmd.kind == K::Polygon || (cmd.kind == K::Text && cmd.outline_px > 0);
  if (c.a8() == 0 && !other_alpha) return;
  auto vertex = [&](Vec2 p, Color col) {
    SDL_Vertex v;
    v.position = {float(p.x), float(p.y)};
    v.color = to_sdl(col);
    v.tex_coord = {0, 0};
    verts_.push_back(v);
  };
  switch (cmd.kind) {
    case K::Rect: {
      SDL_FRect r = to_frect(screen_bounds(cmd, xf, MetricFont()));
      SDL_SetRenderDrawColor(renderer_, c.r8(), c.g8(), c.b8(), c.a8());
      SDL_RenderFillRectF(renderer_, &r);
      break;
    }
    case K::RectOutline: {
      Rect2 b = screen_bounds(cmd, xf, MetricFont());
      // The border scales with y only and never gets thinner than one pixel.
      float w = std::max(1.f, float(cmd.width * std::abs(xf.scale.y)));
      // The vertical sides start below the top bar and stop above the bottom one, so a translucent
      // outline does not blend twice at the corners. A box 20 px high with a 2 px border has sides
      // 16 px long.
      SDL_FRect sides[4] = {
          {float(b.position.x), float(b.position.y), float(b.size.x), w},
          {float(b.position.x), float(b.end().y) - w, float(b.size.x), w},
          {float(b.position.x), float(b.position.y) + w, w, float(b.size.y) - 2 * w},
          {float(b.end().x) - w, float(b.position.y) + w, w, float(b.size.y) - 2 * w},
      };
      SDL_SetRenderDrawColor(renderer_, c.r8(), c.g8(), c.b8(), c.a8());
      SDL_RenderFillRectsF(renderer_, sides, 4);
      break;
    }
    case K::Texture: {
      if (!cmd.texture) break;
      SDL_Texture* tex = upload(*cmd.texture);
      if (!tex) break;
      SDL_FRect dst = to_frect(screen_bounds(cmd, xf, MetricFont()));
      SDL_Rect src{};
      if (cmd.src) src = {cmd.src->position.x, cmd.src->position.y, cmd.src->size.x, cmd.src->size.y};
      else src = {0, 0, cmd.texture->width(), cmd.texture->height()};
      SDL_SetTextureColorMod(tex, c.r8(), c.g8(), c.b8());
      SDL_SetTextureAlphaMod(tex, c.a8());
      int flip = (cmd.flip_h ? SDL_FLIP_HORIZONTAL : 0) | (cmd.flip_v ? SDL_FLIP_VERTICAL : 0);
      // Clipping treats the destination as axis-aligned, so turned pictures skip it and go to SDL
      // whole.
      if (cmd.angle == 0) {
        const Vec2i out = output_size();
        if (!clip_axis(dst.x, dst.w, src.x, src.w, cmd.flip_h, float(out.x))) break;
        if (!clip_axis(dst.y, dst.h, src.y, src.h, cmd.flip_v, float(out.y))) break;
      }
      const Vec2 pivot = xf.apply(cmd.pivot);
      // Taken after clipping because SDL measures the centre from the corner of the destination it
      // is given.
      SDL_FPoint centre{float(pivot.x) - dst.x, float(pivot.y) - dst.y};
      SDL_RenderCopyExF(renderer_, tex, &src, &dst, cmd.angle * 180.0 / std::numbers::pi, &centre,
                        SDL_RendererFlip(flip));
      break;
    }
    case K::Text: draw_text(cmd, xf, tint); break;
    case K::Line: {
      if (cmd.points.size() < 2) break;
      Vec2 a = xf.apply(cmd.points[0]), b = xf.apply(cmd.points[1]);
      Vec2 n = Vec2{-(b - a).y, (b - a).x}.normalized() *
               (std::max(1.0, cmd.width * 0.5 * (std::abs(xf.scale.x) + std::abs(xf.scale.y)) * 0.5));
      verts_.clear();
      indices_.assign({0, 1, 2, 0, 2, 3});
      vertex(a + n, c), vertex(b + n, c), vertex(b - n, c), vertex(a - n, c);
      fill_geometry(4);
      break;
    }
    case K::Polygon: {
      size_t n = cmd.points.size();
      if (n < 3) break;
      verts_.clear();
      indices_.clear();
      // Points beyond the end of the colour list take the command's own colour.
      for (size_t i = 0; i < n; ++i)
        vertex(xf.apply(cmd.points[i]), i < cmd.colors.size() ? cmd.colors[i] * tint : c);
      // A triangle fan from the first point: five points give 0-1-2, 0-2-3 and 0-3-4. This fills
      // convex shapes; a concave outline can spill outside itself.
      for (size_t i = 1; i + 1 < n; ++i) indices_.insert(indices_.end(), {0, int(i), int(i + 1)});
      fill_geometry(int(n));
      break;
    }
    case K::Circle: {
      if (cmd.points.empty()) break;
      Vec2 centre = xf.apply(cmd.points[0]);
      double rx = cmd.width * std::abs(xf.scale.x), ry = cmd.width * std::abs(xf.scale.y);
      // One segment for every two pixels of the larger radius, within limits: radius 10 gets 12,
      // radius 40 gets 20 and radius 200 gets 64.
      int segs = std::clamp(int(std::max(rx, ry) * 0.5), 12, 64);
      verts_.clear();
      indices_.clear();
      vertex(centre, c);
      for (int i = 0; i < segs; ++i) {
        double a = 2 * std::numbers::pi * i / segs;
        vertex(centre + Vec2{std::cos(a) * rx, std::sin(a) * ry}, c);
        // Vertex 0 is the centre and the rim starts at 1. The modulo closes the ring: with 12
        // segments the last triangle is 0-12-1.
        indices_.insert(indices_.end(), {0, 1 + i, 1 + (i + 1) % segs});
      }
      fill_geometry(segs + 1);
      break;
    }
  }
}

}  // namespace eng
