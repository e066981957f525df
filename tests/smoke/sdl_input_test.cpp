// The window's events as the game sees them: typed text paired with its key, wheel notches, fingers, close.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include <optional>

#include "engine/app/app.hpp"
#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"
#include "support/test_support.hpp"

namespace {

using eng::InputEvent;

// Keeps the events of the kinds a test pushes; the window itself may add motion or focus noise.
struct Recorder : eng::Node {
  // In order of arrival, which the tests rely on when they check events by position.
  std::vector<InputEvent> seen;
  void on_input(InputEvent& e) override {
    if (e.kind != InputEvent::Kind::MouseMotion) seen.push_back(e);
  }
};

// Each test queues SDL events, runs a single frame to deliver them and reads what the recorder
// saw. Without a display, SetUp skips the test body, and the app and recorder stay null.
struct SdlInputTest : ::testing::Test {
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    env.emplace();
    app = std::make_unique<eng::App>("input test", eng::ContextOptions{});
    ASSERT_TRUE(app->ok());
    // The tree owns the recorder, so the plain pointer is good only while this screen and the app
    // live.
    rec = app->ctx().tree().change_screen_now(std::make_unique<eng::Node>("S"))->make_child<Recorder>();
    app->ctx().frame(1.0 / 60);  // drains whatever the window posted on opening
    rec->seen.clear();
  }
  // Queues the key event and, if text is given, a text event straight after it, the order in which
  // typed text can be paired with its key. Nothing is delivered until the next frame.
  void push_key(SDL_Keycode k, bool down, const char* text = nullptr, SDL_Scancode place = SDL_SCANCODE_UNKNOWN) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.keysym.scancode = place;
    SDL_PushEvent(&e);
    if (text) {
      SDL_Event t{};
      t.type = SDL_TEXTINPUT;
      // The event starts zeroed and the last byte is left alone, so longer text is cut but still
      // ends in a null.
      std::strncpy(t.text.text, text, sizeof(t.text.text) - 1);
      SDL_PushEvent(&t);
    }
  }
  // SDL gives finger positions as fractions of the window, from 0 to 1, not as pixels.
  void push_finger(SDL_EventType type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  }
  // Members are destroyed in reverse order, so this must stay declared before the app.
  std::optional<testsupport::WindowTestEnv> env;  // outlives the window
  std::unique_ptr<eng::App> app;
  Recorder* rec = nullptr;
};

TEST_F(SdlInputTest, KeysCarryTheTextTheyTypedAndExtraTextComesAlone) {
  push_key(SDLK_a, true, "a");
  push_key(SDLK_a, false);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  // In UTF-8 the first two bytes are U+00E9 and the next three U+20AC, so one SDL event has to
  // become two input events.
  std::strcpy(t.text.text, "\xC3\xA9\xE2\x82\xAC");  // two code points from an input method
  SDL_PushEvent(&t);
  app->ctx().frame(1.0 / 60);
  ASSERT_EQ(rec->seen.size(), 4u);
  EXPECT_EQ(rec->seen[0].keycode, eng::keys::A);
  EXPECT_EQ(rec->seen[0].unicode, uint32_t('a'));
  EXPECT_TRUE(rec->seen[0].pressed);
  EXPECT_FALSE(rec->seen[1].pressed);
  EXPECT_EQ(rec->seen[1].unicode, 0u);
  // Text that no key produced carries keycode 0.
  EXPECT_EQ(rec->seen[2].keycode, 0);
  EXPECT_EQ(rec->seen[2].unicode, 0xE9u);
  EXPECT_EQ(rec->seen[3].unicode, 0x20ACu);
}

TEST_F(SdlInputTest, KeysCarryTheirPlaceOnTheKeyboardBesideWhatTheyMean) {
  // The main row's first digit key under a layout where it types an ampersand.
  push_key(SDLK_AMPERSAND, true, "&", SDL_SCANCODE_1);
  app->ctx().frame(1.0 / 60);
  ASSERT_EQ(rec->seen.size(), 1u);
  EXPECT_EQ(rec->seen[0].keycode, int32_t('&'));
  EXPECT_EQ(rec->seen[0].scancode, eng::keys::SCAN_1);
  // SDL numbers the digit row 1 to 9 and then 0, so 0 comes after 9 and cannot be reached by
  // counting down from 1.
  EXPECT_EQ(eng::keys::scan_digit(7), int32_t(SDL_SCANCODE_7));
  EXPECT_EQ(eng::keys::scan_digit(0), int32_t(SDL_SCANCODE_0));
}

TEST_F(SdlInputTest, AWheelNotchIsAPressAndARelease) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  // A negative y is a scroll towards the user. SDL sends no release for a notch, so the second
  // event comes from the engine.
  e.wheel.y = -1;
  SDL_PushEvent(&e);
  app->ctx().frame(1.0 / 60);
  ASSERT_EQ(rec->seen.size(), 2u);
  EXPECT_EQ(rec->seen[0].button, eng::MouseButton::WheelDown);
  EXPECT_TRUE(rec->seen[0].pressed);
  EXPECT_FALSE(rec->seen[1].pressed);
}

// Finger 501 takes index 0 and 777 takes 1. Lifting 501 reports index 0 and frees it, so 900 gets
// 0, while 777 still drags as 1.
TEST_F(SdlInputTest, FingersKeepTheLowestFreeIndexWhileDown) {
  push_finger(SDL_FINGERDOWN, 501, 0.5f, 0.5f);
  push_finger(SDL_FINGERDOWN, 777, 0.1f, 0.1f);
  push_finger(SDL_FINGERUP, 501, 0.5f, 0.5f);
  push_finger(SDL_FINGERDOWN, 900, 0.9f, 0.9f);
  push_finger(SDL_FINGERMOTION, 777, 0.2f, 0.1f);
  app->ctx().frame(1.0 / 60);
  std::vector<std::pair<InputEvent::Kind, int>> got;
  for (const auto& e : rec->seen)
    if (e.kind == InputEvent::Kind::Touch || e.kind == InputEvent::Kind::Drag) got.emplace_back(e.kind, e.index);
  using K = InputEvent::Kind;
  EXPECT_EQ(got, (std::vector<std::pair<K, int>>{{K::Touch, 0}, {K::Touch, 1}, {K::Touch, 0}, {K::Touch, 0},
                                                  {K::Drag, 1}}));
  ASSERT_FALSE(rec->seen.empty());
  // Half of the 1280 by 720 view in each direction.
  EXPECT_DOUBLE_EQ(rec->seen[0].position.x, 640);
  EXPECT_DOUBLE_EQ(rec->seen[0].position.y, 360);
}

TEST_F(SdlInputTest, ClosingTheWindowAsksToQuit) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  // The close event only records a request: the frame returns and the app is still there to be
  // asked.
  app->ctx().frame(1.0 / 60);
  EXPECT_TRUE(app->ctx().quit_requested());
}

}  // namespace
