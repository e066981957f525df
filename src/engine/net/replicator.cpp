// Field capture and checked application for replicated objects, and their registration with the network.
#include "engine/net/replicator.hpp"

#include "engine/core/context.hpp"
#include "engine/net/net.hpp"

namespace eng {

void Replicator::set_visible_for(PeerId peer, bool visible) {
  bool was = visible_for(peer);
  visibility_[peer] = visible;
  // A peer that starts seeing the object gets its state at the next tick, not at the next keep-alive.
  if (visible && !was) force_send_ = true;
}

bool Replicator::visible_for(PeerId peer) const {
  auto it = visibility_.find(peer);
  return it == visibility_.end() ? public_visible : it->second;
}

void Replicator::enter_tree() {
  net_ = &ctx().net();
  net_->add_replicator(this);
}

void Replicator::exit_tree() {
  if (net_) net_->remove_replicator(this);
  net_ = nullptr;
}

Record Replicator::capture() const {
  Record out = Record::array();
  for (const auto& f : fields_) out.push_back(f.get());
  return out;
}

bool Replicator::apply(const Record& values) {
  if (!values.is_array() || values.size() != fields_.size()) return false;
  for (size_t i = 0; i < fields_.size(); ++i)
    if (!fields_[i].set(values[i], false)) return false;
  for (size_t i = 0; i < fields_.size(); ++i) fields_[i].set(values[i], true);
  return true;
}

}  // namespace eng
