// A weak handle to a node: null once the node is destroyed.
#pragma once
#include <memory>

namespace eng {

template <class T>
class NodeRef {
 public:
  NodeRef() = default;
  NodeRef(T* ptr, std::weak_ptr<void> life) : ptr_(ptr), life_(std::move(life)) {}
  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { ptr_ = nullptr; life_.reset(); }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<void> life_;
};

}  // namespace eng
