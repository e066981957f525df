// The scenery backdrop of a real world screen, as the recording renderer sees it: its far and near layers follow
// the camera at their own fractions, a walk into the evil forest cross-fades both layers to the redwoods in a
// third of a second, and at night the sky darkens them to the world's own grey.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"
#include "game/sky/day_cycle.hpp"
#include "game/sky/parallax_background.hpp"
#include "game/sky/sky.hpp"
#include "game/sky/world_walk.hpp"

namespace {

using namespace hosting_test;
using world_model::CHUNK_SIZE;
using world_walk::local;
using world_walk::stand_at;

constexpr double DT = 1.0 / 60;

struct Backdrop {
  Harness h{opts(DT)};
  Instance& host = host_world(h);
  game::ParallaxBackground* bg = nullptr;

  Backdrop() {
    EXPECT_TRUE(h.run_until([&] { return local(host) != nullptr; }));
    bg = host.tree().first_in_role_as<game::ParallaxBackground>("parallax_biome");
    EXPECT_TRUE(bg);
  }
  // What was drawn of one sprite of the backdrop in the last frame (each repeat is a draw of its own).
  std::vector<eng::DrawRecord> draws(const char* layer, const char* kind) {
    std::vector<eng::DrawRecord> out;
    const auto& tex = bg->sprite(layer, kind)->texture;
    for (const auto& r : dynamic_cast<eng::NullRenderer&>(host.ctx->renderer()).last_frame())
      if (r.kind == eng::DrawCommand::Kind::Texture && r.texture == tex) out.push_back(r);
    return out;
  }
  // Where a layer's repeats stand across the view: the left edge of one of them, brought into [0, width).
  double phase(const char* layer) {
    const auto d = draws(layer, "Mountain");
    EXPECT_FALSE(d.empty()) << layer;
    if (d.empty()) return 0;
    const double w = bg->layer(layer)->repeat_width;
    return std::fmod(std::fmod(d[0].rect.position.x, w) + w, w);
  }
  double alpha(const char* layer, const char* kind) {
    const auto d = draws(layer, kind);
    return d.empty() ? 0.0 : d[0].color.a;  // a sprite at alpha 0 is not drawn
  }
};

// The difference of two phases, as the shortest way round a repeat.
double wrapped(double d, double w) { return std::remainder(d, w); }

TEST(WorldBackdrop, TheFarAndNearLayersFollowTheCameraAtTheirOwnFractions) {
  Backdrop b;
  game::World& w = *world(b.host);
  stand_at(b.h, b.host, 10, w.terrain._get_surface_y_at(10));
  b.h.frames(30);
  const double c0 = b.host.ctx->viewport().view_center().x;
  const double far0 = b.phase("Far"), near0 = b.phase("Near"), y0 = b.draws("Far", "Mountain")[0].rect.position.y;
  // Every repeat of a layer lies one repeat width from the next, and together they cross the whole view.
  auto far = b.draws("Far", "Mountain");
  std::sort(far.begin(), far.end(), [](auto& l, auto& r) { return l.rect.position.x < r.rect.position.x; });
  ASSERT_GE(far.size(), 2u);
  EXPECT_NEAR(far[1].rect.position.x - far[0].rect.position.x, b.bg->layer("Far")->repeat_width, 1e-6);
  EXPECT_LE(far.front().rect.position.x, 0);
  EXPECT_GE(far.back().rect.position.x + far.back().rect.size.x, b.host.ctx->viewport().size().x);

  stand_at(b.h, b.host, 40, w.terrain._get_surface_y_at(40));
  b.h.frames(30);
  const double moved = b.host.ctx->viewport().view_center().x - c0;
  ASSERT_GT(moved, 1000);
  const std::tuple<const char*, double, double> layers[] = {{"Far", game::FAR_MOTION, far0},
                                                            {"Near", game::NEAR_MOTION, near0}};
  for (auto [layer, fraction, before] : layers) {
    SCOPED_TRACE(layer);
    const double width = b.bg->layer(layer)->repeat_width;
    EXPECT_NEAR(wrapped(b.phase(layer) - before + fraction * moved, width), 0.0, 1e-6);
  }
  EXPECT_DOUBLE_EQ(b.draws("Far", "Mountain")[0].rect.position.y, y0) << "the camera's height is not followed";
}

TEST(WorldBackdrop, AWalkIntoTheEvilForestCrossFadesBothLayersToTheRedwoods) {
  Backdrop b;
  game::World& w = *world(b.host);
  b.h.frames(5);
  for (const char* layer : {"Far", "Near"}) {
    EXPECT_DOUBLE_EQ(b.alpha(layer, "Mountain"), 1.0);
    EXPECT_DOUBLE_EQ(b.alpha(layer, "RedwoodTreeLayer"), 0.0);
    EXPECT_DOUBLE_EQ(b.alpha(layer, "Vorble"), 0.0);
  }
  int cx = 0;
  while (!w.terrain.is_evil_chunk({cx, 0}) && cx > -400) --cx;
  const int x = cx * CHUNK_SIZE + 32;
  stand_at(b.h, b.host, x, w.terrain._get_surface_y_at(x));
  ASSERT_TRUE(b.h.run_until([&] { return b.bg->redwoods_enabled(); }, 5));
  b.h.frames(10);  // about half of the fade
  for (const char* layer : {"Far", "Near"}) {
    SCOPED_TRACE(layer);
    EXPECT_GT(b.alpha(layer, "Mountain"), 0.1);
    EXPECT_LT(b.alpha(layer, "Mountain"), 0.9);
    EXPECT_GT(b.alpha(layer, "RedwoodTreeLayer"), 0.1);
    EXPECT_LT(b.alpha(layer, "RedwoodTreeLayer"), 0.9);
  }
  b.h.frames(12);  // past 0.35 s
  for (const char* layer : {"Far", "Near"}) {
    SCOPED_TRACE(layer);
    EXPECT_TRUE(b.draws(layer, "Mountain").empty());
    EXPECT_DOUBLE_EQ(b.alpha(layer, "RedwoodTreeLayer"), 1.0);
    EXPECT_TRUE(b.draws(layer, "Vorble").empty());
  }
}

TEST(WorldBackdrop, AtNightTheSkyDarkensTheBackdropToTheWorldsGrey) {
  Backdrop b;
  game::Sky& sky = *b.host.tree().first_in_role_as<game::Sky>("daynight");
  b.h.frames(2);
  EXPECT_FLOAT_EQ(b.draws("Far", "Mountain")[0].color.r, 1.0f) << "by day at full brightness";
  sky._epoch_unix_s = b.host.ctx->clock().unix_seconds() - 400;  // the middle of the night
  b.h.frames(2);
  const float night = float(game::sky::tint_value(0));
  EXPECT_NEAR(night, 148.0 / 255, 1e-6);
  for (const char* layer : {"Far", "Near"}) {
    const eng::Color c = b.draws(layer, "Mountain")[0].color;
    EXPECT_FLOAT_EQ(c.r, night) << layer;
    EXPECT_FLOAT_EQ(c.g, night) << layer;
    EXPECT_FLOAT_EQ(c.b, night) << layer;
    EXPECT_FLOAT_EQ(c.a, 1.0f) << layer;
  }
}

}  // namespace
