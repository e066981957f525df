// Records: the game's string-keyed dictionaries and arrays, with never-throwing parse, dump and typed readers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

// Keys keep insertion order, so saved files are stable and keys a writer does not know stay where they were.
using Record = nlohmann::ordered_json;

class Files;
class Log;

namespace rec {

inline constexpr size_t MAX_DOC_BYTES = 16u * 1024u * 1024u;
// The parser recurses once per nesting level; deeper documents are refused before it runs.
inline constexpr int MAX_DEPTH = 64;

// Nothing for text that is not JSON, longer than max_bytes or nested deeper than max_depth.
std::optional<Record> parse(std::string_view text, size_t max_bytes = MAX_DOC_BYTES, int max_depth = MAX_DEPTH);
// True when no array or object in `text` sits deeper than max_depth (strings are skipped, escapes honoured).
bool depth_within(std::string_view text, int max_depth);

std::string dump_compact(const Record& r);
std::string dump_tabs(const Record& r);

// Readers of one member of an object; a missing key, a non-object or a value of another type gives `def`.
// Numbers are accepted as integers or reals: get_int truncates toward zero, get_real widens.
int64_t get_int(const Record& obj, std::string_view key, int64_t def);
double get_real(const Record& obj, std::string_view key, double def);
std::string get_text(const Record& obj, std::string_view key, std::string def);
bool get_bool(const Record& obj, std::string_view key, bool def);

// The same conversions for a value itself (an array element, say).
int64_t as_int(const Record& v, int64_t def);
double as_real(const Record& v, double def);

}  // namespace rec

// A JSON file under the data folder: nothing, with a warning line, when it is missing, unreadable, too large,
// too deep or not JSON.
std::optional<Record> read_json_file(const Files& files, std::string_view rel, Log& log);

}  // namespace eng
