// The view test of the on-screen notifier.
#include "engine/render/screen_notifier.hpp"

#include "engine/core/context.hpp"
#include "engine/render/viewport.hpp"

namespace eng {

void ScreenNotifier::update(double) {
  const GlobalTransform t = global_transform();
  const Vec2 at = t.position, s = t.scale;
  // The size is scaled, then placed from the node's global position.
  const Rect2 mine{at + Vec2{rect.position.x * s.x, rect.position.y * s.y}, {rect.size.x * s.x, rect.size.y * s.y}};
  const bool now = mine.intersects(ctx().viewport().view_rect());
  if (now == on_screen_) return;
  // Stored before the signal, so a handler that asks is_on_screen() gets the new state.
  on_screen_ = now;
  if (now) screen_entered.emit();
  else screen_exited.emit();
}

// Resets without a signal; re-entering the tree inside the view reports "entered" again.
void ScreenNotifier::exit_tree() { on_screen_ = false; }

}  // namespace eng
