// The object tree's node: hierarchy, names, roles, owner peer, lifecycle hooks and deferred work.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/signal.hpp"
#include "engine/scene/node_ref.hpp"

namespace eng {

class Context;
class SceneTree;
class Entity2D;
class CollisionShape;
struct InputEvent;

using PeerId = int32_t;
inline constexpr PeerId SERVER_PEER = 1;

enum class Notification { WindowCloseRequest, ViewportResized };

class Node {
 public:
  explicit Node(std::string name = "Node");
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Hierarchy. A clashing name gets a suffix "@2", "@3" … and a warning: names stay unique among siblings.
  // Naming and finding a child cost the same however many siblings it has (a peer can make many effects).
  Node* add_child(std::unique_ptr<Node> child);
  template <class T>
  T* add(std::unique_ptr<T> child) {
    return static_cast<T*>(add_child(std::unique_ptr<Node>(std::move(child))));
  }
  template <class T, class... Args>
  T* make_child(Args&&... args) {
    return add(std::make_unique<T>(std::forward<Args>(args)...));
  }
  std::unique_ptr<Node> remove_child(Node* child);
  Node* parent() const { return parent_; }
  std::vector<Node*> children() const;
  size_t child_count() const { return children_.size(); }
  Node* child(size_t i) const { return children_[i].get(); }
  Node* find(std::string_view rel_path) const;             // "Bugs/Bug_12"
  Node* find_named_anywhere(std::string_view name) const;  // pre-order over the subtree
  std::string path() const;                                 // names from below the tree root: "World/Player_3"
  std::string path_from(const Node* ancestor) const;       // relative path; empty if not a descendant
  bool is_ancestor_of(const Node* n) const;
  const std::string& name() const { return name_; }
  void set_name(std::string name);

  // Removed and destroyed at the end of the frame, after deferred calls; findable until then.
  void free_later();
  bool is_queued_for_free() const { return queued_free_; }

  // Lifecycle hooks.
  virtual void enter_tree() {}
  virtual void ready() {}
  virtual void exit_tree() {}
  virtual void update(double /*dt*/) {}
  virtual void fixed_update(double /*dt*/) {}
  virtual void on_input(InputEvent&) {}
  virtual void on_unhandled_input(InputEvent&) {}
  virtual void on_notification(Notification) {}
  void set_update_enabled(bool on) { update_enabled_ = on; }
  void set_fixed_update_enabled(bool on) { fixed_update_enabled_ = on; }
  bool update_enabled() const { return update_enabled_; }
  bool fixed_update_enabled() const { return fixed_update_enabled_; }

  // Roles: the names other objects look this one up by.
  void join_role(std::string_view role) { roles_.emplace(role); }
  void leave_role(std::string_view role) { roles_.erase(std::string(role)); }
  bool has_role(std::string_view role) const { return roles_.contains(role); }

  // What a transform walk asks of each parent, without a cast: the 2D object this node is, if any, and
  // whether it is a screen layer (which starts a new frame of coordinates).
  virtual const Entity2D* as_entity2d() const { return nullptr; }
  virtual bool is_screen_layer() const { return false; }
  // The same two answers as a plain field, for the walks that run thousands of times a step.
  enum class FrameKind : uint8_t { Plain, Entity, ScreenLayer };
  FrameKind frame_kind() const { return frame_kind_; }
  // What a body asks of each child when it gathers its shapes, every motion, without a cast.
  virtual const CollisionShape* as_collision_shape() const { return nullptr; }

  // The peer that owns this object (1, the host, by default).
  void set_owner_peer(PeerId id, bool recursive = true);
  PeerId owner_peer() const { return owner_; }

  // Runs at the end of this frame, in order; skipped if this node is gone by then.
  void defer(std::function<void()> fn);

  bool is_inside_tree() const { return tree_ != nullptr; }
  bool is_ready() const { return readied_; }
  Context& ctx() const;   // only while inside the tree
  SceneTree& tree() const;
  Context* ctx_ptr() const;
  SceneTree* tree_ptr() const { return tree_; }

  NodeRef<Node> ref() { return {this, life_}; }
  template <class T>
  NodeRef<T> ref_as() {
    return {static_cast<T*>(this), life_};
  }
  Lifetime lifetime() const { return life_; }

 protected:
  FrameKind frame_kind_ = FrameKind::Plain;  // set once by the 2D object's and the screen layer's constructors

 private:
  friend class SceneTree;
  void propagate_enter(SceneTree* tree);
  void propagate_ready();
  void propagate_exit();
  std::string unique_child_name(const std::string& wanted);
  void forget_child_name(const Node* child);

  std::string name_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Node*, NameHash, std::equal_to<>> child_by_name_;
  // The next suffix to try for each name that has clashed: suffixes are not reused, so a clash costs one try.
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> next_suffix_;
  SceneTree* tree_ = nullptr;
  std::set<std::string, std::less<>> roles_;
  PeerId owner_ = SERVER_PEER;
  bool update_enabled_ = true;
  bool fixed_update_enabled_ = true;
  bool queued_free_ = false;
  bool readied_ = false;
  std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

}  // namespace eng
