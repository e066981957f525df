// The world screen's HUD over loopback: the host's and a joiner's status rows stand at the same pixels, and
// the corner controls, the rows and the hotbar follow a resize of the view.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine/render/sprite.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/button.hpp"
#include "game/assembly/boot.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/hosting/world_hud.hpp"
#include "game/items/hotbar.hpp"
#include "game/player/player.hpp"
#include "game/player/stats_hud.hpp"
#include "game/player/vitals_world.hpp"

namespace {

using namespace hosting_test;
using eng::Rect2;
using eng::Vec2;

// The screen rectangle a status row covers: the union of its shown pictures, as they are drawn.
std::optional<Rect2> drawn_rect(Instance& i, const char* row) {
  auto* g = dynamic_cast<eng::Entity2D*>(i.screen()->find_named_anywhere(row));
  if (!g) return std::nullopt;
  std::optional<Rect2> box;
  for (eng::Node* n : g->children()) {
    auto* s = dynamic_cast<eng::Sprite*>(n);
    if (!s || !s->texture || !s->is_visible_in_tree()) continue;
    const Rect2 local = s->local_rect();
    const Vec2 at = s->global_position(), k = s->global_scale();
    const Rect2 r{{at.x + local.position.x * k.x, at.y + local.position.y * k.y},
                  {local.size.x * k.x, local.size.y * k.y}};
    if (!box) {
      box = r;
      continue;
    }
    const double x0 = std::min(box->position.x, r.position.x), y0 = std::min(box->position.y, r.position.y);
    const double x1 = std::max(box->position.x + box->size.x, r.position.x + r.size.x);
    const double y1 = std::max(box->position.y + box->size.y, r.position.y + r.size.y);
    box = Rect2{{x0, y0}, {x1 - x0, y1 - y0}};
  }
  return box;
}

// Booted as the game boots, so the players carry their statistics rows and the rows their pictures.
Harness::Opts booted() {
  Harness::Opts o = opts();
  o.boot = [](eng::Context& ctx) { game::boot(ctx); };
  return o;
}

game::items::Hotbar* hotbar_of(Instance& i) {
  return dynamic_cast<game::items::Hotbar*>(i.screen()->find_named_anywhere("itembar"));
}

// Fed, so that no food icon shakes while the rows are read.
void feed(Instance& i) {
  game::Player* me = game::local_player(*i.ctx);
  ASSERT_NE(me, nullptr) << i.tag;
  me->saturation = 5;
  game::refresh_shake_flags_from_values(*me);
}

Vec2 widget_position(Instance& i, const char* name) {
  auto* e = dynamic_cast<eng::Entity2D*>(i.screen()->find_named_anywhere(name));
  return e ? e->global_position() : Vec2{-1, -1};
}

// Where a status row belongs over the hotbar: hearts from slot 0's left edge, food ending at the inventory
// button's right edge, both above the row.
void expect_rows_over_the_slots(Instance& i) {
  SCOPED_TRACE(i.tag);
  game::items::Hotbar* bar = hotbar_of(i);
  ASSERT_NE(bar, nullptr);
  const Vec2 origin = bar->global_position();
  const Rect2 s0 = bar->_slot_rect(0), inv = bar->_slot_rect(game::items::Hotbar::INV_BTN_INDEX);
  const auto hearts = drawn_rect(i, "health"), food = drawn_rect(i, "hunger");
  ASSERT_TRUE(hearts && food);
  const double k = bar->status_pc_scale;
  EXPECT_NEAR(hearts->position.x, origin.x + s0.position.x + bar->health_visual_offset.x * k, 0.5);
  EXPECT_NEAR(food->position.x + food->size.x, origin.x + inv.position.x + inv.size.x + bar->hunger_visual_offset.x * k,
              0.5);
  EXPECT_LT(hearts->position.y + hearts->size.y, origin.y + s0.position.y);
  EXPECT_LT(food->position.y + food->size.y, origin.y + inv.position.y);
}

TEST(WorldScreen, AHostAndAJoinerDrawTheirStatusRowsAtTheSamePixels) {
  Harness h(booted());
  Instance& host = host_world(h);
  Instance& c1 = join(h, "c1");
  ASSERT_TRUE(h.run_until([&] { return has_players(host, 2) && has_players(c1, 2); })) << log_of(host) << log_of(c1);
  for (Instance* i : {&host, &c1}) feed(*i);
  h.frames(10);
  ASSERT_EQ(host.ctx->viewport().size(), c1.ctx->viewport().size());

  for (const char* row : {"health", "hunger", "oxygen"}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(widget_position(host, row), widget_position(c1, row));
  }
  for (const char* row : {"health", "hunger"}) {
    SCOPED_TRACE(row);
    const auto on_host = drawn_rect(host, row), on_joiner = drawn_rect(c1, row);
    ASSERT_TRUE(on_host && on_joiner);
    EXPECT_EQ(on_host->position, on_joiner->position);
    EXPECT_EQ(on_host->size, on_joiner->size);
  }
  expect_rows_over_the_slots(host);
  expect_rows_over_the_slots(c1);
}

TEST(WorldScreen, TheCornerControlsTheRowsAndTheHotbarFollowAResize) {
  Harness h(booted());
  Instance& host = host_world(h);
  h.frames(5);
  feed(host);
  struct Size {
    int w, h;
  };
  for (Size s : {Size{900, 600}, Size{1600, 900}, Size{1280, 720}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    host.ctx->viewport().set_size({s.w, s.h});
    h.frames(3);
    const Vec2 view{double(s.w), double(s.h)};
    auto* leave = dynamic_cast<eng::Button*>(host.screen()->find_named_anywhere("LeaveButton"));
    auto* saving = dynamic_cast<eng::Entity2D*>(host.screen()->find_named_anywhere("SavingIndicator"));
    ASSERT_TRUE(leave && saving);
    EXPECT_EQ(leave->rect(), game::leave_button_rect(view));
    EXPECT_EQ(saving->global_position(), game::saving_indicator_position(view));
    const Rect2 r = leave->rect();
    EXPECT_GE(r.position.x, 0);
    EXPECT_LE(r.position.x + r.size.x, view.x);
    EXPECT_LE(saving->global_position().x + 40, view.x);
    EXPECT_LE(saving->global_position().y + 40, view.y);
    game::items::Hotbar* bar = hotbar_of(host);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->global_position().x, std::floor((view.x - bar->size.x) / 2));
    EXPECT_EQ(bar->global_position().y, std::floor(view.y - bar->size.y));
    expect_rows_over_the_slots(host);
  }
}

// A starving player's food icons shake every frame; the rows are still placed where their icons rest, so laying
// them out again and again puts them at the same place.
TEST(WorldScreen, ShakingIconsDoNotMoveTheRowsTheyStandIn) {
  Harness h(booted());
  Instance& host = host_world(h);
  h.frames(5);
  game::Player* me = game::local_player(*host.ctx);
  ASSERT_NE(me, nullptr);
  me->hunger = 0;
  game::refresh_shake_flags_from_values(*me);
  game::items::Hotbar* bar = hotbar_of(host);
  ASSERT_NE(bar, nullptr);
  h.frames(3);
  const Vec2 first = widget_position(host, "hunger");
  for (int k = 0; k < 12; ++k) {
    bar->request_status_layout();
    h.frames(3);
    EXPECT_EQ(widget_position(host, "hunger"), first) << "layout " << k;
  }
}

}  // namespace
