// The lobby in a real window of this process: laid out again when the window is resized, kept as captures.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app/app.hpp"
#include "engine/render/png.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sdl_renderer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/check_box.hpp"
#include "engine/ui/theme.hpp"
#include "engine/ui/text_field.hpp"
#include "game/hosting/lobby.hpp"
#include "game/hosting/lobby_look.hpp"
#include "game/hosting/lobby_transitions.hpp"
#include "support/test_support.hpp"

namespace {

// One lobby stays open while its window goes through five sizes, so each layout has to follow from
// the previous one and not from a fresh start. Width and height both grow and shrink along the
// way.
TEST(LobbyResizeSmoke, ControlsFollowTheWindowSize) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const testsupport::WindowTestEnv env;
  testsupport::TempDir data("vorble-lobby-resize");
  eng::ContextOptions opts;
  opts.user_data_root = data.path();
  eng::App app("lobby resize test", std::move(opts));
  ASSERT_TRUE(app.ok());
  eng::Context& ctx = app.ctx();
  ctx.log().set_echo(false);
  game::lobby_open(ctx);
  std::filesystem::path dir = VORBLE_ARTIFACTS;
  std::filesystem::create_directories(dir);

  // Resizing needs the SDL window itself, which only this backend offers.
  auto* sdl = dynamic_cast<eng::SdlRenderer*>(&ctx.renderer());
  ASSERT_NE(sdl, nullptr);
  struct Size {
    int w, h;
  };
  for (Size s : {Size{1024, 576}, Size{800, 600}, Size{1280, 720}, Size{1280, 400}, Size{640, 420}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    SDL_SetWindowSize(sdl->window(), s.w, s.h);
    // The resize reaches the game as a window event, so a few frames pass before the layout is
    // measured.
    for (int i = 0; i < 5; ++i) {
      ctx.frame(1.0 / 60);
      ctx.renderer().present();
    }
    // The checks below measure against the requested size, so a mismatch ends the test here.
    ASSERT_EQ(ctx.viewport().size(), (eng::Vec2i{s.w, s.h})) << "the resize did not reach the viewport";
    auto* lobby = dynamic_cast<game::Lobby*>(ctx.tree().current_screen());
    ASSERT_NE(lobby, nullptr);
    // The casts give the three controls one common type, which the list in the loop needs.
    for (eng::Widget* w : {static_cast<eng::Widget*>(lobby->create_btn), static_cast<eng::Widget*>(lobby->music_btn),
                           static_cast<eng::Widget*>(lobby->port_edit)}) {
      eng::Rect2 r = w->rect();
      EXPECT_GE(r.position.x, 0) << w->name();
      EXPECT_GE(r.position.y, 0) << w->name();
      // A right edge equal to the width still fits: a control at 540 that is 100 wide ends at 640
      // in a 640 window.
      EXPECT_LE(r.position.x + r.size.x, s.w) << w->name();
      EXPECT_LE(r.position.y + r.size.y, s.h) << w->name();
    }
    // The internet-mode label ends within its own column, short of the character column, however small the window.
    {
      const eng::Rect2 box = lobby->internet_mode->rect();
      // The check box's square is at most 20 high, less in a lower row, with padding on both
      // sides. A row 32 high gives 20 and one 16 high gives 16, before the padding.
      const double square = std::min(box.size.y, 20.0) + 2 * eng::theme::PADDING;
      const double label_w =
          ctx.assets().default_font()->string_size(lobby->internet_mode->text, lobby->internet_mode->font_size).x;
      EXPECT_LE(box.position.x + square + label_w, box.position.x + box.size.x);
      EXPECT_LT(box.position.x + box.size.x, lobby->preview->rect().position.x);
    }
    // The capture needs a newly drawn frame that has not been presented, since the contents of the
    // back buffer are not dependable after a present.
    ctx.frame(1.0 / 60);
    eng::Image shot = ctx.renderer().capture();
    EXPECT_EQ(shot.width(), s.w);
    EXPECT_TRUE(eng::save_png(shot, dir / ("lobby_" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png")));
    ctx.renderer().present();
  }
}

}  // namespace
