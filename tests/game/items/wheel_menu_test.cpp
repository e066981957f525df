// The prize wheel on a phone's world screen: the slice under the ticker, the prizes over many seeded draws, the
// spin bundle, and every ad outcome.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "engine/audio/null_audio.hpp"
#include "engine/testing/fake_ads.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/items/phone_fixture.hpp"
#include "game/items/hotbar.hpp"
#include "game/items/inventory_menu.hpp"
#include "game/items/item_slot.hpp"
#include "game/items/panel_common.hpp"
#include "game/items/panel_sounds.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/render/draw_list.hpp"
#include "game/items/wheel_label.hpp"
#include "game/items/wheel_menu.hpp"
#include "game/player/player.hpp"
#include "game/world_model/items.hpp"

namespace {

using eng::testkit::FakeAds;
using game::items::WheelMenu;
constexpr double PI = 3.14159265358979323846;

// The harness base is built first, so host_world can use its h in the initializer. The four
// pointers stay null until start() has run, so each test that uses this fixture calls it before
// anything else.
struct PhoneWheel : items_test::PhoneHarness {
  hosting_test::Instance& host = hosting_test::host_world(h, "WheelWorld");
  WheelMenu* wheel = nullptr;
  game::Player* me = nullptr;
  game::items::Hotbar* hotbar = nullptr;
  game::items::InventoryMenu* inventory = nullptr;
  // Waits for the local player to exist before looking the menus up by role. The return type is
  // void because the ASSERT macros leave the function with a bare return. Finishing the fake ad
  // service's setup comes last; from then on the test decides how loads and shows end.
  void start() {
    ASSERT_TRUE(h.run_until([&] { return hosting_test::hs(host).local_player.get() != nullptr; }));
    me = dynamic_cast<game::Player*>(hosting_test::hs(host).local_player.get());
    wheel = host.tree().first_in_role_as<WheelMenu>("wheel_menu");
    hotbar = host.tree().first_in_role_as<game::items::Hotbar>("hotbar");
    inventory = host.tree().first_in_role_as<game::items::InventoryMenu>("inventory");
    ASSERT_NE(wheel, nullptr);
    fake->finish_init();
  }
  // Adds up stack counts over the hotbar and the inventory together, so it does not matter where a
  // prize landed or how it was split. An item found nowhere gives 0.
  int64_t count_of(int64_t id) {
    int64_t n = 0;
    for (auto* slots : {&hotbar->slots(), &inventory->slots()})
      for (const auto& s : *slots)
        if (game::items::slot_id(s) == id) n += game::items::slot_count(s);
    return n;
  }
  // Called before a prize is drawn, so that a later count holds that one prize and nothing left
  // from an earlier draw.
  void empty_slots() {
    hotbar->clear_all();
    inventory->clear_all();
  }
};

TEST(WheelMenu, TheSliceUnderTheTickerWins) {
  PhoneWheel s;
  s.start();
  s.wheel->entries = {"a", "b", "c", "d", "e", "f"};
  // Six slices are PI/3 wide each and the ticker sits at the top, at 3*PI/2 with y pointing down.
  // The index is that angle less the rotation, divided by the slice width and rounded down: 4.5
  // gives 4 here, and a turn of PI/4 gives 3.75, so 3. A negative turn moves the other way: 5.25,
  // so 5.
  EXPECT_EQ(s.wheel->_index_at_rotation(0), 4);
  EXPECT_EQ(s.wheel->_index_at_rotation(PI / 4), 3);
  EXPECT_EQ(s.wheel->_index_at_rotation(PI / 2 + 0.1), 2);
  EXPECT_EQ(s.wheel->_index_at_rotation(-PI / 4), 5);
}

TEST(WheelLabels, EachRunsFromNearTheRimTowardTheHubAlongItsSliceShrunkToFit) {
  const eng::Vec2 c{300, 200};
  const double R = 140, ascent = 12.8, height = 19.2;
  // The room for text runs from 0.98 R in to R * (0.1 + 0.2 * n / 36), so more slices leave less
  // of it. With R = 140 and six slices that is 137.2 - 18.67 = 118.53, and a width of 500 needs a
  // scale of about 0.237. Eighteen slices leave 109.2, or about 0.218. A width of 5000 would need
  // 0.024 and is held at 0.15.
  struct Case {
    int n, i;
    double rotation, width;
    double scale;  // expected
  } cases[] = {
      {6, 0, 0, 50, 1},                                          // short: full size
      {6, 0, 0, 500, (0.98 * R - R * (0.1 + 0.2 * 6 / 36.0)) / 500},  // shrunk to end at the hub's edge
      {18, 5, 1.0, 500, (0.98 * R - R * (0.1 + 0.2 * 18 / 36.0)) / 500},
      {6, 2, 0, 5000, 0.15},                                     // never below 0.15
      {6, 0, 0, 0, 1},                                           // no text
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.n << " slices, slice " << k.i << ", width " << k.width);
    const game::items::WheelLabel l = game::items::wheel_label(c, R, k.n, k.i, k.rotation, {k.width, height}, ascent);
    // The angle of the slice's middle: slice 0 of six at rotation 0 has it at PI/6, half a slice
    // past the start.
    const double mid = k.rotation + (k.i + 0.5) * 2 * PI / k.n;
    EXPECT_NEAR(l.angle, mid + PI, 1e-12) << "turned to read toward the centre";
    EXPECT_NEAR(l.scale, k.scale, 1e-12);
    // The text's middle line starts on the slice's middle at 0.98 of the radius, and the baseline lies below it.
    const eng::Vec2 along{std::cos(l.angle), std::sin(l.angle)}, down{-along.y, along.x};
    // Works back from the baseline to the text's middle line. With an ascent of 12.8 and a height
    // of 19.2 the baseline lies 3.2 below the middle at full size, and less as the text shrinks.
    const eng::Vec2 start = l.baseline - down * ((ascent - height / 2) * l.scale);
    EXPECT_NEAR((start - c).length(), 0.98 * R, 1e-9);
    // atan2 answers between -PI and PI while mid can lie beyond that, so whole turns are taken out
    // before comparing.
    EXPECT_NEAR(std::remainder(std::atan2(start.y - c.y, start.x - c.x) - mid, 2 * PI), 0, 1e-9);
    const eng::Vec2 end = start + along * (k.width * l.scale);
    // A text held at 0.15 is left out, because it may still be too long: 5000 * 0.15 = 750 is far
    // more than the room there is.
    if (k.scale < 1 && k.scale > 0.15) EXPECT_NEAR((end - c).length(), R * (0.1 + 0.2 * k.n / 36.0), 1e-9);
    // Unshrunk text ends its own width inward from 0.98 R: a width of 50 ends at 87.2 from the
    // centre, and empty text ends where it starts.
    if (k.scale == 1) EXPECT_NEAR((end - c).length(), 0.98 * R - k.width, 1e-9);
  }
}

TEST(WheelMenu, SliceLabelsAreDrawnTurnedAlongTheirSlicesInTheLabelFont) {
  PhoneWheel s;
  s.start();
  // Two of the names begin alike, so the loop below compares whole strings; a prefix match would
  // count one label twice.
  s.wheel->entries = {"Nothing", "Add Health", "Add Hunger", "Random Loot", "Lucky Blocks", "Lucky"};
  s.wheel->toggle_visible();
  s.h.frames(2);
  eng::DrawList d;
  s.wheel->draw(d);
  int labels = 0;
  for (const eng::DrawCommand& c : d.commands()) {
    if (c.kind != eng::DrawCommand::Kind::Text) continue;
    if (c.text == "The Prize Wheel") EXPECT_EQ(c.font, game::items::panel_font(s.wheel->ctx()));
    // A label is known by its words together with a nonzero angle, which leaves out upright text
    // that happens to use the same words. The index i then gives the slice whose middle the label
    // must follow.
    for (size_t i = 0; i < s.wheel->entries.size(); ++i)
      if (c.text == s.wheel->entries[i] && c.angle != 0) {
        ++labels;
        EXPECT_NEAR(std::remainder(c.angle - ((i + 0.5) * PI / 3 + s.wheel->rotation + PI), 2 * PI), 0, 1e-9);
        EXPECT_LE(c.text_scale, 1.0);
        EXPECT_EQ(c.font, s.wheel->label_font());
        EXPECT_EQ(c.color, (eng::Color{0, 0, 0, 1}));
      }
  }
  // One label for each of the six entries; a missing or doubled one changes the sum.
  EXPECT_EQ(labels, 6);
  EXPECT_TRUE(s.wheel->ticker->visible);
  EXPECT_EQ(s.wheel->ticker->position, (s.wheel->_center() - eng::Vec2{0, s.wheel->radius})) << "on the rim, on top";
  s.wheel->toggle_visible();
  EXPECT_FALSE(s.wheel->ticker->visible);
  EXPECT_FALSE(s.wheel->ticker->is_playing());
}

TEST(WheelMenu, PrizesFollowTheirTableOverManySeededSpins) {
  PhoneWheel s;
  s.start();
  // A fixed seed makes the draws repeat from run to run, so the exact sets and limits checked
  // after the loop do not depend on luck.
  s.wheel->rng.seed(2024);
  std::set<int> heals, meals, loot_sizes, lucky_sizes;
  for (int i = 0; i < 400; ++i) {
    // Starting at 2 leaves room below the cap of ten for the biggest heal of 4, so the difference
    // is the whole draw.
    s.me->health = 2;
    s.wheel->_apply_reward(game::items::PRIZE_HEALTH);
    heals.insert(s.me->health - 2);
    s.me->hunger = 8;
    s.me->saturation = 0;
    s.wheel->_apply_reward(game::items::PRIZE_HUNGER);
    // Hunger has room for two points here, and what does not fit shows up as saturation. Hunger at
    // 10 with saturation at 3 is a meal of 2 + 3 = 5.
    const int u = s.me->hunger - 8 + int(std::lround(s.me->saturation));
    meals.insert(u);
    EXPECT_LE(s.me->hunger, 10);
    // rfind with position 0 can match at the start alone, so this asks whether the notice begins
    // with these words.
    if (u > 2) EXPECT_EQ(s.wheel->last_notice.rfind("You ate well: +", 0), 0u) << s.wheel->last_notice;
    s.empty_slots();
    s.wheel->_apply_reward(game::items::PRIZE_LUCKY);
    lucky_sizes.insert(int(s.count_of(world_model::ITEM_LUCKY)));
    s.empty_slots();
    s.wheel->_apply_reward(game::items::PRIZE_LOOT);
    int64_t total = 0;
    for (auto* slots : {&s.hotbar->slots(), &s.inventory->slots()})
      for (const auto& slot : *slots)
        if (!game::items::slot_empty(slot)) {
          // The victory item must not come out of the random loot.
          EXPECT_NE(game::items::slot_id(slot), world_model::ITEM_VICTORY);
          total += game::items::slot_count(slot);
        }
    loot_sizes.insert(int(total));
    s.me->health = 10;
    s.wheel->_apply_reward(game::items::PRIZE_NOTHING);
    EXPECT_EQ(s.wheel->last_notice, "Nothing happens.");
  }
  // Equality with the full set checks two things: no amount outside the range was drawn, and each
  // amount in it turned up at least once.
  EXPECT_EQ(heals, (std::set<int>{1, 2, 3, 4}));
  EXPECT_EQ(meals, (std::set<int>{1, 2, 3, 4, 5}));
  // The set is ordered, so its first and last members are the smallest and largest draws. Both
  // limits must be reached, but gaps between them are allowed.
  EXPECT_EQ(*lucky_sizes.begin(), 1);
  EXPECT_EQ(*lucky_sizes.rbegin(), 20);
  EXPECT_EQ(*loot_sizes.begin(), 1);
  EXPECT_EQ(*loot_sizes.rbegin(), 20);
  // A prize with no room in the slots drops at the player through the host; the notice counts what arrived.
  s.empty_slots();
  // The swords fill both sets of slots, leaving no room for the prize. The 0 in the notice read
  // below confirms that nothing fitted.
  s.hotbar->try_add(world_model::ITEM_WOODEN_SWORD, 100);
  s.inventory->try_add(world_model::ITEM_WOODEN_SWORD, 100);
  s.wheel->_apply_reward(game::items::PRIZE_LUCKY);
  int wanted = 0;
  // sscanf returns 1 only if the text before the number matches and a number follows. That number
  // is the size of the prize and is needed for the comparison with the pickups.
  ASSERT_EQ(std::sscanf(s.wheel->last_notice.c_str(), "Inventory full! You only received 0/%d", &wanted), 1)
      << s.wheel->last_notice;
  // The drop goes through the host, so it gets a few frames to create the pickups before they are
  // counted.
  s.h.frames(10);
  int dropped = 0;
  for (const auto& [id, pk] : hosting_test::world(s.host)->pickups.server_pickups())
    if (pk.item_id == world_model::ITEM_LUCKY) ++dropped;
  EXPECT_GT(dropped, 0);
  // One pickup lies in the world for each item of the prize, so counting pickups is enough.
  EXPECT_EQ(dropped, wanted);
  // Health is capped at ten.
  s.me->health = 9;
  // From 9 a heal of 1 to 4 would reach 10 to 13, so the result is 10 whatever is drawn.
  s.wheel->_apply_reward(game::items::PRIZE_HEALTH);
  EXPECT_EQ(s.me->health, 10);
}

TEST(WheelMenu, AWatchedAdBuysFiveSpinsEachAwardingTheSliceWhereTheWheelStops) {
  PhoneWheel s;
  s.start();
  s.wheel->toggle_visible();
  ASSERT_TRUE(s.wheel->is_open());
  EXPECT_EQ(s.wheel->main_button_text(), "AD IS LOADING...");
  s.fake->load_succeeds();
  EXPECT_EQ(s.wheel->main_button_text(), "WATCH AD TO SPIN");
  // Failed or closed early: nothing unlocks.
  s.wheel->_on_watch_ad_pressed();
  s.fake->show_fails();
  EXPECT_FALSE(s.wheel->drag_unlocked);
  s.fake->load_succeeds();
  s.wheel->_on_watch_ad_pressed();
  s.fake->dismissed();
  EXPECT_FALSE(s.wheel->drag_unlocked);
  EXPECT_EQ(s.wheel->spins_left, 0);
  // Watched: five spins.
  s.fake->load_succeeds();
  s.wheel->_on_watch_ad_pressed();
  // All three presses really showed an ad. The two that unlocked nothing did so because of how the
  // ad ended, not because the press was ignored.
  EXPECT_EQ(s.fake->show_calls, 3);
  s.fake->watched();
  EXPECT_TRUE(s.wheel->drag_unlocked);
  EXPECT_EQ(s.wheel->spins_left, 5);
  EXPECT_EQ(s.wheel->main_button_text(), "DRAG TO SPIN 5 LEFT");
  for (int spin = 0; spin < 5; ++spin) {
    // Read before the spin so that the check below sees exactly one celebration per spin, a stop
    // on the empty prize included.
    const int celebrated = s.wheel->celebrations;
    s.wheel->_begin_spin();
    ASSERT_TRUE(s.h.run_until([&] { return !s.wheel->spinning; }, 600));
    EXPECT_EQ(s.wheel->celebrations, celebrated + 1);
    // The winner is worked out again from the angle where the wheel came to rest, which ties the
    // prize given to the slice the player sees under the ticker.
    EXPECT_EQ(s.wheel->last_winner, s.wheel->entries[size_t(s.wheel->_index_at_rotation(s.wheel->final_rotation))]);
    // There is nothing to repeat after the empty prize, so the button stays hidden for it.
    EXPECT_EQ(s.wheel->repeat_btn_visible, s.wheel->last_winner != game::items::PRIZE_NOTHING);
  }
  EXPECT_EQ(s.wheel->spins_left, 0);
  EXPECT_FALSE(s.wheel->drag_unlocked);
  EXPECT_EQ(s.wheel->main_button_text(), "AD IS LOADING...");  // the next ad is on its way
  s.fake->load_succeeds();
  EXPECT_EQ(s.wheel->main_button_text(), "WATCH AD TO SPIN");
}

TEST(WheelMenu, AnotherAdGivesTheLastPrizeOnceAgainAndOnlyWhenWatched) {
  PhoneWheel s;
  s.start();
  s.wheel->toggle_visible();
  s.empty_slots();
  // The winner is set by hand instead of spun for, so the test knows which item to count.
  s.wheel->last_winner = game::items::PRIZE_LUCKY;
  s.wheel->repeat_btn_visible = true;
  s.fake->load_succeeds();
  s.wheel->_on_repeat_pressed();
  s.fake->show_fails();
  EXPECT_EQ(s.count_of(world_model::ITEM_LUCKY), 0);
  s.fake->load_succeeds();
  s.wheel->_on_repeat_pressed();
  s.fake->dismissed();
  EXPECT_EQ(s.count_of(world_model::ITEM_LUCKY), 0);
  s.fake->load_succeeds();
  s.wheel->_on_repeat_pressed();
  const int celebrated = s.wheel->celebrations;
  s.fake->watched();
  const int64_t got = s.count_of(world_model::ITEM_LUCKY);
  EXPECT_GE(got, 1);
  EXPECT_LE(got, 20);
  EXPECT_EQ(s.wheel->celebrations, celebrated + 1);  // on the close that follows the reward
  // An ad watched for the repeat pays out the prize and does not also buy spins.
  EXPECT_FALSE(s.wheel->drag_unlocked);
  // Three failed loads: the repeat button loads by hand.
  s.fake->load_fails();
  s.fake->load_fails();
  s.fake->load_fails();
  EXPECT_EQ(s.wheel->ad_fail_count, 3);
  EXPECT_EQ(s.wheel->main_button_text(), "LOAD AN AD");
  // With no ad loaded, the press must ask for a load. The count is taken first because earlier
  // loads are already in it.
  const int loads = s.fake->load_calls;
  s.wheel->_on_repeat_pressed();
  EXPECT_EQ(s.fake->load_calls, loads + 1);
  // Closing forgets the prize and drops unused spins.
  s.wheel->toggle_visible();
  EXPECT_TRUE(s.wheel->last_winner.empty());
  EXPECT_EQ(s.wheel->spins_left, 0);
}

TEST(WheelMenu, ASpinRatchetsAndSlowsItsTickerAndAWinThrowsConfettiThatFallsAndFades) {
  using eng::AudioRecord;
  PhoneWheel s;
  s.start();
  auto& audio = dynamic_cast<eng::NullAudio&>(s.host.ctx->audio());
  // Returns copies of the matching records since the world started. The log is never cleared here,
  // so later counts include the earlier spin.
  auto records = [&](AudioRecord::Kind kind, const char* path) {
    std::vector<AudioRecord> out;
    for (const AudioRecord& r : audio.records_of(kind))
      if (r.stream == path) out.push_back(r);
    return out;
  };
  s.wheel->toggle_visible();
  s.fake->load_succeeds();
  s.wheel->_on_watch_ad_pressed();
  s.fake->watched();
  ASSERT_EQ(s.wheel->spins_left, 5);
  s.wheel->_begin_spin();
  const auto spinning = records(AudioRecord::Kind::Play, game::items::WHEEL_SPIN_SOUND_PATH);
  ASSERT_EQ(spinning.size(), 1u);
  EXPECT_TRUE(spinning[0].loop);
  EXPECT_EQ(spinning[0].bus, "SFX");
  EXPECT_EQ(s.wheel->ticker->animation(), "spin");
  EXPECT_TRUE(s.wheel->ticker->visible);
  // The ticker slows towards the end of the spin and stays at a fifth from 5.625 s; it flaps through its frames.
  std::set<int> frames_seen;
  for (int f = 0; f < 60; ++f) {
    s.h.frame();
    frames_seen.insert(s.wheel->ticker->frame);
  }
  EXPECT_GT(frames_seen.size(), 1u);
  // Taken after sixty frames, well before the slowdown is complete, to have a faster speed to
  // compare with.
  const double early = s.wheel->ticker->speed_scale;
  ASSERT_TRUE(s.h.run_until([&] { return s.wheel->time_elapsed > 6.0; }, 600));
  EXPECT_LT(s.wheel->ticker->speed_scale, early);
  EXPECT_DOUBLE_EQ(s.wheel->ticker->speed_scale, WheelMenu::TICKER_MIN_SPEED);
  ASSERT_TRUE(s.h.run_until([&] { return !s.wheel->spinning; }, 600));
  EXPECT_EQ(s.wheel->ticker->animation(), "default");
  EXPECT_EQ(records(AudioRecord::Kind::Stop, game::items::WHEEL_SPIN_SOUND_PATH).size(), 1u);
  // The win: the confetti sound and forty pieces from the panel's centre, which fall, turn and fade away.
  EXPECT_EQ(records(AudioRecord::Kind::Play, game::items::CONFETTI_SOUND_PATH).size(), 1u);
  // The test does not choose the winning slice, so the confetti is expected wherever the wheel
  // stops.
  ASSERT_EQ(s.wheel->confetti.size(), size_t(WheelMenu::CONFETTI_COUNT));
  std::set<int> hues;
  for (const auto& c : s.wheel->confetti) {
    const double speed = c.velocity.length();
    EXPECT_GE(speed, WheelMenu::CONFETTI_MIN_SPEED - 1e-9);
    EXPECT_LE(speed, WheelMenu::CONFETTI_MAX_SPEED + 1e-9);
    EXPECT_GE(c.size.x, 4);
    EXPECT_LE(c.size.y, 14);
    EXPECT_LE(std::abs(c.spin), 9);
    // Packs the colour into one number with each channel cut to eighths, so nearly equal colours
    // count once. Red 1, green 0.5 and blue 0 give 512 + 32 + 0 = 544.
    hues.insert(int(c.color.r * 8) * 64 + int(c.color.g * 8) * 8 + int(c.color.b * 8));
  }
  EXPECT_GT(hues.size(), 10u) << "the pieces run through the hues";
  // A copy, not a reference: the piece in the vector changes as the frames run.
  const auto first = s.wheel->confetti[0];
  s.h.frames(30);
  ASSERT_FALSE(s.wheel->confetti.empty());
  const auto later = s.wheel->confetti[0];
  EXPECT_GT(later.velocity.y, first.velocity.y) << "gravity pulls the pieces down";
  EXPECT_LT(later.life, first.life);
  EXPECT_NE(later.angle, first.angle);
  s.h.frames(50);
  EXPECT_TRUE(s.wheel->confetti.empty()) << "gone after 1.25 s";
  // Closing during the next spin stops its sound and gives nothing.
  s.wheel->_begin_spin();
  s.h.frames(10);
  const int celebrated = s.wheel->celebrations;
  s.wheel->toggle_visible();
  // Two in all: one from the spin that ran to its end and one from closing the menu.
  EXPECT_EQ(records(AudioRecord::Kind::Stop, game::items::WHEEL_SPIN_SOUND_PATH).size(), 2u);
  EXPECT_FALSE(s.wheel->spinning);
  EXPECT_EQ(s.wheel->celebrations, celebrated);
}

TEST(WheelMenu, OnADesktopTheWheelNeverOpensAndThePrizeButtonIsHidden) {
  // Uses the plain harness, since PhoneWheel would set up a phone.
  eng::testkit::Harness h(hosting_test::opts());
  auto& host = hosting_test::host_world(h, "DeskWheel");
  h.frames(2);
  auto* wheel = host.tree().first_in_role_as<WheelMenu>("wheel_menu");
  ASSERT_NE(wheel, nullptr);
  wheel->toggle_visible();
  EXPECT_FALSE(wheel->is_open());
  eng::Node* prize = host.screen()->find("HUD/PrizeButton");
  // The button is still in the tree on a desktop; it is hidden, not left out.
  ASSERT_NE(prize, nullptr);
  EXPECT_FALSE(static_cast<eng::Widget*>(prize)->visible);
}

}  // namespace
