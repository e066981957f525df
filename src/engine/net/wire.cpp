// MessagePack pre-scan, decoding with drops instead of exceptions, and the envelope's shapes.
#include "engine/net/wire.hpp"

namespace eng::wire {

namespace {

// Most significant byte first, as MessagePack stores its length fields: the bytes 0x01 0x2c give 1
// * 256 + 44 = 300. The caller must already know that n bytes are there.
uint64_t read_be(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// What one type byte announces: payload bytes to skip (or a length field to read), and children.
struct Head {
  int length_bytes = 0;  // a length field of this many bytes follows
  uint64_t skip = 0;     // fixed payload
  bool container = false;
  uint64_t per_length = 1;  // children per counted entry: maps hold key and value
  // Direct children only; a nested container counts as one here and brings its own count when it
  // is reached.
  uint64_t children = 0;
  bool bad = false;
  bool text = false;
};

// Small values carry their count in the low bits of the type byte: 0x93 is an array with 3
// children, 0x82 a map of two pairs and so 4 children, 0xa5 a text of 5 bytes. For the larger
// forms only the width of the length field is known here, and prescan fills in skip or children
// once it has read it.
Head head_of(uint8_t t) {
  Head h;
  // Small positive and negative integers sit in the type byte itself, so nothing follows them.
  if (t <= 0x7f || t >= 0xe0) return h;
  if (t <= 0x8f) { h.container = true; h.children = 2 * uint64_t(t & 0x0f); return h; }
  if (t <= 0x9f) { h.container = true; h.children = t & 0x0f; return h; }
  if (t <= 0xbf) { h.skip = t & 0x1f; h.text = true; return h; }
  switch (t) {
    case 0xc0: case 0xc2: case 0xc3: return h;
    case 0xca: h.skip = 4; return h;
    case 0xcb: h.skip = 8; return h;
    case 0xcc: case 0xd0: h.skip = 1; return h;
    case 0xcd: case 0xd1: h.skip = 2; return h;
    case 0xce: case 0xd2: h.skip = 4; return h;
    case 0xcf: case 0xd3: h.skip = 8; return h;
    case 0xd9: h.length_bytes = 1; h.text = true; return h;
    case 0xda: h.length_bytes = 2; h.text = true; return h;
    case 0xdb: h.length_bytes = 4; h.text = true; return h;
    case 0xdc: h.container = true; h.length_bytes = 2; return h;
    case 0xdd: h.container = true; h.length_bytes = 4; return h;
    case 0xde: h.container = true; h.length_bytes = 2; h.per_length = 2; return h;
    case 0xdf: h.container = true; h.length_bytes = 4; h.per_length = 2; return h;
    default: h.bad = true; return h;  // 0xc1, binary and extension types
  }
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(const uint8_t* p, size_t n) {
  size_t i = 0;
  while (i < n) {
    uint8_t c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len = 0;
    uint32_t cp = 0, min = 0;
    if ((c & 0xe0) == 0xc0) { len = 2; cp = c & 0x1f; min = 0x80; }
    else if ((c & 0xf0) == 0xe0) { len = 3; cp = c & 0x0f; min = 0x800; }
    else if ((c & 0xf8) == 0xf0) { len = 4; cp = c & 0x07; min = 0x10000; }
    else return false;
    // Tested before the continuation bytes are read, so a sequence cut off by the end of the text
    // never reaches into the next value.
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3f);
    }
    // Comparing with the smallest code point that needs this length catches overlong forms: 0xc0
    // 0x80 decodes to 0, below the 0x80 a two-byte sequence starts at.
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    i += len;
  }
  return true;
}

}  // namespace

// Walks the bytes once with an explicit stack instead of recursion and builds no values. For 0x92
// 0x01 0x02 the array pushes 2, the first integer lowers it to 1, the second to 0; the array is
// popped, the stack is empty and all three bytes are used, which gives Ok. Empty input is
// Truncated.
ScanResult prescan(const uint8_t* data, size_t size, int max_depth) {
  size_t i = 0;
  std::vector<uint64_t> open;  // elements still due in each open container
  for (;;) {
    if (i >= size) return ScanResult::Truncated;
    Head h = head_of(data[i++]);
    if (h.bad) return ScanResult::BadType;
    if (h.length_bytes) {
      // i never passes size, so the subtraction cannot wrap, whereas adding a hostile length to i
      // could.
      if (size - i < size_t(h.length_bytes)) return ScanResult::Truncated;
      uint64_t n = read_be(data + i, h.length_bytes);
      i += size_t(h.length_bytes);
      // A length field has at most four bytes, so doubling it for a map still fits in 64 bits.
      if (h.container) h.children = n * h.per_length;
      else h.skip = n;
    }
    if (h.skip > size - i) return ScanResult::Truncated;
    if (h.text && !valid_utf8(data + i, size_t(h.skip))) return ScanResult::BadText;
    i += size_t(h.skip);
    if (h.container) {
      // Empty containers count towards the depth too: with max_depth 1, [] passes and [[]] is
      // TooDeep.
      if (open.size() + 1 > size_t(max_depth)) return ScanResult::TooDeep;
      // Every element takes at least one byte, so a count above what is left is a lie.
      if (h.children > size - i) return ScanResult::Truncated;
      // An empty container is already complete and falls through to be counted like a scalar.
      if (h.children > 0) {
        open.push_back(h.children);
        continue;
      }
    }
    // One value complete: count it against its container, closing containers that are full.
    while (!open.empty()) {
      // Finishing one value may finish several containers: in [[1], 2] the 1 closes the inner
      // array, which in turn lowers the outer count from 2 to 1.
      if (--open.back() > 0) break;
      open.pop_back();
    }
    if (open.empty()) return i == size ? ScanResult::Ok : ScanResult::Trailing;
  }
}

// The checks run from cheapest to dearest, so the parser only gets input within the size cap whose
// structure, depth and text have passed the scan. On failure value stays empty and error tells
// why.
Decoded decode(const std::vector<uint8_t>& bytes, size_t max_bytes) {
  Decoded out;
  if (bytes.size() > max_bytes) {
    out.error = DecodeError::Oversize;
    return out;
  }
  ScanResult scan = prescan(bytes.data(), bytes.size());
  if (scan == ScanResult::TooDeep) {
    out.error = DecodeError::TooDeep;
    return out;
  }
  if (scan != ScanResult::Ok) {
    out.error = DecodeError::Malformed;
    return out;
  }
  // The last two arguments demand that all input is consumed and turn a parse error into a
  // discarded value instead of an exception.
  Json j = Json::from_msgpack(bytes, true, false);
  if (j.is_discarded()) {
    out.error = DecodeError::Malformed;
    return out;
  }
  out.value = std::move(j);
  return out;
}

std::vector<uint8_t> encode(const Json& value) { return Json::to_msgpack(value); }

namespace {

bool is_int(const Json& j) { return j.is_number_integer(); }

// Unsigned is asked first because is_number_integer is true for unsigned values as well, and one
// above the int64 range would turn negative in the second test.
std::optional<uint64_t> as_u64(const Json& j) {
  if (j.is_number_unsigned()) return j.get<uint64_t>();
  if (j.is_number_integer() && j.get<int64_t>() >= 0) return uint64_t(j.get<int64_t>());
  return std::nullopt;
}

std::optional<Message> parse_system(const Json& j) {
  if (j.size() < 2 || !j[1].is_string()) return std::nullopt;
  Message m;
  m.kind = Kind::System;
  m.name = j[1].get<std::string>();
  // The body holds what follows the name: [0, "bye", "full"] leaves ["full"]. The shape test below
  // relies on these shifted positions.
  for (size_t i = 2; i < j.size(); ++i) m.body.push_back(j[i]);
  const Json& b = m.body;
  bool ok = (m.name == "hello" && b.size() == 2 && is_int(b[0]) && b[1].is_string()) ||
            (m.name == "welcome" && b.size() == 2 && is_int(b[0]) && is_int(b[1])) ||
            (m.name == "bye" && b.size() == 1 && b[0].is_string());
  if (!ok) return std::nullopt;
  return m;
}

// [3, seq, [[key, values], ...]]: every key a path or a number, every values an array.
std::optional<Message> parse_replication(const Json& j) {
  if (j.size() != 3 || !j[2].is_array()) return std::nullopt;
  auto seq = as_u64(j[1]);
  if (!seq) return std::nullopt;
  // One bad entry refuses the whole message. The contents of each values array are not looked at
  // here; Replicator::apply checks them against its fields.
  for (const Json& e : j[2])
    if (!e.is_array() || e.size() != 2 || !(e[0].is_string() || as_u64(e[0])) || !e[1].is_array()) return std::nullopt;
  Message m;
  m.kind = Kind::Replication;
  m.seq = *seq;
  m.body = j[2];
  return m;
}

// [4, [[id, path], ...], [id, ...]]
std::optional<Message> parse_replication_ids(const Json& j) {
  if (j.size() != 3 || !j[1].is_array() || !j[2].is_array()) return std::nullopt;
  for (const Json& b : j[1])
    if (!b.is_array() || b.size() != 2 || !as_u64(b[0]) || !b[1].is_string()) return std::nullopt;
  for (const Json& id : j[2])
    if (!as_u64(id)) return std::nullopt;
  Message m;
  m.kind = Kind::ReplicationIds;
  m.body = Json::array({j[1], j[2]});
  return m;
}

// MessagePack heads as the encoder writes them: the smallest form that holds the value.
void put_be(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  // Highest byte first, the reverse of read_be.
  for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

// 127 takes the single byte 0x7f, 128 becomes 0xcc 0x80, and 256 becomes 0xcd 0x01 0x00.
void put_uint(std::vector<uint8_t>& out, uint64_t v) {
  if (v < 0x80) out.push_back(uint8_t(v));
  else if (v <= 0xff) { out.push_back(0xcc); put_be(out, v, 1); }
  else if (v <= 0xffff) { out.push_back(0xcd); put_be(out, v, 2); }
  else if (v <= 0xffffffff) { out.push_back(0xce); put_be(out, v, 4); }
  else { out.push_back(0xcf); put_be(out, v, 8); }
}

void put_array_head(std::vector<uint8_t>& out, uint64_t n) {
  if (n < 16) out.push_back(uint8_t(0x90 | n));
  else if (n <= 0xffff) { out.push_back(0xdc); put_be(out, n, 2); }
  else { out.push_back(0xdd); put_be(out, n, 4); }
}

// The length counts bytes, not characters. The text must be valid UTF-8, or the receiver's prescan
// refuses the whole message it is in.
void put_str(std::vector<uint8_t>& out, std::string_view s) {
  const uint64_t n = s.size();
  if (n < 32) out.push_back(uint8_t(0xa0 | n));
  else if (n <= 0xff) { out.push_back(0xd9); put_be(out, n, 1); }
  else if (n <= 0xffff) { out.push_back(0xda); put_be(out, n, 2); }
  else { out.push_back(0xdb); put_be(out, n, 4); }
  out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

// The values are spliced in as they are, so they must be exactly one encoded MessagePack array;
// anything else makes the receiver refuse the batch.
void ReplicationBatch::add(std::string_view path, const std::vector<uint8_t>& values) {
  put_array_head(entries_, 2);
  put_str(entries_, path);
  entries_.insert(entries_.end(), values.begin(), values.end());
  ++count_;
}

void ReplicationBatch::add(uint64_t id, const std::vector<uint8_t>& values) {
  put_array_head(entries_, 2);
  put_uint(entries_, id);
  entries_.insert(entries_.end(), values.begin(), values.end());
  ++count_;
}

// The entry count is known only now, so the heads are written here, in front of the collected
// entries. The batch itself is unchanged and can be finished again with another seq.
std::vector<uint8_t> ReplicationBatch::finish(uint64_t seq) const {
  std::vector<uint8_t> out;
  // 16 covers the longest heads: 1 for the outer array, 1 for the kind, 9 for seq and 5 for the
  // entry count.
  out.reserve(entries_.size() + 16);
  put_array_head(out, 3);
  put_uint(out, uint64_t(Kind::Replication));
  put_uint(out, seq);
  put_array_head(out, count_);
  out.insert(out.end(), entries_.begin(), entries_.end());
  return out;
}

std::optional<Message> parse_envelope(const Json& j) {
  if (!j.is_array() || j.empty()) return std::nullopt;
  auto head = as_u64(j[0]);
  if (!head) return std::nullopt;
  uint64_t kind = *head;
  if (kind == uint64_t(Kind::System)) return parse_system(j);
  if (kind == uint64_t(Kind::Replication)) return parse_replication(j);
  if (kind == uint64_t(Kind::ReplicationIds)) return parse_replication_ids(j);
  // The kinds with shapes of their own have returned above; what is left must be [kind, path, op,
  // args].
  if (j.size() != 4 || !j[1].is_string() || !j[3].is_array()) return std::nullopt;
  Message m;
  m.name = j[1].get<std::string>();
  m.body = j[3];
  if (kind == uint64_t(Kind::Rpc)) {
    if (!j[2].is_string()) return std::nullopt;
    m.kind = Kind::Rpc;
    m.op = j[2].get<std::string>();
    return m;
  }
  return std::nullopt;
}

// The leading 0 has to match Kind::System, and the fields must keep the order and types that
// parse_system tests.
Json make_hello(int version, const std::string& build_id) { return Json::array({0, "hello", version, build_id}); }
Json make_welcome(int32_t your_id, int version) { return Json::array({0, "welcome", your_id, version}); }
Json make_bye(const std::string& reason) { return Json::array({0, "bye", reason}); }

Json make_rpc(const std::string& path, const std::string& op, Json args) {
  Json j = Json::array({1, path, op});
  // Pushed as one element so that the arguments stay nested, as in [1, path, op, [5, "a"]]; args
  // must be an array even when there are none.
  j.push_back(std::move(args));
  return j;
}

Json make_replication_ids(Json binds, Json forgotten) {
  Json j = Json::array({int(Kind::ReplicationIds)});
  j.push_back(std::move(binds));
  j.push_back(std::move(forgotten));
  return j;
}

// Decodes the whole packet to get at the name. Its own size serves as the cap, so Oversize cannot
// occur; malformed packets and other kinds give nullopt.
std::optional<std::string> rpc_op_of(const std::vector<uint8_t>& bytes) {
  Decoded d = decode(bytes, bytes.size());
  if (!d.value) return std::nullopt;
  auto m = parse_envelope(*d.value);
  if (!m || m->kind != Kind::Rpc) return std::nullopt;
  return m->op;
}

}  // namespace eng::wire
