// The per-frame walk over the tree and the sorted hand-off to the renderer.
#include "engine/render/scene_drawer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/entity2d.hpp"
#include "engine/render/parallax.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/render/view_tint.hpp"
#include "engine/render/viewport.hpp"

namespace eng {

void SceneDrawer::visit(Node* n, const State& s) {
  State here = s;
  if (auto* layer = dynamic_cast<ScreenLayer*>(n)) {
    if (!layer->visible) return;
    here = State{};
    here.layer = layer->layer;
    here.follow_camera = layer->follow_camera;
    here.group = layer;
  } else if (auto* pl = dynamic_cast<ParallaxLayer*>(n)) {
    here.pos = s.pos + pl->screen_offset(view_centre_);
    here.repeat_width = pl->repeat_width;
  } else if (auto* tint = dynamic_cast<ViewTint*>(n)) {
    // The last enabled tint of a layer, in tree order, wins.
    if (tint->enabled) {
      auto it = std::find_if(tints_.begin(), tints_.end(), [&](const Tint& t) { return t.group == s.group; });
      if (it == tints_.end())
        tints_.push_back({s.group, tint->color});
      else
        it->color = tint->color;
    }
  } else if (auto* e = dynamic_cast<Entity2D*>(n)) {
    if (!e->visible) return;
    here.pos = s.pos + e->position * s.scale;
    here.scale = s.scale * e->scale;
    here.z = e->z_relative ? s.z + e->z_index : e->z_index;
    here.mod = s.mod * e->modulate;
    const Color tint = here.mod * e->self_modulate;
    // Nothing of an object at alpha 0 shows (every draw blends), so it is not drawn; its children may show.
    if (tint.a > 0) {
      if (used_lists_ == lists_.size()) lists_.emplace_back();
      DrawList& list = lists_[used_lists_];
      list.clear();
      e->draw(list);
      if (!list.empty()) {
        // A repeating layer draws its entities once a repeat apart, from one before the screen's left edge on.
        int copies = 1, first = 0;
        if (here.repeat_width > 0) {
          first = -1;
          copies = int(std::ceil(view_size_.x / here.repeat_width)) + 3;
        }
        for (int k = first; k < first + copies; ++k)
          entries_.push_back(Entry{here.layer, here.z, order_, used_lists_, here.follow_camera, e->unshaded,
                                   here.group, here.pos + Vec2{k * here.repeat_width, 0}, here.scale, tint});
        ++used_lists_;
      }
    }
    ++order_;
  }
  for (size_t i = 0; i < n->child_count(); ++i) visit(n->child(i), here);
}

Color SceneDrawer::tint_for(const ScreenLayer* group) const {
  for (const Tint& t : tints_)
    if (t.group == group) return t.color;
  return {1, 1, 1, 1};
}

void SceneDrawer::draw(Node& root, Renderer& r, const Viewport& vp) {
  entries_.clear();
  tints_.clear();
  used_lists_ = 0;
  order_ = 0;
  view_centre_ = vp.view_center();
  view_size_ = vp.size().to_vec2();
  visit(&root, State{});
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.z != b.z) return a.z < b.z;
    return a.order < b.order;
  });

  const Vec2 centre = vp.view_center();
  const Vec2 zoom = vp.view_zoom();
  const Vec2 half = vp.size().to_vec2() * 0.5;
  r.begin_frame(vp.clear_color);
  for (const Entry& e : entries_) {
    DrawTransform xf;
    if (e.follow_camera) {
      xf.origin = (e.pos - centre) * zoom + half;
      xf.scale = e.scale * zoom;
    } else {
      xf.origin = e.pos;
      xf.scale = e.scale;
    }
    Color tint = e.unshaded ? e.tint : e.tint * tint_for(e.group);
    if (tint.a <= 0) continue;
    for (const DrawCommand& cmd : lists_[e.list].commands()) r.draw(cmd, xf, tint, e.layer, e.z);
  }
  r.end_frame();
  // A list keeps no more room than about twice what it held this frame, and lists past this frame's go, so
  // memory follows what the scene draws now rather than the most it ever drew.
  lists_.resize(used_lists_);
  for (DrawList& l : lists_) l.trim();
}

}  // namespace eng
