// The world's asset service in a running world: pictures and sounds by packaged path through its bounded cache,
// the host emptying the caches every frame, and a tile atlas packaged under assets/ being what the ground draws.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/assets.hpp"
#include "engine/render/png.hpp"
#include "engine/render/renderer.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/player/player_sounds.hpp"
#include "game/world_model/art.hpp"
#include "game/world_model/items.hpp"

namespace {

using namespace hosting_test;
namespace wm = world_model;
constexpr int ATLAS_PX = wm::ATLAS_COLUMNS * wm::TILE_SIZE_PX;

// Every tile one flat colour of its own, so a drawn region tells which tile of which picture it is.
eng::Color fixture_colour(int tx, int ty) { return eng::Color::rgb8(uint8_t(20 + tx * 29), uint8_t(20 + ty * 29), 201); }

eng::Image fixture_atlas(int size_px = ATLAS_PX) {
  eng::Image img(size_px, size_px);
  for (int ty = 0; ty < wm::ATLAS_ROWS; ++ty)
    for (int tx = 0; tx < wm::ATLAS_COLUMNS; ++tx)
      img.fill_rect(tx * wm::TILE_SIZE_PX, ty * wm::TILE_SIZE_PX, wm::TILE_SIZE_PX, wm::TILE_SIZE_PX,
                    fixture_colour(tx, ty));
  return img;
}

struct PackagedAssets {
  testsupport::TempDir dir{"vorble-assets"};
  void put_atlas(const eng::Image& img) {
    std::filesystem::create_directories(dir.path() / "tiles");
    ASSERT_TRUE(eng::save_png(img, dir.path() / std::string(wm::TILE_ATLAS_PATH)));
  }
  Harness::Opts opts() const {
    Harness::Opts o = hosting_test::opts();
    o.assets_root = dir.path();
    return o;
  }
};

// The ground layer's texture draws of the host's last frame.
std::vector<eng::DrawRecord> ground_draws(Instance& i) {
  auto& r = dynamic_cast<eng::NullRenderer&>(i.ctx->renderer());
  const eng::Texture* atlas = world(i)->ground->tile_set()->atlas(wm::SRC)->texture.get();
  std::vector<eng::DrawRecord> out;
  for (const auto& d : r.last_frame())
    if (d.kind == eng::DrawCommand::Kind::Texture && d.texture.get() == atlas && d.src) out.push_back(d);
  return out;
}

TEST(WorldAssets, AnAtlasPlacedUnderAssetsIsWhatTheGroundDraws) {
  PackagedAssets pkg;
  pkg.put_atlas(fixture_atlas());
  Harness h(pkg.opts());
  Instance& host = host_world(h, "Pictures");
  h.frames(10);
  const auto draws = ground_draws(host);
  // The ground draws the cells in view only: the lower part of the screen, under the player.
  ASSERT_GT(draws.size(), 20u) << "the ground drew no tiles";
  // Each drawn region shows exactly the packaged picture's tile for the cell's atlas coordinates.
  for (const auto& d : draws) {
    const eng::Rect2i src = *d.src;
    const eng::Image& img = d.texture->image();
    ASSERT_EQ(img.width(), ATLAS_PX);
    const int tx = src.position.x / wm::TILE_SIZE_PX, ty = src.position.y / wm::TILE_SIZE_PX;
    EXPECT_EQ(img.get(src.position.x + 5, src.position.y + 5), fixture_colour(tx, ty));
    EXPECT_EQ(img.get(src.position.x + src.size.x - 1, src.position.y + src.size.y - 1), fixture_colour(tx, ty));
  }
  // A block item's icon is cut from the same picture.
  game::World* w = world(host);
  wm::TileImage stone = w->assets._texture_from_atlas_cached(wm::SRC, wm::T_STONE, 0);
  ASSERT_TRUE(stone);
  EXPECT_EQ(stone->get(10, 10), fixture_colour(wm::T_STONE.x, wm::T_STONE.y));
  EXPECT_EQ(w->assets.icon_map_for_hotbar().at(wm::ITEM_STONE)->get(3, 3), fixture_colour(wm::T_STONE.x, wm::T_STONE.y));
}

TEST(WorldAssets, WithoutAUsablePackagedAtlasTheDrawnOneIsUsed) {
  const eng::Image drawn = wm::draw_tile_atlas();
  for (bool small_file : {false, true}) {
    SCOPED_TRACE(small_file ? "a packaged atlas too small for the grid" : "no packaged atlas");
    PackagedAssets pkg;
    if (small_file) pkg.put_atlas(fixture_atlas(ATLAS_PX - 1));
    Harness h(pkg.opts());
    Instance& host = host_world(h, "Drawn");
    h.frames(3);
    const auto draws = ground_draws(host);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.front().texture->image().pixels(), drawn.pixels());
  }
}

TEST(WorldAssets, PicturesAndSoundsComeByPathAndTheHostEmptiesTheCachesEveryFrame) {
  Harness::Opts o = opts();
  o.boot = [](eng::Context& c) { game::register_player_sound_assets(c.assets().catalog()); };
  Harness h(o);
  Instance& host = host_world(h, "Cache");
  h.frames(2);
  game::World* w = world(host);
  wm::WorldAssets& a = w->assets;
  const std::string icon(wm::item_def(wm::ITEM_STICK)->icon_path);
  ASSERT_FALSE(icon.empty());
  EXPECT_TRUE(a._get_tex_from_path(icon));
  EXPECT_TRUE(a._get_res(game::FALLING_SOUND_PATH).sound);
  EXPECT_FALSE(a._get_tex_from_path(game::FALLING_SOUND_PATH)) << "a sound is no picture";
  EXPECT_FALSE(a._get_res("sounds/none_such.ogg"));
  EXPECT_FALSE(a._get_res("../outside.png"));
  EXPECT_EQ(a._asset_cache.size(), 2u);
  const auto sounds = a._get_audio_list(std::vector<std::string>{game::EAT_SOUND_PATH, "sounds/none_such.ogg",
                                                                 game::FALLING_SOUND_PATH});
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[1], a._get_res(game::FALLING_SOUND_PATH).sound);
  ASSERT_TRUE(a._texture_from_atlas_cached(wm::SRC, wm::T_STONE, 0));
  EXPECT_EQ(a._atlas_cache.size(), 1u);
  // The host's frame ends with its vacuum, which empties both.
  h.frame();
  EXPECT_EQ(a._asset_cache.size(), 0u);
  EXPECT_EQ(a._atlas_cache.size(), 0u);
}

}  // namespace
