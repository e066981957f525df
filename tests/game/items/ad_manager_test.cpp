// The ad manager over a scripted ad service, and the death screen's rewarded respawn on a phone's world screen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/testing/fake_ads.hpp"
#include "engine/ui/button.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/gui_dispatch.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/items/phone_fixture.hpp"
#include "game/items/ad_manager.hpp"
#include "game/items/hotbar.hpp"
#include "game/player/death_screen.hpp"
#include "game/player/player.hpp"
#include "game/player/vitals_world.hpp"

namespace {

using eng::testkit::FakeAds;
using game::items::AdManager;

struct Counts {
  int ready = 0, failed = 0, closed = 0, granted = 0;
};

struct AdScene {
  eng::testkit::Harness h;
  eng::testkit::Instance& i = h.add_instance("phone");
  FakeAds* fake = nullptr;
  AdManager* am = nullptr;
  Counts n;
  AdScene() {
    auto ads = std::make_unique<FakeAds>();
    fake = ads.get();
    i.ctx->set_ads(std::move(ads));
    am = &game::items::ad_manager(*i.ctx);
    am->rewarded_ready.connect([this] { ++n.ready; });
    am->rewarded_failed.connect([this] { ++n.failed; });
    am->rewarded_closed.connect([this] { ++n.closed; });
    am->rewarded_granted.connect([this] { ++n.granted; });
  }
};

TEST(AdManager, StartsTheServiceAndLoadsOneRewardedAdAndOneBannerOnceItIsReady) {
  AdScene s;
  EXPECT_EQ(s.fake->init_calls, 1);
  EXPECT_EQ(s.fake->load_calls, 0);  // nothing before the service says it is ready
  s.am->_ensure_reward_loaded();
  EXPECT_EQ(s.fake->load_calls, 0);
  s.fake->finish_init();
  EXPECT_TRUE(s.am->is_initialized);
  EXPECT_EQ(s.fake->load_calls, 1);
  EXPECT_EQ(s.fake->banner_loads, 1);
  // Loading already: asking again starts nothing.
  s.am->_ensure_reward_loaded();
  EXPECT_EQ(s.fake->load_calls, 1);
  s.fake->load_succeeds();
  EXPECT_TRUE(s.am->is_reward_ready());
  EXPECT_EQ(s.n.ready, 1);
  s.am->_ensure_reward_loaded();
  EXPECT_EQ(s.fake->load_calls, 1);
  // The banner loads and is never shown.
  s.fake->banner_succeeds();
  EXPECT_TRUE(s.am->banner_loaded);
  EXPECT_EQ(s.fake->banner_shows, 0);
}

TEST(AdManager, EveryOutcomeOfAnAdLeadsToItsStateAndTheRewardComesOnlyFromAWatchedAd) {
  AdScene s;
  s.fake->finish_init();
  // Two failed loads retry by themselves; a successful load does not lower the count; a failed showing then
  // makes the third failure, and no load starts by itself.
  s.fake->load_fails();
  s.fake->load_fails();
  EXPECT_EQ(s.fake->load_calls, 3);
  EXPECT_EQ(s.n.failed, 2);
  EXPECT_FALSE(s.am->is_reward_ready());
  s.fake->load_succeeds();
  s.am->show_reward_ad();
  EXPECT_EQ(s.fake->show_calls, 1);
  s.fake->show_fails();
  EXPECT_EQ(s.am->fail_count, 3);
  EXPECT_EQ(s.n.closed, 1);
  EXPECT_EQ(s.n.granted, 0);
  EXPECT_EQ(s.fake->load_calls, 3);
  EXPECT_FALSE(s.am->loading);
  // Showing without a loaded ad does nothing and says nothing.
  s.am->show_reward_ad();
  EXPECT_EQ(s.fake->show_calls, 1);
  // A manual load resets the count and loads again; a second one while loading starts no second load.
  s.am->manual_load();
  s.am->manual_load();
  EXPECT_EQ(s.am->fail_count, 0);
  EXPECT_EQ(s.fake->load_calls, 4);
  s.fake->load_succeeds();
  // Closed early: closed, no reward, the next load starts at once.
  s.am->show_reward_ad();
  s.fake->dismissed();
  EXPECT_EQ(s.n.granted, 0);
  EXPECT_EQ(s.n.closed, 2);
  EXPECT_EQ(s.fake->load_calls, 5);
  // Watched: one reward before the close.
  s.fake->load_succeeds();
  s.am->show_reward_ad();
  std::vector<std::string> order;
  s.am->rewarded_granted.connect([&] { order.push_back("granted"); });
  s.am->rewarded_closed.connect([&] { order.push_back("closed"); });
  s.fake->watched();
  EXPECT_EQ(s.n.granted, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"granted", "closed"}));
  EXPECT_EQ(s.fake->load_calls, 6);
}

TEST(AdManager, AShownBannerIsTriedThreeTimesThenTheRequestLapses) {
  AdScene s;
  s.fake->finish_init();
  s.fake->banner_fails();  // the load at start-up, with no request: nothing more
  EXPECT_EQ(s.fake->banner_loads, 1);
  s.am->show_banner_ad();
  EXPECT_EQ(s.fake->banner_loads, 2);
  s.fake->banner_fails();
  s.fake->banner_fails();
  EXPECT_EQ(s.fake->banner_loads, 4);
  s.fake->banner_fails();
  EXPECT_FALSE(s.am->banner_show_requested);
  EXPECT_EQ(s.fake->banner_loads, 4);
  s.am->show_banner_ad();
  s.fake->banner_succeeds();
  EXPECT_EQ(s.fake->banner_shows, 1);
}

TEST(AdManager, TheStandInLoadsShowsAPlaceholderAndThenRewardsAndCloses) {
  eng::testkit::Harness h;
  auto& i = h.add_instance("phone");
  AdManager& am = game::items::ad_manager(*i.ctx);
  int granted = 0, closed = 0;
  am.rewarded_granted.connect([&] { ++granted; });
  am.rewarded_closed.connect([&] { ++closed; });
  ASSERT_TRUE(h.run_until([&] { return am.is_reward_ready(); }, 120));
  am.show_reward_ad();
  h.frame();
  EXPECT_TRUE(i.ctx->ads().showing());
  EXPECT_EQ(granted, 0);
  ASSERT_TRUE(h.run_until([&] { return closed == 1; }, 400));
  EXPECT_EQ(granted, 1);
  EXPECT_FALSE(i.ctx->ads().showing());
}

TEST(AdManager, TheStandInsPlaceholderCoversTheWorldScreenAndTakesItsPressesWhileTheAdPlays) {
  eng::testkit::Harness h(hosting_test::opts());
  auto& host = hosting_test::host_world(h, "CoverWorld");
  AdManager& am = game::items::ad_manager(*host.ctx);
  ASSERT_TRUE(h.run_until([&] { return am.is_reward_ready(); }, 120));
  auto* cover = dynamic_cast<eng::Widget*>(host.screen()->find("HUD/AdCover"));
  ASSERT_NE(cover, nullptr);
  EXPECT_FALSE(cover->visible);
  am.show_reward_ad();
  h.frames(2);
  EXPECT_TRUE(cover->visible);
  const eng::Vec2 view = host.ctx->viewport().size().to_vec2();
  for (eng::Vec2 at : {view * 0.5, eng::Vec2{view.x - 30, 30}, eng::Vec2{view.x * 0.5, view.y - 20}})
    EXPECT_EQ(eng::gui_widget_at(host.tree(), at), cover) << at.x << "," << at.y;
  ASSERT_TRUE(h.run_until([&] { return !host.ctx->ads().showing(); }, 400));
  h.frames(1);
  EXPECT_FALSE(cover->visible);
}

// A phone's world screen, with the scripted ads.
using PhoneWorld = items_test::PhoneHarness;

TEST(DeathScreenAds, OnAPhoneAWatchedAdRespawnsTheDeadPlayerKeepingTheInventory) {
  PhoneWorld pw;
  auto& host = hosting_test::host_world(pw.h, "AdWorld");
  ASSERT_TRUE(pw.h.run_until([&] { return hosting_test::hs(host).local_player.get() != nullptr; }));
  auto* p = dynamic_cast<game::Player*>(hosting_test::hs(host).local_player.get());
  ASSERT_NE(p, nullptr);
  auto* hotbar = host.tree().first_in_role_as<game::items::Hotbar>("hotbar");
  ASSERT_NE(hotbar, nullptr);
  hotbar->try_add(2, 5);  // something to keep
  game::DeathScreen* d = game::death_screen_of(*hosting_test::world(host));
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->watch_ad_btn, nullptr);
  ASSERT_NE(pw.fake, nullptr);
  EXPECT_EQ(pw.fake->init_calls, 1);
  pw.fake->finish_init();
  EXPECT_EQ(pw.fake->load_calls, 1);

  p->_apply_damage(100);
  pw.h.frames(3);
  ASSERT_TRUE(p->is_dead());
  ASSERT_TRUE(d->shown());
  EXPECT_EQ(d->watch_ad_btn->text, "LOADING AD...");
  EXPECT_TRUE(d->watch_ad_btn->disabled);

  pw.fake->load_succeeds();
  EXPECT_EQ(d->watch_ad_btn->text, "RESPAWN WITH INVENTORY");
  EXPECT_FALSE(d->watch_ad_btn->disabled);
  // A showing that fails gives nothing: still dead, still on the death screen.
  d->watch_ad_btn->pressed.emit();
  EXPECT_EQ(pw.fake->show_calls, 1);
  EXPECT_EQ(d->watch_ad_btn->text, "LOADING AD...");
  pw.fake->show_fails();
  pw.h.frames(3);
  EXPECT_TRUE(p->is_dead());
  EXPECT_TRUE(d->shown());
  // An ad closed early gives nothing either.
  pw.fake->load_succeeds();
  d->watch_ad_btn->pressed.emit();
  pw.fake->dismissed();
  pw.h.frames(3);
  EXPECT_TRUE(p->is_dead());
  EXPECT_TRUE(d->shown());
  // Watched to its end: the respawn keeps the hotbar.
  pw.fake->load_succeeds();
  d->watch_ad_btn->pressed.emit();
  EXPECT_EQ(pw.fake->show_calls, 3);
  pw.fake->watched();
  pw.h.frames(5);
  EXPECT_FALSE(d->shown());
  EXPECT_FALSE(p->is_dead());
  int kept = 0;
  for (const auto& s : hotbar->slots())
    if (eng::rec::get_int(s, "id", 0) == 2) kept += int(eng::rec::get_int(s, "count", 0));
  EXPECT_EQ(kept, 5);
  // A second reward (from another screen's ad) while alive changes nothing.
  pw.fake->watched();
  pw.h.frames(2);
  EXPECT_FALSE(p->is_dead());
}

}  // namespace
