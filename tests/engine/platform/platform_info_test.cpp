// Platform detection and its mobile override; the injectable interface list.
#include <gtest/gtest.h>

#include "engine/platform/platform_info.hpp"

// Feeds override values straight into detect_from, so no environment variable has to be set, and
// then swaps the interface list for a fake one and back. Only the exact lower-case word switches
// to the phone profile: "Mobile", an empty string and a null pointer all keep the desktop one.
TEST(PlatformInfo, MobileOverrideReportsAPhoneWithTouch) {
  struct Case {
    const char* value;
    const char* os;
    bool desktop, mobile, touch;
  };
  const Case cases[] = {
      {nullptr, "Linux", true, false, false},
      {"", "Linux", true, false, false},
      {"desktop", "Linux", true, false, false},
      {"Mobile", "Linux", true, false, false},
      {"mobile", "Android", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    auto p = eng::PlatformInfo::detect_from(c.value);
    EXPECT_EQ(p.os_name, c.os);
    EXPECT_EQ(p.tag_desktop, c.desktop);
    EXPECT_EQ(p.tag_mobile, c.mobile);
    EXPECT_EQ(p.touchscreen, c.touch);
  }
}

TEST(PlatformInfo, FakeInterfacesReplaceTheSystemList) {
  auto p = eng::PlatformInfo::detect_from(nullptr);
  // Taken before the fake is set, to compare with the list after it is cleared.
  auto real = p.list_interfaces();
  bool has_loopback = false;
  for (const auto& i : real)
    for (const auto& a : i.addresses) has_loopback |= a == "127.0.0.1";
  EXPECT_TRUE(has_loopback);

  p.set_fake_interfaces({{"wlan0", {"192.168.1.5"}}, {"eth0", {"10.0.0.2"}}});
  auto fake = p.list_interfaces();
  ASSERT_EQ(fake.size(), 2u);
  // Fake entries keep the order in which they were given.
  EXPECT_EQ(fake[0].name, "wlan0");
  EXPECT_EQ(fake[0].addresses, std::vector<std::string>{"192.168.1.5"});
  p.clear_fake_interfaces();
  EXPECT_EQ(p.list_interfaces().size(), real.size());
}
