// What covers the screen while the platform's ad service shows a rewarded ad: on this machine's stand-in
// service, a dark placeholder. It takes every pointer event, so nothing beneath is pressed meanwhile.
#pragma once
#include "engine/ui/widget.hpp"

namespace game::items {

inline constexpr const char* AD_COVER_TEXT = "ADVERTISEMENT";

class AdCover final : public eng::Widget {
 public:
  AdCover();
  void update(double dt) override;
  void gui_input(eng::InputEvent& ev) override { ev.accept(); }
  void draw(eng::DrawList& d) override;
};

}  // namespace game::items
