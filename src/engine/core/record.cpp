// Guarded JSON parsing and dumping, and the typed readers over records.
#include "engine/core/record.hpp"

#include <cmath>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"

namespace eng::rec {

// Turns JSON text into records and reads typed values out of them. parse() checks the size, then
// the nesting with depth_within(), and only then runs the recursive parser. The keyed readers look
// a member up through member() and fall back to the caller's default; the numeric ones share
// as_int() and as_real(). read_json_file() puts the file read in front of the same parse and logs
// why nothing came back.
bool depth_within(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      // The character after a backslash is skipped whatever it is, so an escaped quote does not
      // end the string and a bracket after it is still not counted.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    switch (c) {
      case '"': in_string = true; break;
      case '[':
      case '{':
        // With max_depth 2, [[1]] passes and [[[1]]] is refused at its third bracket.
        if (++depth > max_depth) return false;
        break;
      case ']':
      case '}':
        // Stray closers must not take the depth below zero, or later openers could nest past the
        // limit.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return true;
}

std::optional<Record> parse(std::string_view text, size_t max_bytes, int max_depth) {
  if (text.size() > max_bytes || !depth_within(text, max_depth)) return std::nullopt;
  Record r = Record::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a syntax error comes back as a discarded value.
  if (r.is_discarded()) return std::nullopt;
  return r;
}

// The replace handler substitutes invalid UTF-8; the library's default handler would throw on it.
std::string dump_compact(const Record& r) { return r.dump(-1, ' ', false, Record::error_handler_t::replace); }

std::string dump_tabs(const Record& r) { return r.dump(1, '\t', false, Record::error_handler_t::replace); }

int64_t as_int(const Record& v, int64_t def) {
  // Unsigned comes first because is_number_integer() is true for unsigned values too, and reading
  // a huge one as int64_t would make it negative.
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    return u > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max() : int64_t(u);
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // NaN compares false with both bounds below and would otherwise reach the cast, which is
    // undefined for it.
    if (std::isnan(d)) return def;
    // Past about 9.2e18 a double no longer converts to int64_t defined: clamp first.
    if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return int64_t(d);
  }
  return def;
}

double as_real(const Record& v, double def) {
  if (v.is_number_float()) return v.get<double>();
  if (v.is_number_unsigned()) return double(v.get<uint64_t>());
  if (v.is_number_integer()) return double(v.get<int64_t>());
  return def;
}

namespace {
const Record* member(const Record& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  // Points into obj, so it holds only while obj is alive and unchanged.
  return it == obj.end() ? nullptr : &*it;
}
}  // namespace

int64_t get_int(const Record& obj, std::string_view key, int64_t def) {
  const Record* v = member(obj, key);
  return v ? as_int(*v, def) : def;
}

double get_real(const Record& obj, std::string_view key, double def) {
  const Record* v = member(obj, key);
  return v ? as_real(*v, def) : def;
}

std::string get_text(const Record& obj, std::string_view key, std::string def) {
  const Record* v = member(obj, key);
  return v && v->is_string() ? v->get<std::string>() : def;
}

bool get_bool(const Record& obj, std::string_view key, bool def) {
  const Record* v = member(obj, key);
  return v && v->is_boolean() ? v->get<bool>() : def;
}

}  // namespace eng::rec

namespace eng {

std::optional<Record> read_json_file(const Files& files, std::string_view rel, Log& log) {
  auto text = files.read_text(rel, rec::MAX_DOC_BYTES);
  if (!text) {
    // A failed read does not say why, so these checks run afterwards just to choose the message.
    if (files.exists(rel)) log.warning("could not read " + std::string(rel) + " (unreadable or too large)");
    else if (!files.resolve(rel)) log.warning("refused path " + std::string(rel));
    // A missing file is the ordinary case of a new world or a first join (it reads as the defaults): a trace,
    // not a warning in the player's log.
    else log.trace("missing file " + std::string(rel));
    return std::nullopt;
  }
  auto r = rec::parse(*text);
  if (!r) log.warning("could not parse " + std::string(rel) + " (not JSON, or nested too deeply)");
  return r;
}

}  // namespace eng
