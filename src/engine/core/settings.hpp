// Named settings of one instance, with defaults given where they are read.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

// Stores values by name, each with the type it was set with, and converts only between integers
// and reals when reading. Every getter follows the same path: a missing key or a type it does not
// accept yields the caller's default, so a mistyped setting looks the same as an absent one.
class Settings {
 public:
  using Value = std::variant<bool, int64_t, double, std::string>;
  // Replaces the type along with the value, so a later set() can change which getters find the
  // key.
  void set(std::string key, Value v) { values_[std::move(key)] = std::move(v); }
  bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
  double get_real(std::string_view key, double def) const;
  int64_t get_int(std::string_view key, int64_t def) const;
  bool get_bool(std::string_view key, bool def) const;
  std::string get_text(std::string_view key, std::string def) const;

 private:
  // The transparent std::less<> lets find() compare a string_view with the keys without building a
  // std::string.
  std::map<std::string, Value, std::less<>> values_;
};

inline double Settings::get_real(std::string_view key, double def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* d = std::get_if<double>(&it->second)) return *d;
  if (auto* i = std::get_if<int64_t>(&it->second)) return double(*i);
  return def;
}
inline int64_t Settings::get_int(std::string_view key, int64_t def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* i = std::get_if<int64_t>(&it->second)) return *i;
  if (auto* d = std::get_if<double>(&it->second)) return int64_t(*d);
  return def;
}
inline bool Settings::get_bool(std::string_view key, bool def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  // Numbers are not converted: a stored integer 1 yields def, not true.
  if (auto* b = std::get_if<bool>(&it->second)) return *b;
  return def;
}
inline std::string Settings::get_text(std::string_view key, std::string def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return def;
}

}  // namespace eng
