// Actions and their press stamps across fixed steps, bindings, echoes and the per-event dispatch order.
#include <gtest/gtest.h>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"
#include "support/test_support.hpp"

namespace {

using eng::InputBinding;
using eng::InputEvent;
using eng::MouseButton;

// The scancode keeps its default here. Tests that care about a key's place on the keyboard set it
// afterwards.
InputEvent key(int32_t code, bool pressed, bool echo = false) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.keycode = code;
  e.pressed = pressed;
  e.echo = echo;
  return e;
}

InputEvent mouse(MouseButton b, bool pressed) {
  InputEvent e;
  e.kind = InputEvent::Kind::MouseButton;
  e.button = b;
  e.pressed = pressed;
  return e;
}

// Counts how often the fixed step and the per-frame step see "jump" as just pressed and just released.
struct JumpWatcher : eng::Node {
  JumpWatcher() : Node("Watcher") {}
  void fixed_update(double) override {
    // The query gives a bool, so each step adds 0 or 1 and the totals count the steps that saw the
    // edge.
    fixed_presses += ctx().input().is_action_just_pressed("jump");
    fixed_releases += ctx().input().is_action_just_released("jump");
  }
  void update(double) override {
    frame_presses += ctx().input().is_action_just_pressed("jump");
    frame_releases += ctx().input().is_action_just_released("jump");
  }
  int fixed_presses = 0, frame_presses = 0, fixed_releases = 0, frame_releases = 0;
};

// The members depend on their order: the context takes the clock, and the input, the watcher and
// the step length all come from the context. The watcher is owned by the tree, so the pointer
// holds good only while the screen "S" is in place.
struct InputTest : ::testing::Test {
  std::shared_ptr<eng::FakeClock> clock = std::make_shared<eng::FakeClock>();
  eng::Context ctx{testsupport::headless_options(clock)};
  eng::Input& in = ctx.input();
  JumpWatcher* w = ctx.tree().change_screen_now(std::make_unique<eng::Node>("S"))->make_child<JumpWatcher>();
  double step = ctx.fixed_step();
  InputTest() {
    in.bind("jump", InputBinding::key(eng::keys::SPACE));
    in.bind("jump", InputBinding::key(eng::keys::W));
  }
};

TEST_F(InputTest, APressIsSeenOnceByTheFixedStepAtAnyStepCount) {
  // With 0 steps the press arrives in a frame that runs no fixed step and must be kept for the
  // next one. With 3 steps only the first may see it, or one key press would jump three times.
  for (int steps : {0, 1, 3}) {
    SCOPED_TRACE(steps);
    w->fixed_presses = w->frame_presses = 0;
    in.inject(key(eng::keys::SPACE, true));
    ctx.frame(steps * step);
    EXPECT_EQ(ctx.fixed_steps_last_frame(), steps);
    // These frames give the 0-step case the fixed step it still lacks, and show in the other cases
    // that the press does not come back.
    for (int i = 0; i < 3; ++i) ctx.frame(step);
    EXPECT_EQ(w->fixed_presses, 1);
    EXPECT_EQ(w->frame_presses, 1);
    EXPECT_TRUE(in.is_action_pressed("jump"));
    in.inject(key(eng::keys::SPACE, false));
    ctx.frame(step);
    EXPECT_FALSE(in.is_action_pressed("jump"));
  }
}

TEST_F(InputTest, PressingByCodeIsStampedLikeAKey) {
  for (int steps : {0, 1, 3}) {
    SCOPED_TRACE(steps);
    w->fixed_presses = w->frame_presses = w->fixed_releases = w->frame_releases = 0;
    // Half strength at first. The second press below uses the default strength and raises it to 1
    // without counting as a new press.
    in.action_press("jump", 0.5f);
    ctx.frame(steps * step);
    in.action_press("jump");  // still held: not a new press
    for (int i = 0; i < 3; ++i) ctx.frame(step);
    EXPECT_EQ(w->fixed_presses, 1);
    EXPECT_EQ(w->frame_presses, 1);
    EXPECT_FLOAT_EQ(in.action_strength("jump"), 1.f);
    in.action_release("jump");
    // The release is stamped like the press, so the fixed step and the per-frame step must see it
    // once each over several frames.
    for (int i = 0; i < 3; ++i) ctx.frame(step);
    EXPECT_EQ(w->fixed_releases, 1);
    EXPECT_EQ(w->frame_releases, 1);
    EXPECT_FLOAT_EQ(in.action_strength("jump"), 0.f);
  }
}

TEST_F(InputTest, KeyRepeatsArriveAsEchoAndPressNothingAgain) {
  std::vector<bool> echoes;
  struct Listener : eng::Node {
    std::vector<bool>* out;
    void on_input(InputEvent& e) override { out->push_back(e.echo); }
  };
  // A child of the watcher receives the raw events, so the test can tell delivery from action
  // state: repeats still reach nodes, but the action is pressed only once.
  auto* l = w->make_child<Listener>();
  l->out = &echoes;
  in.inject(key(eng::keys::SPACE, true));
  ctx.frame(step);
  for (int i = 0; i < 3; ++i) {
    in.inject(key(eng::keys::SPACE, true, true));
    ctx.frame(step);
  }
  EXPECT_EQ(echoes, (std::vector<bool>{false, true, true, true}));
  EXPECT_EQ(w->fixed_presses, 1);
  EXPECT_EQ(w->frame_presses, 1);
}

TEST_F(InputTest, AnActionStaysHeldWhileAnyBindingIsHeld) {
  in.inject(key(eng::keys::SPACE, true));
  in.inject(key(eng::keys::W, true));
  // Space comes up while W is still down, all within one frame. The action must follow both
  // bindings, not just the last event.
  in.inject(key(eng::keys::SPACE, false));
  ctx.frame(step);
  EXPECT_TRUE(in.is_action_pressed("jump"));
  EXPECT_TRUE(in.is_key_pressed(eng::keys::W));
  EXPECT_FALSE(in.is_key_pressed(eng::keys::SPACE));
  in.inject(key(eng::keys::W, false));
  ctx.frame(step);
  EXPECT_FALSE(in.is_action_pressed("jump"));
}

TEST_F(InputTest, AKeyBindsByItsMeaningOrByItsPlaceOnTheKeyboard) {
  // Two bindings on one action: one compares the sign the key types, the other its position.
  // Either match is enough.
  in.bind("slot", InputBinding::key('1'));
  in.bind("slot", InputBinding::physical_key(eng::keys::SCAN_1));
  auto typed = [](int32_t keycode, int32_t scancode, bool pressed) {
    InputEvent e = key(keycode, pressed);
    e.scancode = scancode;
    return e;
  };
  struct Case {
    const char* what;
    int32_t keycode, scancode;
    bool matches;
  } cases[] = {
      {"the digit key of a plain layout", '1', eng::keys::SCAN_1, true},
      {"the same place typing another sign", '&', eng::keys::SCAN_1, true},
      {"another place typing the digit", '1', eng::keys::SCAN_1 + 4, true},
      {"neither", '2', eng::keys::SCAN_1 + 1, false},
      {"a key with no place", '2', 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This judges the event alone, before it is injected, and must agree with the held state that
    // the injected event leads to.
    EXPECT_EQ(in.event_is_action(typed(c.keycode, c.scancode, true), "slot"), c.matches);
    in.inject(typed(c.keycode, c.scancode, true));
    ctx.frame(step);
    EXPECT_EQ(in.is_action_pressed("slot"), c.matches);
    in.inject(typed(c.keycode, c.scancode, false));
    ctx.frame(step);
    EXPECT_FALSE(in.is_action_pressed("slot"));
  }
  // Held by its place alone, the action stays down until that key comes up.
  in.inject(typed('&', eng::keys::SCAN_1, true));
  // A second key holds the action through its sign while the first holds it through its place.
  // Letting go of the second must leave the action down, since the place binding is still held.
  in.inject(typed('1', eng::keys::SCAN_1 + 4, true));
  in.inject(typed('1', eng::keys::SCAN_1 + 4, false));
  ctx.frame(step);
  EXPECT_TRUE(in.is_physical_key_pressed(eng::keys::SCAN_1));
  EXPECT_TRUE(in.is_action_pressed("slot"));
  in.inject(typed('&', eng::keys::SCAN_1, false));
  ctx.frame(step);
  EXPECT_FALSE(in.is_action_pressed("slot"));
}

TEST_F(InputTest, MouseButtonsAndTheWheelDriveBoundActions) {
  in.bind("mine", InputBinding::mouse(MouseButton::Left));
  in.bind("next_slot", InputBinding::mouse(MouseButton::WheelDown));
  in.inject(mouse(MouseButton::Left, true));
  in.inject(mouse(MouseButton::WheelDown, true));
  in.inject(mouse(MouseButton::WheelDown, false));
  bool notch_seen = false;
  // The notch is pressed and released before the frame ends, so its held state is already false
  // after the frame. The hook looks during the frame, where the press can still be seen.
  ctx.add_frame_hook(eng::FramePhase::AfterUpdate, [&](double) { notch_seen = in.is_action_just_pressed("next_slot"); });
  ctx.frame(step);
  EXPECT_TRUE(in.is_mouse_button_pressed(MouseButton::Left));
  EXPECT_TRUE(in.is_action_pressed("mine"));
  EXPECT_FALSE(in.is_action_pressed("next_slot"));
  EXPECT_TRUE(notch_seen);  // a wheel notch is a press and a release in one frame
  EXPECT_TRUE(in.event_is_action(mouse(MouseButton::WheelDown, true), "next_slot"));
  EXPECT_FALSE(in.event_is_action(key(eng::keys::SPACE, true), "next_slot"));
}

TEST_F(InputTest, EventsGoToOnInputInReverseTreeOrderThenTheGuiThenUnhandled) {
  std::vector<std::string> log;
  struct Stage : eng::Node {
    // The log is held by reference and must outlive the nodes' last event. Only a stage built with
    // the flag set accepts unhandled events.
    Stage(std::string n, std::vector<std::string>& l, bool eat_unhandled) : Node(std::move(n)), log(l), eat(eat_unhandled) {}
    void on_input(InputEvent&) override { log.push_back("input " + name()); }
    void on_unhandled_input(InputEvent& e) override {
      log.push_back("unhandled " + name());
      if (eat) e.accept();
    }
    std::vector<std::string>& log;
    bool eat;
  };
  // The tree is A with child A1, then B. Walked backwards that gives B, A1, A: later siblings come
  // first and children come before their parent.
  auto* a = w->make_child<Stage>("A", log, false);
  a->make_child<Stage>("A1", log, true);
  w->make_child<Stage>("B", log, false);
  in.set_gui_dispatch([&](InputEvent&) { log.push_back("gui"); });
  in.inject(key(eng::keys::E, true));
  ctx.frame(step);
  // A is missing from the unhandled pass because A1 accepted the event just before its turn.
  EXPECT_EQ(log, (std::vector<std::string>{"input B", "input A1", "input A", "gui", "unhandled B", "unhandled A1"}));

  log.clear();
  // The new handler replaces the old one. As it accepts the event, no node gets the unhandled
  // call, while the input pass has already run in full.
  in.set_gui_dispatch([&](InputEvent& e) {
    log.push_back("gui");
    e.accept();
  });
  in.inject(key(eng::keys::E, false));
  ctx.frame(step);
  EXPECT_EQ(log, (std::vector<std::string>{"input B", "input A1", "input A", "gui"}));
}

TEST_F(InputTest, WindowCloseNotifiesEveryNodeThenQuits) {
  int notified = 0;
  struct Saver : eng::Node {
    int* n;
    void on_notification(eng::Notification what) override {
      if (what == eng::Notification::WindowCloseRequest) ++*n;
    }
  };
  w->make_child<Saver>()->n = &notified;
  // Injecting only queues the request. The quit flag must stay down until a frame has delivered
  // the notification, so that nodes get their chance to save first.
  in.inject_close_request();
  EXPECT_FALSE(ctx.quit_requested());
  ctx.frame(step);
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(ctx.quit_requested());
}

TEST_F(InputTest, ActionsAreCreatedByNameAndUnknownOnesReadAsReleased) {
  EXPECT_FALSE(in.has_action("eat"));
  // Asking about an unknown action must not create it or fail; it just reads as released.
  EXPECT_FALSE(in.is_action_pressed("eat"));
  EXPECT_FALSE(in.is_action_just_pressed("eat"));
  in.add_action("eat");
  EXPECT_TRUE(in.has_action("eat"));
  // Neither name was added or bound, yet pressing by code works. The axis is the second strength
  // minus the first: 1 - 1 = 0, then 1 - 0 = 1 once "left" is released.
  in.action_press("left");
  in.action_press("right");
  EXPECT_FLOAT_EQ(in.axis("left", "right"), 0.f);
  in.action_release("left");
  EXPECT_FLOAT_EQ(in.axis("left", "right"), 1.f);
}

}  // namespace
