// A set of chunk keys that remembers the order of first insertion: streaming generates and
// unloads chunks in that order, so every peer walks them alike.
#pragma once
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "game/world_model/tiles.hpp"

namespace world_model {

class ChunkSet {
 public:
  bool contains(ChunkCoord c) const { return index_.count(c) > 0; }
  bool insert(ChunkCoord c) {
    if (!index_.emplace(c, order_.size()).second) return false;
    order_.push_back(c);
    return true;
  }
  bool erase(ChunkCoord c) {
    auto it = index_.find(c);
    if (it == index_.end()) return false;
    order_.erase(order_.begin() + std::ptrdiff_t(it->second));
    index_.erase(it);
    for (size_t i = 0; i < order_.size(); ++i) index_[order_[i]] = i;
    return true;
  }
  void clear() {
    order_.clear();
    index_.clear();
  }
  size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }
  const std::vector<ChunkCoord>& keys() const { return order_; }  // first-insertion order
  auto begin() const { return order_.begin(); }
  auto end() const { return order_.end(); }

 private:
  std::vector<ChunkCoord> order_;
  std::unordered_map<ChunkCoord, size_t, eng::Vec2iHash> index_;
};

}  // namespace world_model
