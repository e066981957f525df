// Drawing the tree each frame: collects every visible entity's commands, orders them by layer, z and tree
// order, and hands them to the renderer through the camera or in screen pixels.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/draw_list.hpp"
#include "engine/render/renderer.hpp"

namespace eng {

class Node;
class ScreenLayer;
class Viewport;

class SceneDrawer {
 public:
  void draw(Node& root, Renderer& r, const Viewport& vp);

 private:
  struct State {
    Vec2 pos;
    Vec2 scale{1, 1};
    int z = 0;
    Color mod{1, 1, 1, 1};
    int layer = 0;
    bool follow_camera = true;
    const ScreenLayer* group = nullptr;  // null: the world layer
    double repeat_width = 0;             // inside a repeating parallax layer
  };
  struct Entry {
    int layer;
    int z;
    uint32_t order;
    uint32_t list;
    bool follow_camera;
    bool unshaded;
    const ScreenLayer* group;
    Vec2 pos, scale;
    Color tint;
  };
  struct Tint {
    const ScreenLayer* group;
    Color color;
  };
  void visit(Node* n, const State& s);
  Color tint_for(const ScreenLayer* group) const;

  // Kept between frames so a steady scene reuses its buffers.
  std::vector<Entry> entries_;
  std::vector<DrawList> lists_;
  std::vector<Tint> tints_;
  Vec2 view_centre_, view_size_;
  uint32_t used_lists_ = 0;
  uint32_t order_ = 0;
};

}  // namespace eng
