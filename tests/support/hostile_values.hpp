// Hostile values for calls of a joiner gone bad: values of any type biased towards the ends of every range
// and the shapes handlers take, argument lists of the wrong length now and then, mutated bytes, and every
// operation the host's objects take, by path.
#pragma once
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/record.hpp"
#include "engine/net/net.hpp"
#include "engine/scene/node.hpp"

namespace testsupport {

// A value of any type, biased towards the ends of every range and the shapes handlers take.
class Hostile {
 public:
  using Record = eng::Record;
  explicit Hostile(uint32_t seed) : rng_(seed) {}
  Record value(int depth = 0) {
    switch (pick(12)) {
      case 0: return pick_of<int64_t>({std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                                       std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                       int64_t(1) << 31, -1, 0, 1, 64, 4096, int64_t(1) << 53});
      case 1: return pick_of<double>({1e308, -1e308, std::numeric_limits<double>::max(), -0.0, 1e-308,
                                      std::nan(""), std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(), 0.5, 2147483648.0});
      case 2: return pick(2) == 0;
      case 3: return pick_of<std::string>({"", std::string(20000, 'x'), "../../../etc/passwd", "sounds/../../x",
                                           std::string("a\0b", 3), "\xff\xfe\xc3", "me", "#1", "1", "all",
                                           "/tmp/x", "World/../World"});
      case 4:
      case 5: return Record::array({value(depth + 1), value(depth + 1)});  // a vector's shape
      case 6: return Record::array({pick_of<int64_t>({std::numeric_limits<int32_t>::max(),
                                                      std::numeric_limits<int32_t>::min(), 0, -8388608}),
                                    pick_of<int64_t>({std::numeric_limits<int32_t>::max(),
                                                      std::numeric_limits<int32_t>::min(), 40})});
      case 7: {
        Record a = Record::array();
        // Long lists of cells at the top, short ones below, so a message stays within the size cap.
        const int n = depth == 0 ? pick(300) : pick(4);
        for (int i = 0; i < n; ++i)
          a.push_back(depth == 0 ? Record::array({int64_t(rng_()) - int64_t(1u << 31), pick(200)})
                                 : depth > 2 ? Record(i) : value(depth + 1));
        return a;
      }
      case 8: {
        Record o = Record::object();
        o[pick_of<std::string>({"id", "count", "meta", "box", "", "health"})] = depth > 3 ? Record(1) : value(depth + 1);
        return o;
      }
      case 9: return nullptr;
      default: return int64_t(rng_()) - int64_t(1u << 31);
    }
  }
  Record args(size_t arity) {
    Record a = Record::array();
    const size_t n = pick(4) == 0 ? size_t(pick(8)) : arity;  // now and then the wrong count
    for (size_t i = 0; i < n; ++i) a.push_back(value());
    return a;
  }
  std::vector<uint8_t> mutate(std::vector<uint8_t> bytes) {
    const int edits = 1 + pick(4);
    for (int i = 0; i < edits && !bytes.empty(); ++i) {
      switch (pick(3)) {
        case 0: bytes[size_t(pick(int(bytes.size())))] ^= uint8_t(1 + pick(255)); break;
        case 1: bytes.resize(size_t(pick(int(bytes.size())))); break;
        default: bytes.insert(bytes.begin() + pick(int(bytes.size())), uint8_t(pick(256))); break;
      }
    }
    return bytes;
  }
  int pick(int n) { return n <= 0 ? 0 : int(rng_() % uint32_t(n)); }
  template <class T>
  T pick_of(std::initializer_list<T> list) {
    return *(list.begin() + pick(int(list.size())));
  }

 private:
  std::mt19937 rng_;
};

struct Target {
  std::string path;
  const eng::RpcEntry* entry;
};

// Every operation registered for every object on the host's screen, by that object's path.
inline std::vector<Target> every_operation(eng::Net& net, eng::Node* screen) {
  std::vector<Target> out;
  std::vector<eng::Node*> todo{screen};
  while (!todo.empty()) {
    eng::Node* n = todo.back();
    todo.pop_back();
    for (const eng::RpcEntry* e : net.registry().entries_of(*n)) out.push_back({n->path_from(screen), e});
    for (eng::Node* c : n->children()) todo.push_back(c);
  }
  return out;
}

}  // namespace testsupport
