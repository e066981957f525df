// Names the replicated fields of its parent object; the owner's copy sends them, the others apply them.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/net/rpc_codec.hpp"
#include "engine/scene/node.hpp"

namespace eng {

class Net;

class Replicator : public Node {
 public:
  explicit Replicator(std::string name = "Replicator") : Node(std::move(name)) {}

  // Field order is the wire order: every peer must declare the same fields in the same order.
  template <class T>
  void field(std::string name, std::function<T()> get, std::function<void(const T&)> set) {
    Field f;
    f.name = std::move(name);
    f.get = [get = std::move(get)] { return encode_arg<T>(get()); };
    f.set = [set = std::move(set)](const Record& j, bool apply) {
      auto v = ArgCodec<T>::decode(j);
      if (!v) return false;
      if (apply) set(*v);
      return true;
    };
    fields_.push_back(std::move(f));
  }
  size_t field_count() const { return fields_.size(); }

  double interval = 1.0 / 30;  // seconds between sends; players 1/30, creatures 1/15
  bool public_visible = true;  // host only: the default for peers without their own setting
  void set_visible_for(PeerId peer, bool visible);
  bool visible_for(PeerId peer) const;

  void enter_tree() override;
  void exit_tree() override;

 private:
  friend class Net;
  struct Field {
    std::string name;
    std::function<Record()> get;
    std::function<bool(const Record&, bool)> set;
  };
  Record capture() const;
  // All or nothing: every value is checked before any is set.
  bool apply(const Record& values);

  std::vector<Field> fields_;
  std::map<PeerId, bool> visibility_;
  Net* net_ = nullptr;
  uint64_t wire_id_ = 0;  // the host's number for this object's path, never reused while it runs
  double since_tick_ = 0;
  double since_sent_ = 0;
  bool force_send_ = true;
  Record last_sent_;
  // Host, for an object a client owns: the owner's latest values, to pass on at the next tick.
  Record relay_values_;
  bool relay_pending_ = false;
};

}  // namespace eng
