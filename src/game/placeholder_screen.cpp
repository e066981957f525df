// A backdrop layer, a few world shapes seen through a camera, a caption and a leave button on the HUD layer.
#include "game/placeholder_screen.hpp"

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/entity2d.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/net/net.hpp"
#include "engine/ui/button.hpp"
#include "game/hosting/lobby_transitions.hpp"

namespace game {

namespace {

// Puts a sky on a screen layer behind, a landscape directly under the screen node, and a caption
// and button on a screen layer in front. The constructor creates the whole tree; ready() then
// finds the button by its path, styles it and connects its press to closing the network session
// and opening the lobby. The drawables work from constants and the current viewport size at draw
// time, so a resized window needs no extra handling here.
constexpr int BACKDROP_LAYER = -100;
constexpr int HUD_LAYER = 10;
constexpr int TITLE_PX = 120;

class Sky : public eng::Entity2D {
 public:
  Sky() : Entity2D("Sky") {}
  void draw(eng::DrawList& d) override {
    eng::Vec2 s = ctx().viewport().size().to_vec2();
    eng::Color top = eng::Color::rgb8(40, 70, 150), bottom = eng::Color::rgb8(150, 200, 240);
    // Corners run clockwise from the top left and the colour list follows the same order, so the
    // gradient goes from top to bottom.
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
    // Left edges run from -600 to 450 in steps of 210, which keeps the six squares inside the 1400
    // px wide ground.
    for (int i = 0; i < 6; ++i) d.rect({-600.0 + i * 210, 300, 36, 36}, eng::Color::rgb8(130, 130, 135));
  }
};

class Title : public eng::Entity2D {
 public:
  explicit Title(bool as_host) : Entity2D("Title"), as_host_(as_host) {}
  void draw(eng::DrawList& d) override {
    eng::Vec2 s = ctx().viewport().size().to_vec2();
    auto font = ctx().assets().default_font();
    d.text_outlined(font, {0, s.y * 0.3}, "vorble", TITLE_PX, eng::Color::rgb8(255, 250, 235), 6,
                    eng::Color::rgb8(30, 25, 60), eng::HAlign::Center, s.x);
    // The second line sits 56 px under the first: in a 1000 px high viewport they are placed at
    // 300 and 356.
    d.text_outlined(font, {0, s.y * 0.3 + 56}, as_host_ ? "hosting this world" : "joined a world", 32,
                    eng::Color::rgb8(255, 210, 110), 3, eng::Color::rgb8(30, 25, 60), eng::HAlign::Center, s.x);
  }

 private:
  bool as_host_;
};

}  // namespace

PlaceholderScreen::PlaceholderScreen(bool as_host) : Node("WorldScreen"), as_host_(as_host) {
  make_child<eng::ScreenLayer>("Backdrop", BACKDROP_LAYER, false)->make_child<Sky>();
  make_child<Landscape>();
  auto* cam = make_child<eng::Camera>();
  cam->set_enabled(true);
  auto* hud = make_child<eng::ScreenLayer>("Hud", HUD_LAYER, false);
  hud->make_child<Title>(as_host_);
  hud->make_child<eng::Button>("LeaveBtn", "Leave");
}

void PlaceholderScreen::ready() {
  // The path repeats the names given in the constructor, so renaming either node there means
  // changing it here too.
  auto* leave = static_cast<eng::Button*>(find("Hud/LeaveBtn"));
  leave->set_rect({16, 16, 120, 40});
  leave->font = ctx().assets().default_font();
  leave->font_size = 20;
  leave->pressed.connect(
      [this] {
        ctx().net().close();
        lobby_open(ctx());
      },
      lifetime());
}

}  // namespace game
