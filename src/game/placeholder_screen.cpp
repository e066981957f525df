// A backdrop layer, a few world shapes seen through a camera, and the outlined title on the HUD layer.
#include "game/placeholder_screen.hpp"

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/viewport.hpp"

namespace game {

namespace {

constexpr int BACKDROP_LAYER = -100;
constexpr int HUD_LAYER = 10;
constexpr int TITLE_PX = 120;

class Sky : public eng::Entity2D {
 public:
  Sky() : Entity2D("Sky") {}
  void draw(eng::DrawList& d) override {
    eng::Vec2 s = ctx().viewport().size().to_vec2();
    eng::Color top = eng::Color::rgb8(40, 70, 150), bottom = eng::Color::rgb8(150, 200, 240);
    d.polygon({{0, 0}, {s.x, 0}, {s.x, s.y}, {0, s.y}}, top, {top, top, bottom, bottom});
  }
};

class Landscape : public eng::Entity2D {
 public:
  Landscape() : Entity2D("Landscape") {}
  void draw(eng::DrawList& d) override {
    d.circle({380, -220}, 70, eng::Color::rgb8(255, 220, 90));
    d.polygon({{-700, 200}, {-300, -60}, {100, 200}}, eng::Color::rgb8(90, 110, 130));
    d.polygon({{-100, 200}, {250, 20}, {700, 200}}, eng::Color::rgb8(110, 130, 150));
    d.rect({-700, 200, 1400, 40}, eng::Color::rgb8(80, 170, 60));
    d.rect({-700, 240, 1400, 200}, eng::Color::rgb8(120, 80, 45));
    for (int i = 0; i < 6; ++i) d.rect({-600.0 + i * 210, 300, 36, 36}, eng::Color::rgb8(130, 130, 135));
  }
};

class Title : public eng::Entity2D {
 public:
  Title() : Entity2D("Title") {}
  void draw(eng::DrawList& d) override {
    eng::Vec2 s = ctx().viewport().size().to_vec2();
    d.text_outlined(ctx().assets().default_font(), {0, s.y * 0.3}, "vorble", TITLE_PX, eng::Color::rgb8(255, 250, 235),
                    6, eng::Color::rgb8(30, 25, 60), eng::HAlign::Center, s.x);
  }
};

}  // namespace

PlaceholderScreen::PlaceholderScreen() : Node("Placeholder") {
  make_child<eng::ScreenLayer>("Backdrop", BACKDROP_LAYER, false)->make_child<Sky>();
  make_child<Landscape>();
  auto* cam = make_child<eng::Camera>();
  cam->set_enabled(true);
  make_child<eng::ScreenLayer>("Hud", HUD_LAYER, false)->make_child<Title>();
}

}  // namespace game
