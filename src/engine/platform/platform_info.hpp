// What the game may ask of the platform it runs on: its name, desktop or mobile, touch screen, network interfaces.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct NetInterface {
  std::string name;                    // "wlan0", "lo", ...
  std::vector<std::string> addresses;  // IPv4 in dotted form, in the order the system lists them
};

struct PlatformInfo {
  std::string os_name = "Linux";
  bool tag_desktop = true;
  bool tag_mobile = false;
  bool touchscreen = false;

  // The running system. VORBLE_PLATFORM=mobile makes it report a phone with a touch screen, so the phone-only
  // parts of the game can be tried on a desktop.
  static PlatformInfo detect();
  // The same rule for a given value of that variable (null: unset).
  static PlatformInfo detect_from(const char* platform_override);

  // Network interfaces with their IPv4 addresses; the fake list instead when one is set.
  std::vector<NetInterface> list_interfaces() const;
  void set_fake_interfaces(std::vector<NetInterface> list) { fake_interfaces_ = std::move(list); }
  void clear_fake_interfaces() { fake_interfaces_.reset(); }

 private:
  std::optional<std::vector<NetInterface>> fake_interfaces_;
};

}  // namespace eng
