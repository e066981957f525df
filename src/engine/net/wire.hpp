// The wire format: MessagePack bytes, the bounded pre-scan that runs before parsing, and the message envelope.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng::wire {

using Json = nlohmann::ordered_json;

inline constexpr int PROTOCOL_VERSION = 2;
// The parser recurses, so nesting is bounded before it runs.
inline constexpr int MAX_DEPTH = 32;

enum class ScanResult { Ok, Truncated, TooDeep, BadType, BadText, Trailing };

// Walks one MessagePack value without recursion: every byte accounted for, nesting at most `max_depth`,
// no element count larger than the bytes left, no binary or extension types, every string valid UTF-8
// (the parser does not check it, and writing such a string out as JSON would throw).
ScanResult prescan(const uint8_t* data, size_t size, int max_depth = MAX_DEPTH);

enum class DecodeError { None, Oversize, TooDeep, Malformed };
struct Decoded {
  std::optional<Json> value;
  DecodeError error = DecodeError::None;
};
// Size check, pre-scan, then the parser; never throws.
Decoded decode(const std::vector<uint8_t>& bytes, size_t max_bytes);
std::vector<uint8_t> encode(const Json& value);

// Kind 2, one state per message, is no longer sent: a sender's states of one tick travel together.
enum class Kind { System = 0, Rpc = 1, Replication = 3, ReplicationIds = 4 };

// One checked envelope. System: `name` is "hello", "welcome" or "bye" and `body` holds the rest of the array.
// RPC: `name` is the path, `op` the operation, `body` the argument array.
// Replication: `seq` counts the sender's packets to this receiver, `body` holds the states, each
// [key, values] where the key is the object's path or a number the host has given that path.
// ReplicationIds (host to client, reliable): `body` is [[[id, path], ...], [forgotten id, ...]].
struct Message {
  Kind kind = Kind::System;
  std::string name;
  std::string op;
  uint64_t seq = 0;
  Json body = Json::array();
};

std::optional<Message> parse_envelope(const Json& j);

Json make_hello(int version, const std::string& build_id);
Json make_welcome(int32_t your_id, int version);
Json make_bye(const std::string& reason);
Json make_rpc(const std::string& path, const std::string& op, Json args);
Json make_replication_ids(Json binds, Json forgotten);

// A replication packet assembled from states already encoded: `values` is the MessagePack of one state's values.
class ReplicationBatch {
 public:
  void add(std::string_view path, const std::vector<uint8_t>& values);
  void add(uint64_t id, const std::vector<uint8_t>& values);
  size_t count() const { return count_; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return count_ == 0; }
  std::vector<uint8_t> finish(uint64_t seq) const;
  void clear() {
    entries_.clear();
    count_ = 0;
  }

 private:
  std::vector<uint8_t> entries_;
  size_t count_ = 0;
};

// The operation name of an encoded RPC message, for transport rules in tests.
std::optional<std::string> rpc_op_of(const std::vector<uint8_t>& bytes);

}  // namespace eng::wire
