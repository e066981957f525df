// Small types shared by the network layer: results, connection states, channels and size caps.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/scene/node.hpp"

namespace eng {

enum class ConnStatus { Disconnected = 0, Connecting = 1, Connected = 2 };

// Printed as numbers in the lobby's "err=%s".
enum class Err { Ok = 0, Failed = 1, CantCreate = 2, AlreadyInUse = 3, InvalidParameter = 4, CantResolve = 5 };

// Every reliable message shares channel 0 so that all of them arrive in the order sent, whatever they target.
enum class Channel : uint8_t { Reliable = 0, Unreliable = 1, Replication = 2 };
inline constexpr int CHANNEL_COUNT = 3;

inline constexpr uint16_t DEFAULT_PORT = 24565;
inline constexpr int DEFAULT_MAX_CLIENTS = 16;
// Transport slots beyond the welcomed peers' for links still in the handshake; silent ones time out.
inline constexpr int PENDING_LINK_SLOTS = 32;
// Of those, what one address may hold: links that never say hello, opened again as soon as they are closed,
// would otherwise keep every pending slot full. Enough for a household (or a test) joining from one address.
inline constexpr int PENDING_LINKS_PER_ADDRESS = 16;
// Boxes can nest boxes, so requests may be large; chunk diffs from the host larger still.
inline constexpr size_t MAX_FROM_CLIENT_BYTES = size_t(1) << 20;
inline constexpr size_t MAX_FROM_HOST_BYTES = size_t(8) << 20;

}  // namespace eng
