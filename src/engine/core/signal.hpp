// Signals: ordered lists of callbacks; a connection dies with the object that received it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

using ConnId = uint64_t;

// A liveness token: an object hands out weak references to it; they expire when the object dies.
using Lifetime = std::weak_ptr<void>;

template <class... A>
class Signal {
 public:
  // `receiver` may be empty: the connection then lives as long as the signal.
  ConnId connect(std::function<void(A...)> fn, Lifetime receiver = {}, std::string_view key = {},
                 bool once = false) {
    Conn c;
    c.id = ++next_id_;
    c.fn = std::move(fn);
    c.receiver = std::move(receiver);
    c.bound = !c.receiver.expired();
    c.key = std::string(key);
    c.once = once;
    conns_.push_back(std::move(c));
    return next_id_;
  }
  // True when a live connection with this key exists ("unless it is connected already").
  bool is_connected(std::string_view key) const {
    for (const auto& c : conns_)
      if (!c.dead && c.key == key && alive(c)) return true;
    return false;
  }
  void disconnect(ConnId id) {
    for (auto& c : conns_)
      if (c.id == id) c.dead = true;
  }
  void disconnect_key(std::string_view key) {
    for (auto& c : conns_)
      if (c.key == key) c.dead = true;
  }
  void disconnect_all() {
    for (auto& c : conns_) c.dead = true;
  }
  // True when the signal holds no connection at all, dead or alive: an emit then calls nobody.
  bool empty() const { return conns_.empty(); }
  size_t connection_count() const {
    size_t n = 0;
    for (const auto& c : conns_)
      if (!c.dead && alive(c)) ++n;
    return n;
  }

  // Calls in connection order. Connections made during the emit wait for the next one;
  // connections removed during it do not fire.
  void emit(A... args) {
    if (!conns_.empty()) emit_to_all(args...);  // a signal nobody listens to costs no more than this test
  }

 private:
  void emit_to_all(A... args) {
    ConnId last = next_id_;
    ++emitting_;
    for (size_t i = 0; i < conns_.size(); ++i) {
      if (conns_[i].id > last) break;
      if (conns_[i].dead || !alive(conns_[i])) continue;
      if (conns_[i].once) conns_[i].dead = true;
      auto fn = conns_[i].fn;  // the list may grow during the call
      fn(args...);
    }
    if (--emitting_ == 0) compact();
  }

  struct Conn {
    ConnId id = 0;
    std::function<void(A...)> fn;
    Lifetime receiver;
    bool bound = false;
    std::string key;
    bool once = false;
    bool dead = false;
  };
  static bool alive(const Conn& c) { return !c.bound || !c.receiver.expired(); }
  void compact() {
    std::erase_if(conns_, [](const Conn& c) { return c.dead || !alive(c); });
  }
  std::vector<Conn> conns_;
  ConnId next_id_ = 0;
  int emitting_ = 0;
};

}  // namespace eng
