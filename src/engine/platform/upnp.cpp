// The table from UPnP error numbers to results.
#include "engine/platform/upnp.hpp"

#include <array>
#include <utility>

namespace eng {

namespace {
// Negative numbers are the library's own; the others come from the gateway's SOAP faults.
constexpr std::array<std::pair<int, UpnpResult>, 7> CODE_TABLE{{
    {0, UpnpResult::Success},
    {-2, UpnpResult::InvalidArgs},
    {402, UpnpResult::InvalidArgs},
    {501, UpnpResult::ActionFailed},
    {606, UpnpResult::NotAuthorized},
    {706, UpnpResult::InconsistentParameters},
    {714, UpnpResult::NoSuchEntryInArray},
}};
}  // namespace

UpnpReply upnp_reply_from_code(int code) {
  for (const auto& [c, r] : CODE_TABLE)
    if (c == code) return {r, code};
  return {UpnpResult::Other, code};
}

}  // namespace eng
