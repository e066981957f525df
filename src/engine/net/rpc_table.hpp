// Remote operations registered once per class, as data: name, mode, call-local, reliability, typed
// decoding and trailing defaults. Handlers never see raw bytes.
#pragma once
#include <functional>
#include <type_traits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/net/rpc_codec.hpp"
#include "engine/scene/node.hpp"

namespace eng {

enum class RpcMode { AnyPeer, OwnerOnly };
enum class Transfer { Reliable, Unreliable };
struct RpcSpec {
  RpcMode mode = RpcMode::AnyPeer;
  bool call_local = false;
  Transfer transfer = Transfer::Reliable;
  // Host: calls of this operation one peer may make per second, saved up to one second's worth; 0 for no
  // limit of its own. For requests whose answer costs the host or every peer more than the request.
  double max_per_sec = 0;
  // Host: a call over its rate still runs, with `Net::over_rate()` true, so that a request that moved the
  // asker's items can be answered as refused; unset, it is dropped unheard.
  bool answer_over_rate = false;
};

struct RpcEntry {
  std::string name;
  RpcSpec spec;
  size_t arity = 0;
  size_t required = 0;
  std::vector<Record> defaults;  // encoded, for the parameters after the required ones
  // Decodes `args` into the parameter types and, when `run`, calls the handler. False: the shape is wrong.
  std::function<bool(Node&, const Record& args, bool run)> call;
};

// The direction rule by name: `cli_`/`rpc_` only from the host, `srv_` only on the host, nothing else remote.
bool rpc_accepted_from_network(std::string_view op, PeerId sender, bool receiver_is_server);

class RpcTableBase {
 public:
  virtual ~RpcTableBase() = default;
  const RpcEntry* find(std::string_view op) const {
    auto it = entries_.find(op);
    return it == entries_.end() ? nullptr : &it->second;
  }
  size_t size() const { return entries_.size(); }
  std::vector<const RpcEntry*> entries() const {
    std::vector<const RpcEntry*> out;
    for (const auto& [name, e] : entries_) out.push_back(&e);
    return out;
  }

  // Any callable taking (Node&, P...): the node is the one the call arrived at, always of the table's class,
  // so parts of a class (see RpcPart) can register their operations without knowing it.
  template <class... P, class F, class... D>
  RpcTableBase& bind_node(std::string name, RpcSpec spec, F fn, D&&... trailing_defaults);

 protected:
  // A name already in the table throws std::logic_error: two facets claiming one operation is a wiring fault,
  // and replacing the first handler would silently cut it off.
  void put(RpcEntry e) {
    std::string name = e.name;
    if (entries_.count(name)) throw std::logic_error("the remote operation " + name + " is registered twice");
    entries_[std::move(name)] = std::move(e);
  }
  template <class Tuple, size_t... K, class... D>
  static void encode_defaults(RpcEntry& e, std::index_sequence<K...>, D&&... defs) {
    constexpr size_t first = std::tuple_size_v<Tuple> - sizeof...(D);
    (e.defaults.push_back(encode_arg(std::tuple_element_t<first + K, Tuple>(std::forward<D>(defs)))), ...);
  }

  std::map<std::string, RpcEntry, std::less<>> entries_;
};

namespace rpc_detail {
template <class... T, size_t... I>
std::optional<std::tuple<T...>> decode_args(const Record& args, const std::vector<Record>& defaults, size_t required,
                                            std::index_sequence<I...>) {
  std::tuple<std::optional<T>...> slots{
      ArgCodec<T>::decode(I < args.size() ? args[I] : defaults[I - required])...};
  if (!(std::get<I>(slots).has_value() && ...)) return std::nullopt;
  return std::tuple<T...>{std::move(*std::get<I>(slots))...};
}
}  // namespace rpc_detail

template <class... T, class F, class... D>
RpcTableBase& RpcTableBase::bind_node(std::string name, RpcSpec spec, F fn, D&&... defs) {
  static_assert(sizeof...(D) <= sizeof...(T), "more defaults than parameters");
  RpcEntry e;
  e.name = name;
  e.spec = spec;
  e.arity = sizeof...(T);
  e.required = sizeof...(T) - sizeof...(D);
  encode_defaults<std::tuple<T...>>(e, std::make_index_sequence<sizeof...(D)>{}, std::forward<D>(defs)...);
  const size_t arity = e.arity, required = e.required;
  std::vector<Record> defaults = e.defaults;
  e.call = [fn, arity, required, defaults](Node& n, const Record& args, bool run) {
    if (!args.is_array() || args.size() > arity || args.size() < required) return false;
    auto decoded = rpc_detail::decode_args<T...>(args, defaults, required, std::index_sequence_for<T...>{});
    if (!decoded) return false;
    if (run) std::apply([&](auto&... a) { std::invoke(fn, n, a...); }, *decoded);
    return true;
  };
  put(std::move(e));
  return *this;
}

template <class C>
class RpcTable final : public RpcTableBase {
 public:
  // A handler of C or of one of its bases; `trailing_defaults` fill the last parameters when a call leaves
  // them out.
  template <class B, class R, class... P, class... D>
  RpcTable& bind(std::string name, RpcSpec spec, R (B::*fn)(P...), D&&... trailing_defaults) {
    static_assert(std::is_base_of_v<B, C>, "the handler must belong to the class or a base");
    return bind_impl<std::decay_t<P>...>(std::move(name), spec, fn, std::forward<D>(trailing_defaults)...);
  }
  template <class B, class R, class... P, class... D>
  RpcTable& bind(std::string name, RpcSpec spec, R (B::*fn)(P...) const, D&&... trailing_defaults) {
    static_assert(std::is_base_of_v<B, C>, "the handler must belong to the class or a base");
    return bind_impl<std::decay_t<P>...>(std::move(name), spec, fn, std::forward<D>(trailing_defaults)...);
  }
  // Any callable taking (C&, P...), for operations whose work lives in a helper of the class:
  // t.bind_call<int, std::string>("cli_x", spec, [](World& w, int a, const std::string& b) { ... });
  template <class... P, class F, class... D>
  RpcTable& bind_call(std::string name, RpcSpec spec, F fn, D&&... trailing_defaults) {
    return bind_impl<P...>(std::move(name), spec, std::move(fn), std::forward<D>(trailing_defaults)...);
  }

 private:
  template <class... T, class F, class... D>
  RpcTable& bind_impl(std::string name, RpcSpec spec, F fn, D&&... defs) {
    bind_node<T...>(
        std::move(name), spec,
        [fn](Node& n, auto&... a) {
          // The registry looks tables up by the node's own class, but a direct lookup may hand any node.
          if (auto* self = dynamic_cast<C*>(&n)) std::invoke(fn, *self, a...);
        },
        std::forward<D>(defs)...);
    return *this;
  }
};

// The operations of one part of a node class (a facet of the world object, say), bound through `find`, which
// gives the part of the node a call arrived at. The part's code needs no knowledge of the class it belongs to.
template <class Part>
class RpcPart {
 public:
  using Find = Part& (*)(Node&);
  RpcPart(RpcTableBase& table, Find find) : table_(table), find_(find) {}

  template <class... P, class F, class... D>
  RpcPart& bind_call(std::string name, RpcSpec spec, F fn, D&&... trailing_defaults) {
    Find find = find_;
    table_.bind_node<P...>(
        std::move(name), spec, [find, fn](Node& n, auto&... a) { std::invoke(fn, find(n), a...); },
        std::forward<D>(trailing_defaults)...);
    return *this;
  }
  template <class R, class... P, class... D>
  RpcPart& bind(std::string name, RpcSpec spec, R (Part::*fn)(P...), D&&... trailing_defaults) {
    return bind_call<std::decay_t<P>...>(std::move(name), spec, fn, std::forward<D>(trailing_defaults)...);
  }

 private:
  RpcTableBase& table_;
  Find find_;
};

// Every class's table, built once per context when the class is first registered.
class RpcRegistry {
 public:
  // Calls `C::bind_rpcs(RpcTable<C>&)` the first time; what that throws (an operation bound twice) leaves no
  // half-built table behind.
  template <class C>
  RpcTable<C>& table() {
    auto key = std::type_index(typeid(C));
    auto it = tables_.find(key);
    if (it != tables_.end()) return static_cast<RpcTable<C>&>(*it->second);
    auto made = std::make_unique<RpcTable<C>>();
    auto& ref = *made;
    if constexpr (requires(RpcTable<C>& t) { C::bind_rpcs(t); }) C::bind_rpcs(ref);
    tables_[key] = std::move(made);
    return ref;
  }
  // Every operation registered for the object's own class (none when its class has no table).
  std::vector<const RpcEntry*> entries_of(const Node& node) const {
    auto it = tables_.find(std::type_index(typeid(node)));
    return it == tables_.end() ? std::vector<const RpcEntry*>{} : it->second->entries();
  }
  // Looks up by the object's own class.
  const RpcEntry* find(const Node& node, std::string_view op) const {
    auto it = tables_.find(std::type_index(typeid(node)));
    return it == tables_.end() ? nullptr : it->second->find(op);
  }

 private:
  std::map<std::type_index, std::unique_ptr<RpcTableBase>> tables_;
};

}  // namespace eng
