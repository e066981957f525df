// The lobby's look: the title-screen backdrop, the framed panel with its captions, the game's buttons, the
// character preview and the music icon, and where each control sits for a given window size.
#pragma once
#include <memory>
#include <string>

#include "engine/render/entity2d.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widget.hpp"

namespace game {

class Lobby;

// A chunky button with a darker lip below it; pressing sinks it onto the lip.
class LobbyButton final : public eng::Button {
 public:
  enum class Style { Primary, Secondary, Plain };
  LobbyButton(std::string name, std::string text, Style style) : eng::Button(std::move(name), std::move(text)), style(style) {}
  Style style;
  void draw(eng::DrawList& dl) override;
};

// The chosen character's first idle frame, or a drawn stand-in while that picture is missing, over its name.
class CharacterPreview final : public eng::Widget {
 public:
  CharacterPreview() : eng::Widget("CharacterPreview") { mouse_filter = MouseFilter::Ignore; }
  std::shared_ptr<eng::Texture> texture;
  std::string character;
  int index = 0;
  void draw(eng::DrawList& dl) override;
};

// A note drawn in the music button; its opacity tells whether music is on.
class MusicIcon final : public eng::Widget {
 public:
  MusicIcon() : eng::Widget("MusicIcon") { mouse_filter = MouseFilter::Ignore; }
  void draw(eng::DrawList& dl) override;
};

// Sky, hills and a strip of ground blocks filling the window behind the panel.
class LobbyBackdrop final : public eng::Entity2D {
 public:
  LobbyBackdrop() : eng::Entity2D("Backdrop") {}
  void draw(eng::DrawList& dl) override;
};

// The title, the panel and its captions; arrange() places every control of the lobby for the window's size.
class LobbyLayout final : public eng::Entity2D {
 public:
  LobbyLayout() : eng::Entity2D("Frame") {}
  void arrange(Lobby& lobby, eng::Vec2i window);
  void draw(eng::DrawList& dl) override;

 private:
  double s_ = 1;          // the scale from the 1280 × 720 design
  eng::Vec2 origin_;      // where the design's (0, 0) lands
  eng::Vec2 at(double x, double y) const { return {origin_.x + x * s_, origin_.y + y * s_}; }
  eng::Rect2 box(double x, double y, double w, double h) const { return {at(x, y), {w * s_, h * s_}}; }
  int px(double size) const;
  // px(size), made smaller (to a floor of its own) until `text` fits `width` design units: at small window
  // sizes the floor of px() made labels run into the next column.
  int fitted_px(const std::string& text, double size, double width) const;
  // Outline widths and shadow offsets follow the scale without px()'s floor, which made them swamp small text.
  double line_px(double size) const { return std::max(1.0, size * s_); }
};

}  // namespace game
