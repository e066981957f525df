// The death screen: its texts and buttons on desktops and phones, the ad button's states, the modal lock and
// the respawn requests it sends.
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/gui_dispatch.hpp"
#include "engine/ui/label.hpp"
#include "game/player/death_screen.hpp"
#include "vitals_fixture.hpp"

namespace {

using game::DeathScreen;
using game::Player;
using vitals_test::HudScene;

// Toggling flips the flag instead of clearing it, so a closed panel that gets toggled ends up open
// and the test can see it. Joining the role is what lets a panel be looked up by role.
struct FakePanel final : eng::Node, game::PanelToggle {
  FakePanel(const char* role, bool open) : eng::Node(role), open(open) { join_role(role); }
  bool panel_open() const override { return open; }
  void toggle_visible() override { open = !open; }
  bool open;
};

// The callbacks hold this object's address, so it must not be moved or copied elsewhere while the
// screen may still call them. They read `ready` at call time, so a test can flip it after
// connecting.
struct FakeAds {
  bool ready = false;
  int shows = 0, loads = 0;
  void connect(DeathScreen& d) {
    d.ads.is_reward_ready = [this] { return ready; };
    d.ads.show_reward_ad = [this] { ++shows; };
    d.ads.ensure_reward_loaded = [this] { ++loads; };
  }
};

// Callers rely on the player being dead and the screen having reacted on return, hence the step
// after the hit.
void die(HudScene& s) {
  s.p->_apply_damage(100);
  s.frames();
}

TEST(DeathScreen, OnADesktopItShowsTheTitleAndRespawnOnlyAndLocksTheWorld) {
  for (const char* os : {"Linux", "Windows", "macOS"}) {
    SCOPED_TRACE(os);
    HudScene s(1, os);
    DeathScreen* d = game::death_screen_of(*s.world);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->shown());
    EXPECT_EQ(d->watch_ad_btn, nullptr);
    EXPECT_EQ(d->title_lbl->text, "YOU DIED");
    EXPECT_EQ(d->title_lbl->font_size, 48);
    EXPECT_EQ(d->respawn_btn->text, "RESPAWN");
    EXPECT_EQ(d->respawn_btn->font_size, 22);
    EXPECT_GE(d->respawn_btn->size.x, 180);
    EXPECT_GE(d->respawn_btn->size.y, 40);
    die(s);
    EXPECT_TRUE(d->shown());
    EXPECT_TRUE(d->respawn_btn->has_focus());
    // Two separate locks are checked, the world's modal flag and the player's own input lock,
    // because they are not released at the same moment on respawn.
    EXPECT_TRUE(s.world->vitals_state()._ui_modal_open);
    EXPECT_TRUE(s.p->is_input_locked());
    // The veil takes the pointer everywhere on the screen.
    eng::Widget* under = eng::gui_widget_at(s.ctx.tree(), {5, 700});
    EXPECT_EQ(under, d->death_overlay);
  }
}

TEST(DeathScreen, RespawnHidesReleasesTheLockAndRespawnsAtTheSpawnPointEmptyingTheSlots) {
  HudScene s;
  auto* hotbar = vitals_test::stocked_hotbar(*s.screen);
  die(s);
  DeathScreen* d = game::death_screen_of(*s.world);
  // Emitting the signal stands in for a click. The screen hides and the modal flag drops within
  // the emit itself, while the input lock and the respawn are checked only after a step.
  d->respawn_btn->pressed.emit();
  EXPECT_FALSE(d->shown());
  EXPECT_FALSE(s.world->vitals_state()._ui_modal_open);
  s.frames();
  EXPECT_FALSE(s.p->is_input_locked());
  EXPECT_FALSE(s.p->is_dead());
  EXPECT_NEAR(s.p->position.x, 200, 1e-9);  // player number 1: spawn point 0
  // A step has passed since the respawn request, so the height has a margin of 5 while x must
  // match.
  EXPECT_NEAR(s.p->position.y, 2800, 5);
  EXPECT_TRUE(vitals_test::all_empty(*hotbar));
}

TEST(DeathScreen, DyingClosesTheOpenPanelsButNotTheStorageBox) {
  HudScene s;
  auto* inventory = s.screen->add(std::make_unique<FakePanel>("inventory", true));
  auto* oven = s.screen->add(std::make_unique<FakePanel>("oven", false));
  auto* wheel = s.screen->add(std::make_unique<FakePanel>("wheel_menu", true));
  auto* crafting = s.screen->add(std::make_unique<FakePanel>("crafting", true));
  auto* box = s.screen->add(std::make_unique<FakePanel>("box_panel", true));
  die(s);
  EXPECT_FALSE(inventory->open);
  EXPECT_FALSE(oven->open);
  EXPECT_FALSE(wheel->open);
  EXPECT_FALSE(crafting->open);
  EXPECT_TRUE(box->open);
}

TEST(DeathScreen, OnAPhoneTheAdButtonFollowsTheAdManager) {
  HudScene s(1, "Android");
  DeathScreen* d = game::death_screen_of(*s.world);
  ASSERT_NE(d->watch_ad_btn, nullptr);
  EXPECT_EQ(d->watch_ad_btn->font_size, 26);
  EXPECT_GE(d->watch_ad_btn->size.x, 300);
  EXPECT_GE(d->watch_ad_btn->size.y, 80);
  FakeAds ads;
  ads.connect(*d);
  die(s);
  EXPECT_EQ(d->watch_ad_btn->text, "LOADING AD...");
  EXPECT_TRUE(d->watch_ad_btn->disabled);
  EXPECT_TRUE(d->respawn_btn->has_focus());
  // A press with no ad ready asks for a load and shows nothing; the show count of 1 further down
  // confirms that.
  d->_on_watch_ad_pressed();
  EXPECT_EQ(ads.loads, 1);
  ads.ready = true;
  d->_on_rewarded_ready();
  EXPECT_EQ(d->watch_ad_btn->text, "RESPAWN WITH INVENTORY");
  EXPECT_FALSE(d->watch_ad_btn->disabled);
  d->watch_ad_btn->pressed.emit();
  EXPECT_EQ(ads.shows, 1);
  EXPECT_EQ(d->watch_ad_btn->text, "LOADING AD...");
  // Closing without a grant brings the offer's text back, but the button stays disabled because no
  // further ad is ready. It neither hides the screen nor revives the player.
  ads.ready = false;
  d->_on_rewarded_closed();
  EXPECT_EQ(d->watch_ad_btn->text, "RESPAWN WITH INVENTORY");
  EXPECT_TRUE(d->watch_ad_btn->disabled);
  EXPECT_TRUE(d->shown());
  EXPECT_TRUE(s.p->is_dead());
}

TEST(DeathScreen, AGrantedRewardRespawnsKeepingTheSlotsOnlyWhileShownAndDead) {
  HudScene s(1, "Android");
  auto* hotbar = vitals_test::stocked_hotbar(*s.screen);
  DeathScreen* d = game::death_screen_of(*s.world);
  FakeAds ads;
  ads.connect(*d);
  d->_on_rewarded_granted();  // hidden: belongs to another screen
  s.frames();
  // A respawn would have moved the player to x 200, so staying at 0 proves the early grant was
  // ignored.
  EXPECT_EQ(s.p->position.x, 0);
  die(s);
  d->_on_rewarded_granted();
  EXPECT_FALSE(d->shown());
  s.frames();
  EXPECT_FALSE(s.p->is_dead());
  EXPECT_NEAR(s.p->position.x, 200, 1e-9);
  // Unlike the plain respawn button, this path must leave the stocked slots filled.
  EXPECT_FALSE(vitals_test::all_empty(*hotbar));
}

}  // namespace
