// Widget dispatch: top-most hit by layer, z and tree order; Stop, Pass and Ignore; shaped hit areas;
// pointer capture; keys to the focus; untaken events left for the game; the pointing hand.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include "engine/core/context.hpp"
#include "engine/input/input.hpp"
#include "engine/render/screen_layer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_dispatch.hpp"
#include "engine/ui/label.hpp"
#include "support/test_support.hpp"

namespace {

using namespace eng;
using MF = Widget::MouseFilter;

// Notes every event it sees; takes them only when told to.
struct Probe : Widget {
  Probe(std::string n, Rect2 r, MF f, std::vector<std::string>& out, bool take = false)
      : Widget(std::move(n)), out(out), take(take) {
    set_rect(r);
    mouse_filter = f;
  }
  void gui_input(InputEvent& ev) override {
    out.push_back(name());
    last_local = ev.position;
    if (take) ev.accept();
  }
  std::vector<std::string>& out;
  bool take;
  Vec2 last_local;
};

// A round hit area: touches outside the circle fall through.
struct Disc : Probe {
  using Probe::Probe;
  bool has_point(Vec2 p) const override { return (p - size * 0.5).length() <= size.x * 0.5; }
};

InputEvent click(Vec2 p, bool pressed = true) {
  InputEvent e;
  e.kind = InputEvent::Kind::MouseButton;
  e.button = MouseButton::Left;
  e.pressed = pressed;
  e.position = p;
  return e;
}

InputEvent motion(Vec2 p) {
  InputEvent e;
  e.kind = InputEvent::Kind::MouseMotion;
  e.position = p;
  return e;
}

InputEvent touch(Vec2 p, bool pressed = true, int finger = 0) {
  InputEvent e;
  e.kind = InputEvent::Kind::Touch;
  e.pressed = pressed;
  e.position = p;
  e.index = finger;
  return e;
}

InputEvent key(int32_t code, uint32_t unicode = 0) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.keycode = code;
  e.unicode = unicode;
  e.pressed = true;
  return e;
}

struct GuiDispatchTest : ::testing::Test {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  Context ctx{testsupport::headless_options(clock)};
  Node* screen = nullptr;
  std::vector<std::string> seen;
  void SetUp() override { screen = ctx.tree().change_screen_now(std::make_unique<Node>("S")); }
  bool send(InputEvent e) {
    gui_dispatch(ctx.tree(), e);
    return e.accepted;
  }
};

TEST_F(GuiDispatchTest, TopMostByLayerThenZThenTreeOrder) {
  auto* low = screen->make_child<ScreenLayer>("Low", 0);
  auto* high = screen->make_child<ScreenLayer>("High", 10);
  // Added first but on the higher layer: it wins over everything on layer 0.
  high->make_child<Probe>("OnHigh", Rect2(0, 0, 50, 50), MF::Stop, seen);
  auto* a = low->make_child<Probe>("A", Rect2(0, 0, 100, 100), MF::Stop, seen);
  auto* b = low->make_child<Probe>("B", Rect2(0, 0, 100, 100), MF::Stop, seen);
  EXPECT_TRUE(send(click({10, 10})));
  EXPECT_TRUE(send(click({70, 70})));
  EXPECT_EQ(seen, (std::vector<std::string>{"OnHigh", "B"})) << "later in tree order is drawn on top";
  seen.clear();
  a->z_index = 1;
  send(click({70, 70}));
  b->visible = false;
  a->z_index = 0;
  send(click({70, 70}));
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "A"}));
}

TEST_F(GuiDispatchTest, StopTakesPassHandsToParentsIgnoreIsSkipped) {
  struct Case {
    MF parent, child;
    bool parent_takes;
    std::vector<std::string> seen;
    bool accepted;
  };
  const Case cases[] = {
      {MF::Stop, MF::Stop, false, {"Child"}, true},
      {MF::Stop, MF::Pass, false, {"Child", "Parent"}, true},
      {MF::Pass, MF::Pass, false, {"Child", "Parent"}, false},  // nobody took it: the game gets it
      {MF::Pass, MF::Pass, true, {"Child", "Parent"}, true},
      {MF::Stop, MF::Ignore, false, {"Parent"}, true},          // the child is invisible to the pointer
      {MF::Ignore, MF::Pass, false, {"Child"}, false},          // an ignoring parent is skipped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.parent) << "/" << int(c.child));
    seen.clear();
    auto* layer = screen->make_child<ScreenLayer>("L", 1);
    auto* parent = layer->make_child<Probe>("Parent", Rect2(0, 0, 200, 200), c.parent, seen, c.parent_takes);
    parent->make_child<Probe>("Child", Rect2(20, 20, 50, 50), c.child, seen);
    EXPECT_EQ(send(click({30, 30})), c.accepted);
    EXPECT_EQ(seen, c.seen);
    screen->remove_child(layer);
  }
}

TEST_F(GuiDispatchTest, PositionsArriveInTheWidgetsFrame) {
  auto* parent = screen->make_child<Probe>("P", Rect2(100, 50, 200, 200), MF::Pass, seen);
  parent->scale = {2, 2};
  auto* child = parent->make_child<Probe>("C", Rect2(10, 10, 20, 20), MF::Stop, seen);
  EXPECT_TRUE(send(click({100 + 2 * 15, 50 + 2 * 12})));
  EXPECT_EQ(child->last_local, Vec2(5, 2));
}

TEST_F(GuiDispatchTest, CustomHitAreaLetsTouchesThroughToTheGame) {
  auto* disc = screen->make_child<Disc>("Stick", Rect2(0, 0, 100, 100), MF::Stop, seen);
  EXPECT_TRUE(send(touch({50, 50})));
  EXPECT_FALSE(send(touch({3, 3}, true, 1))) << "the corner is outside the circle";
  EXPECT_EQ(seen, (std::vector<std::string>{"Stick"}));
  EXPECT_EQ(gui_widget_at(ctx.tree(), {50, 50}), disc);
  EXPECT_EQ(gui_widget_at(ctx.tree(), {3, 3}), nullptr);
  // And a widget below a shaped one gets what falls through.
  seen.clear();
  auto* under = screen->make_child<Probe>("Under", Rect2(0, 0, 100, 100), MF::Stop, seen);
  screen->remove_child(disc).reset();
  screen->make_child<Disc>("Stick", Rect2(0, 0, 100, 100), MF::Stop, seen);
  EXPECT_TRUE(send(touch({3, 3})));
  EXPECT_EQ(seen, (std::vector<std::string>{"Under"}));
  (void)under;
}

TEST_F(GuiDispatchTest, APressedPointerKeepsGoingToItsWidgetUntilRelease) {
  auto* a = screen->make_child<Probe>("A", Rect2(0, 0, 50, 50), MF::Stop, seen, true);
  screen->make_child<Probe>("B", Rect2(100, 0, 50, 50), MF::Stop, seen, true);
  send(touch({10, 10}, true, 3));
  InputEvent drag;
  drag.kind = InputEvent::Kind::Drag;
  drag.index = 3;
  drag.position = {120, 10};
  EXPECT_TRUE(send(drag));
  EXPECT_TRUE(send(touch({120, 10}, false, 3)));
  EXPECT_EQ(a->last_local, Vec2(120, 10));
  send(touch({120, 10}, true, 3));
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "A", "A", "B"}));
}

TEST_F(GuiDispatchTest, KeysGoToTheFocusedWidgetOnlyAndUntakenKeysStayForTheGame) {
  auto* a = screen->make_child<Probe>("A", Rect2(0, 0, 50, 50), MF::Stop, seen, true);
  auto* b = screen->make_child<Probe>("B", Rect2(100, 0, 50, 50), MF::Stop, seen, false);
  b->focusable = true;
  const size_t roots = ctx.tree().root().child_count();
  DrawList dl;
  screen->make_child<Button>("Drawn")->draw(dl);
  EXPECT_EQ(ctx.tree().root().child_count(), roots) << "asking for the focus while drawing adds nothing to the tree";
  EXPECT_FALSE(send(key(SDLK_x))) << "no focus: nothing takes keys";
  EXPECT_TRUE(seen.empty());
  send(click({110, 10}));  // a click on a focusable widget focuses it
  EXPECT_TRUE(b->has_focus());
  seen.clear();
  EXPECT_FALSE(send(key(SDLK_x))) << "B saw it but did not take it";
  EXPECT_EQ(seen, (std::vector<std::string>{"B"}));
  a->grab_focus();
  EXPECT_FALSE(b->has_focus());
  EXPECT_TRUE(send(key(SDLK_x)));
  a->visible = false;
  EXPECT_EQ(gui_focused(ctx.tree()), nullptr) << "a hidden widget loses the focus";
  EXPECT_FALSE(send(key(SDLK_x)));
}

TEST_F(GuiDispatchTest, ButtonPressesOnlyWhenReleasedOverItAndNotWhenDisabled) {
  auto* btn = screen->make_child<Button>("Ok", "OK");
  btn->set_rect({10, 10, 80, 30});
  std::vector<std::string> sig;
  btn->button_down.connect([&] { sig.push_back("down"); });
  btn->button_up.connect([&] { sig.push_back("up"); });
  btn->pressed.connect([&] { sig.push_back("pressed"); });
  send(click({20, 20}));
  send(click({25, 20}, false));
  send(touch({20, 20}));
  send(touch({300, 300}, false));  // let go elsewhere: captured, but no press
  EXPECT_EQ(sig, (std::vector<std::string>{"down", "up", "pressed", "down", "up"}));
  sig.clear();
  btn->disabled = true;
  EXPECT_TRUE(send(click({20, 20}))) << "a disabled button still blocks the pointer";
  send(click({20, 20}, false));
  EXPECT_TRUE(sig.empty());
  // Labels let the pointer through to what is below.
  btn->disabled = false;
  auto* lbl = screen->make_child<Label>("Caption", "hello");
  lbl->set_rect({0, 0, 200, 200});
  send(click({20, 20}));
  send(click({20, 20}, false));
  EXPECT_EQ(sig.back(), "pressed");
}

TEST_F(GuiDispatchTest, TheHandStaysOnlyWhileTheWidgetThatMadeItLiesUnderThePointer) {
  auto* a = screen->make_child<Probe>("A", Rect2(0, 0, 100, 100), MF::Stop, seen);
  auto* b = screen->make_child<Probe>("B", Rect2(100, 0, 100, 100), MF::Stop, seen);
  const Input& in = ctx.input();
  a->point_hand(true);
  EXPECT_EQ(in.cursor_shape(), CursorShape::PointingHand);
  b->point_hand(false);
  EXPECT_EQ(in.cursor_shape(), CursorShape::PointingHand) << "a widget that did not make the hand leaves it alone";
  send(motion({50, 50}));
  EXPECT_EQ(in.cursor_shape(), CursorShape::PointingHand) << "still over the widget that made it";
  // Straight onto a neighbour that offers nothing there: it never says so, yet the arrow is back.
  send(motion({150, 50}));
  EXPECT_EQ(in.cursor_shape(), CursorShape::Arrow);
  b->point_hand(true);
  a->point_hand(false);
  EXPECT_EQ(in.cursor_shape(), CursorShape::PointingHand) << "the hand is the neighbour's now";
  send(motion({300, 300}));
  EXPECT_EQ(in.cursor_shape(), CursorShape::Arrow) << "over no widget at all";
  // A held press keeps its motion with the widget it pressed: that widget keeps the hand it made.
  a->point_hand(true);
  send(click({10, 10}));
  send(motion({150, 50}));
  EXPECT_EQ(in.cursor_shape(), CursorShape::PointingHand);
  send(click({150, 50}, false));
  // The widget that made the hand goes away under a still pointer: the next motion brings the arrow.
  screen->remove_child(a);
  send(motion({50, 50}));
  EXPECT_EQ(in.cursor_shape(), CursorShape::Arrow);
}

}  // namespace
