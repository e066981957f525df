// How C++ argument types travel: encoding of any sendable value, and checked decoding into parameter types.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/types.hpp"

namespace eng {

using Record = nlohmann::ordered_json;

namespace rpc_detail {
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
inline constexpr bool dependent_false = false;

// Integers arrive as integers or, from JSON-loaded values, as reals with an integral value.
template <class I>
std::optional<I> as_integer(const Record& j) {
  if (j.is_number_unsigned()) {
    uint64_t v = j.get<uint64_t>();
    if (v > uint64_t(std::numeric_limits<I>::max())) return std::nullopt;
    return I(v);
  }
  if (j.is_number_integer()) {
    int64_t v = j.get<int64_t>();
    if (v < int64_t(std::numeric_limits<I>::min()) || v > int64_t(std::numeric_limits<I>::max())) return std::nullopt;
    return I(v);
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // The bounds are powers of two, exact in a double; the upper one is excluded.
    constexpr double lo = double(std::numeric_limits<I>::min());
    constexpr double hi = -lo;
    if (!std::isfinite(d) || std::trunc(d) != d || d < lo || d >= hi) return std::nullopt;
    return I(d);
  }
  return std::nullopt;
}
}  // namespace rpc_detail

// Encodes what a caller passes: integers as integers, reals as float64, text, vectors as [x, y], records as is.
template <class A>
Record encode_arg(const A& a) {
  if constexpr (std::is_same_v<A, bool>) {
    return a;
  } else if constexpr (std::is_integral_v<A>) {
    return static_cast<int64_t>(a);
  } else if constexpr (std::is_floating_point_v<A>) {
    return static_cast<double>(a);
  } else if constexpr (std::is_same_v<A, Record>) {
    return a;
  } else if constexpr (std::is_same_v<A, Vec2>) {
    return Record::array({a.x, a.y});
  } else if constexpr (std::is_same_v<A, Vec2i>) {
    return Record::array({a.x, a.y});
  } else if constexpr (rpc_detail::is_vector<A>::value) {
    Record out = Record::array();
    for (const auto& e : a) out.push_back(encode_arg<typename A::value_type>(e));
    return out;
  } else if constexpr (std::is_convertible_v<const A&, std::string_view>) {
    return std::string(std::string_view(a));
  } else {
    static_assert(rpc_detail::dependent_false<A>, "this type cannot travel as a remote-call argument");
  }
}

// Decodes into a handler's parameter type; nullopt when the value has the wrong shape.
template <class T>
struct ArgCodec {
  static std::optional<T> decode(const Record& j) {
    if constexpr (std::is_same_v<T, bool>) {
      if (!j.is_boolean()) return std::nullopt;
      return j.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
      static_assert(std::is_signed_v<T>, "integer parameters are signed");
      return rpc_detail::as_integer<T>(j);
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!j.is_number()) return std::nullopt;
      return static_cast<T>(j.get<double>());
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!j.is_string()) return std::nullopt;
      return j.get<std::string>();
    } else if constexpr (std::is_same_v<T, Record>) {
      if (j.is_discarded() || j.is_binary()) return std::nullopt;
      return j;
    } else if constexpr (std::is_same_v<T, Vec2>) {
      if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return std::nullopt;
      return Vec2{j[0].get<double>(), j[1].get<double>()};
    } else if constexpr (std::is_same_v<T, Vec2i>) {
      if (!j.is_array() || j.size() != 2) return std::nullopt;
      auto x = rpc_detail::as_integer<int>(j[0]);
      auto y = rpc_detail::as_integer<int>(j[1]);
      if (!x || !y) return std::nullopt;
      return Vec2i{*x, *y};
    } else if constexpr (rpc_detail::is_vector<T>::value) {
      if (!j.is_array()) return std::nullopt;
      T out;
      out.reserve(j.size());
      for (const auto& e : j) {
        auto v = ArgCodec<typename T::value_type>::decode(e);
        if (!v) return std::nullopt;
        out.push_back(std::move(*v));
      }
      return out;
    } else {
      static_assert(rpc_detail::dependent_false<T>, "this type cannot be a remote-call parameter");
    }
  }
};

}  // namespace eng
