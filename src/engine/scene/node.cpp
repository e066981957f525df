// Node hierarchy, naming and lifecycle propagation.
#include "engine/scene/node.hpp"

#include <algorithm>

#include "engine/core/context.hpp"
#include "engine/scene/scene_tree.hpp"

namespace eng {

// Owns children through unique pointers and keeps a name index beside the list, so adding,
// removing and renaming must change both. Attaching to a live tree runs enter hooks parent first
// over the whole subtree, then ready hooks children first; detaching runs exit hooks children
// first. The shared life_ token lets outside references and deferred calls notice that the node is
// gone.
Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
  // Children go first, youngest last, so a child never outlives its parent's members.
  life_.reset();
  // life_ is dropped before this, so references to this node already read null while its children
  // are destroyed.
  children_.clear();
}

std::string Node::unique_child_name(const std::string& wanted) {
  if (!child_by_name_.contains(wanted)) return wanted;
  // The counter starts at 2 and is kept per wanted name: three children added as "Bug" become
  // "Bug", "Bug@2" and "Bug@3".
  int& next = next_suffix_.try_emplace(wanted, 2).first->second;
  for (;;) {
    std::string n = wanted + "@" + std::to_string(next++);
    // The loop goes on when a sibling was given a suffixed name such as "Bug@2" directly.
    if (!child_by_name_.contains(n)) return n;
  }
}

void Node::forget_child_name(const Node* child) {
  auto it = child_by_name_.find(child->name_);
  if (it != child_by_name_.end() && it->second == child) child_by_name_.erase(it);
}

Node* Node::add_child(std::unique_ptr<Node> child) {
  if (!child) return nullptr;
  std::string unique = unique_child_name(child->name_);
  if (unique != child->name_) {
    if (Context* c = ctx_ptr()) c->log().warning("node name '" + child->name_ + "' taken under '" + name_ + "'");
    child->name_ = unique;
  }
  child->parent_ = this;
  Node* raw = child.get();
  // Indexed before the hooks below run, so they can already find the child by path.
  child_by_name_[raw->name_] = raw;
  children_.push_back(std::move(child));
  if (tree_) {
    raw->propagate_enter(tree_);
    raw->propagate_ready();
  }
  return raw;
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  // The exit hooks run while the child is still attached, so they can still reach the parent and
  // the tree.
  if (tree_) child->propagate_exit();
  forget_child_name(child);
  // Ownership moves out before the erase, which then removes only an empty pointer.
  std::unique_ptr<Node> out = std::move(*it);
  children_.erase(it);
  out->parent_ = nullptr;
  return out;
}

std::vector<Node*> Node::children() const {
  std::vector<Node*> out;
  out.reserve(children_.size());
  for (const auto& c : children_) out.push_back(c.get());
  return out;
}

Node* Node::find(std::string_view rel_path) const {
  const Node* cur = this;
  while (!rel_path.empty() && cur) {
    size_t slash = rel_path.find('/');
    // Without a slash, substr takes the whole rest; "Bugs/Bug_12" gives "Bugs", then "Bug_12".
    // Empty parts are skipped, so a leading slash does not restart from the root.
    std::string_view part = rel_path.substr(0, slash);
    rel_path = slash == std::string_view::npos ? std::string_view{} : rel_path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      cur = cur->parent_;
      continue;
    }
    auto found = cur->child_by_name_.find(part);
    cur = found == cur->child_by_name_.end() ? nullptr : found->second;
  }
  return const_cast<Node*>(cur);
}

Node* Node::find_named_anywhere(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (Node* n = c->find_named_anywhere(name)) return n;
  }
  return nullptr;
}

std::string Node::path_from(const Node* ancestor) const {
  std::vector<const std::string*> parts;
  const Node* cur = this;
  while (cur && cur != ancestor) {
    parts.push_back(&cur->name_);
    cur = cur->parent_;
  }
  // The climb ended at null without meeting the ancestor, so there is no relative path.
  if (cur != ancestor) return {};
  std::string out;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += **it;
  }
  return out;
}

std::string Node::path() const {
  const Node* root = this;
  while (root->parent_) root = root->parent_;
  return path_from(root);
}

bool Node::is_ancestor_of(const Node* n) const {
  for (const Node* p = n ? n->parent_ : nullptr; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

void Node::set_name(std::string name) {
  if (parent_) {
    // Keep sibling names unique even on rename.
    parent_->forget_child_name(this);
    name_.clear();
    // This node's old entry is already gone, so renaming it to its current name does not clash
    // with itself.
    name_ = parent_->unique_child_name(name);
    parent_->child_by_name_[name_] = this;
  } else {
    name_ = std::move(name);
  }
}

void Node::free_later() {
  if (queued_free_) return;
  queued_free_ = true;
  // Outside a tree only the flag is set; propagate_enter queues the node once it enters one.
  if (tree_) tree_->queue_free(this);
}

void Node::set_owner_peer(PeerId id, bool recursive) {
  owner_ = id;
  if (recursive)
    for (auto& c : children_) c->set_owner_peer(id, true);
}

void Node::defer(std::function<void()> fn) {
  if (tree_) tree_->defer(std::move(fn), life_);
}

Context* Node::ctx_ptr() const { return tree_ ? &tree_->ctx() : nullptr; }
Context& Node::ctx() const { return tree_->ctx(); }
SceneTree& Node::tree() const { return *tree_; }

void Node::propagate_enter(SceneTree* tree) {
  // Set before the hook, so enter_tree can use the tree, and children it adds enter at once
  // through add_child; the loop then skips them.
  tree_ = tree;
  enter_tree();
  // enter_tree may add children; index loop tolerates that.
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->tree_ != tree) children_[i]->propagate_enter(tree);
  if (queued_free_) tree->queue_free(this);
}

void Node::propagate_ready() {
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->propagate_ready();
  // ready() runs once in a node's life: entering a tree again does not repeat it.
  if (!readied_) {
    readied_ = true;
    ready();
  }
}

void Node::propagate_exit() {
  for (auto& c : children_) c->propagate_exit();
  exit_tree();
  // Cleared after the hook, so exit_tree can still use ctx() and tree().
  tree_ = nullptr;
}

}  // namespace eng
