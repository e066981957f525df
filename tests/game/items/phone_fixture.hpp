// A phone's harness: VORBLE_PLATFORM=mobile while it lives, and the scripted ads in the platform's place.
#pragma once
#include <cstdlib>
#include <memory>

#include "engine/testing/fake_ads.hpp"
#include "game/hosting/world_fixture.hpp"
#include "support/test_support.hpp"

namespace items_test {

// Set before the host's context reads the platform.
struct MobilePlatform {
  testsupport::ScopedEnv phone{{{"VORBLE_PLATFORM", "mobile"}}};
};

struct PhoneHarness : MobilePlatform {
  eng::testkit::FakeAds* fake = nullptr;
  eng::testkit::Harness h{[this] {
    auto o = hosting_test::opts();
    o.boot = [this](eng::Context& c) {
      auto ads = std::make_unique<eng::testkit::FakeAds>();
      fake = ads.get();
      c.set_ads(std::move(ads));
    };
    return o;
  }()};
};

}  // namespace items_test
