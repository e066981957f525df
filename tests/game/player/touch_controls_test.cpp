// The touch stick and buttons: the stick's thresholds, its one tracked finger among several, the buttons
// holding their actions, a player walked and jumped by touches alone, and the world's start showing the
// controls on phones only.
#include <gtest/gtest.h>

#include "engine/render/screen_layer.hpp"
#include "engine/ui/gui_dispatch.hpp"
#include "game/hosting/world_fixture.hpp"
#include "game/player/touch_controls.hpp"
#include "game/player/virtual_stick.hpp"
#include "player_fixture.hpp"

namespace {

using eng::InputEvent;
using eng::Vec2;
using game::VirtualStick;

// A headless world whose HUD holds the touch controls, shown; fingers are injected as the window's are.
struct TouchScene : player_test::Scene {
  // A default initializer, so the layer already exists when the constructor's body builds the
  // controls in it.
  eng::ScreenLayer* hud = screen->make_child<eng::ScreenLayer>("HUD", 10, false);
  VirtualStick* stick = nullptr;
  game::TouchActionButton* jump = nullptr;
  game::TouchActionButton* place = nullptr;
  int toggle_events = 0;

  // Counts presses of toggle_build as events, which held() cannot do: it only reads the current
  // state. The count goes through a reference into the scene's own toggle_events.
  struct ActionSpy final : eng::Node {
    explicit ActionSpy(int& n) : eng::Node("ActionSpy"), count(n) {}
    void on_input(InputEvent& ev) override {
      if (ev.kind == InputEvent::Kind::Action && ev.action == "toggle_build" && ev.pressed) ++count;
    }
    int& count;
  };

  // Builds the controls and finds them by name. They are made visible by hand because this scene
  // does not go through open_world_screen. The closing frames must run before a test aims a
  // finger, since the points are worked out from the nodes' global positions.
  TouchScene() {
    game::build_touch_controls(*hud);
    stick = dynamic_cast<VirtualStick*>(hud->find(VirtualStick::NODE_NAME));
    auto* anchor = dynamic_cast<eng::Entity2D*>(hud->find(game::BUTTON_ANCHOR_NAME));
    stick->visible = anchor->visible = true;
    jump = dynamic_cast<game::TouchActionButton*>(anchor->find("JumpButton"));
    place = dynamic_cast<game::TouchActionButton*>(anchor->find("PlaceButton"));
    screen->add(std::make_unique<ActionSpy>(toggle_events));
    frames(2);  // laid out at the view's corners
  }
  // A point of the stick's frame on the screen.
  Vec2 on_stick(Vec2 local) const { return stick->global_position() + local; }
  // Offsets are pixels from the knob's rest point: bar_centre(140) is 140 px to its right and
  // bar_centre(0, -80) is 80 px above it.
  Vec2 bar_centre(double dx = 0, double dy = 0) const { return on_stick(stick->_center + Vec2{dx, dy}); }
  Vec2 centre_of(const game::TouchActionButton* b) const { return b->global_position() + b->size * 0.5; }
  // Returns only once held() reflects the touch, so a test can check actions on its next line.
  // Drags leave `pressed` at its default.
  void finger(InputEvent::Kind kind, int index, Vec2 at, bool pressed = true) {
    InputEvent ev;
    ev.kind = kind;
    ev.index = index;
    ev.position = at;
    ev.pressed = pressed;
    ctx.input().inject(ev);
    frames(2);  // the event, then the actions it injected
  }
  void down(int i, Vec2 at) { finger(InputEvent::Kind::Touch, i, at, true); }
  void move(int i, Vec2 at) { finger(InputEvent::Kind::Drag, i, at); }
  void up(int i, Vec2 at) { finger(InputEvent::Kind::Touch, i, at, false); }
  bool held(const char* action) { return ctx.input().is_action_pressed(action); }
};

// The edge of the hit area lies just beyond 53.7 px from the bar's axis, about 2 px outside the
// half height of 51.8. The same margin is checked past the axis's end, 148 px from the centre, and
// straight below its middle.
TEST(VirtualStick, ItsDefaultSizeFitsTheBarAndItsHitAreaIsTheOutlinedCapsule) {
  TouchScene s;
  EXPECT_DOUBLE_EQ(s.stick->size.x, 336.0);
  EXPECT_NEAR(s.stick->size.y, 143.6, 1e-9);
  EXPECT_NEAR(s.stick->_bar_half_height(), 51.8, 1e-9);
  const Vec2 c = s.stick->_center;
  EXPECT_TRUE(s.stick->_is_point_on_bar(c + Vec2{148 + 53.7, 0}));
  EXPECT_FALSE(s.stick->_is_point_on_bar(c + Vec2{148 + 53.9, 0}));
  EXPECT_TRUE(s.stick->_is_point_on_bar(c + Vec2{0, 53.7}));
  EXPECT_FALSE(s.stick->_is_point_on_bar(c + Vec2{0, 54}));
  // The corners of the rectangle lie outside the rounded ends.
  EXPECT_FALSE(s.stick->has_point({1, 1}));
}

TEST(VirtualStick, TheKnobPressesTheDirectionPastTheDeadZoneAndRunNearTheEnd) {
  struct Row {
    const char* what;
    double x;
    bool left, right, run;
  };
  // The rows form one gesture on one stick, so their order matters. The dead zone ends between 17
  // and 18 px. Run is on at 134 px and off again at 100. The step from 100 to -40 checks that one
  // update releases right and presses left.
  const Row rows[] = {
      {"17 px right: nothing", 17, false, false, false},
      {"18 px right: right", 18, false, true, false},
      {"134 px right: right and run", 134, false, true, true},
      {"back to 100 px: run released only", 100, false, true, false},
      {"past the dead zone on the left: right released and left pressed at once", -40, true, false, false},
      {"beyond the end: clamped, left and run", -400, true, false, true},
  };
  TouchScene s;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The point is 30 px off the axis, so a zero offset.y shows that the vertical part is dropped.
    s.stick->_update_offset_from_local(s.stick->_center + Vec2{r.x, 30});
    EXPECT_DOUBLE_EQ(s.stick->_offset.y, 0.0) << "horizontal only";
    EXPECT_LE(std::fabs(s.stick->_offset.x), s.stick->radius);
    // The frame lets the injected actions take effect before they are read.
    s.frames();
    EXPECT_EQ(s.held("left"), r.left);
    EXPECT_EQ(s.held("right"), r.right);
    EXPECT_EQ(s.held("ui_run"), r.run);
    // The axis is already full at 18 px: the stick presses actions and gives no partial strength.
    EXPECT_FLOAT_EQ(s.ctx.input().axis("left", "right"), r.left ? -1.0f : r.right ? 1.0f : 0.0f);
  }
}

// Finger 0 is tracked from its press on the bar until its own lift. Where a drag goes moves the
// knob and the highlight but does not end the tracking.
TEST(VirtualStick, FollowsOneFingerAmongSeveralAndLetsGoOnlyWhenThatOneLifts) {
  TouchScene s;
  // A touch off the bar reaches what lies beneath.
  EXPECT_EQ(eng::gui_widget_at(s.ctx.tree(), s.bar_centre(0, -80)), nullptr);
  // 80 px above the axis is outside the hit edge at about 54 px, so the stick does not take the
  // press.
  s.down(0, s.bar_centre(0, -80));
  EXPECT_FALSE(s.stick->_active);

  // 140 px is beyond the 134 px at which run is known to be on, so a single press gives both
  // actions.
  s.down(0, s.bar_centre(140));
  EXPECT_TRUE(s.stick->_active);
  EXPECT_EQ(s.stick->_pointer_id, 0);
  EXPECT_TRUE(s.held("right"));
  EXPECT_TRUE(s.held("ui_run"));
  // Dragged above and beyond the bar: still driving the knob, clamped, the highlight off.
  s.move(0, s.bar_centre(600, -200));
  EXPECT_DOUBLE_EQ(s.stick->_offset.x, s.stick->radius);
  EXPECT_FALSE(s.stick->_pressing_on_bar);
  // 60 px is past the dead zone but short of running, so run is released while right stays down.
  s.move(0, s.bar_centre(60, 10));
  EXPECT_TRUE(s.stick->_pressing_on_bar);
  EXPECT_FALSE(s.held("ui_run"));

  // A second finger holds jump; lifting it leaves the stick as it was.
  s.down(1, s.centre_of(s.jump));
  EXPECT_TRUE(s.held("jump"));
  EXPECT_TRUE(s.held("right"));
  // This lift carries index 1 while the stick tracks 0, so the stick must ignore it.
  s.up(1, s.centre_of(s.jump));
  EXPECT_FALSE(s.held("jump"));
  EXPECT_TRUE(s.held("right"));
  EXPECT_TRUE(s.stick->_active);

  s.up(0, s.bar_centre(60, 10));
  EXPECT_FALSE(s.stick->_active);
  EXPECT_EQ(s.stick->_pointer_id, VirtualStick::NO_POINTER);
  EXPECT_EQ(s.stick->_offset, Vec2{});
  EXPECT_FALSE(s.held("right"));
  EXPECT_FALSE(s.held("left"));
}

// A mouse event brings no finger index, so MOUSE_POINTER fills _pointer_id instead. The release
// reuses the same event with only `pressed` changed.
TEST(VirtualStick, TheMouseDrivesItWhereThereIsNoTouchScreen) {
  TouchScene s;
  InputEvent ev;
  ev.kind = InputEvent::Kind::MouseButton;
  ev.button = eng::MouseButton::Left;
  ev.pressed = true;
  ev.position = s.bar_centre(-50);
  s.ctx.input().inject(ev);
  s.frames(2);
  EXPECT_EQ(s.stick->_pointer_id, VirtualStick::MOUSE_POINTER);
  EXPECT_TRUE(s.held("left"));
  ev.pressed = false;
  s.ctx.input().inject(ev);
  s.frames(2);
  EXPECT_FALSE(s.held("left"));
}

TEST(TouchButtons, EachHoldsItsActionWhilePressedAndThePlaceButtonTogglesOncePerPress) {
  TouchScene s;
  for (int press = 1; press <= 2; ++press) {
    s.down(3, s.centre_of(s.place));
    EXPECT_TRUE(s.held("toggle_build"));
    // Thirty more frames of holding must keep the action down without adding an event, so the
    // spy's count stays equal to the number of presses.
    s.frames(30);
    EXPECT_TRUE(s.held("toggle_build"));
    s.up(3, s.centre_of(s.place));
    EXPECT_FALSE(s.held("toggle_build"));
    EXPECT_EQ(s.toggle_events, press) << "one action event per press, however long it is held";
  }
}

TEST(TouchControls, AFingerOnTheStickWalksThePlayerWhileAnotherJumps) {
  TouchScene s;
  s.ground(-5, 40, 10, 11);
  game::Player* p = s.spawn({0, TouchScene::standing_y(10)});
  s.frames(10);
  ASSERT_TRUE(p->is_on_floor());
  const double x0 = p->position.x;
  s.down(0, s.bar_centre(80));  // walking, not running
  s.frames(30);
  EXPECT_GT(p->position.x, x0 + 50);
  EXPECT_NEAR(p->velocity.x, game::Player::WALK_SPEED, 1);
  const double y0 = p->position.y;
  s.down(1, s.centre_of(s.jump));
  s.frames(10);
  // y grows downwards, so a jump of more than 40 px makes y smaller.
  EXPECT_LT(p->position.y, y0 - 40) << "jumped";
  EXPECT_GT(p->velocity.x, 0) << "and still walking";
  s.up(1, s.centre_of(s.jump));
  // Finger 0 slides from 80 to 147 px without lifting, which turns the walk into a run.
  s.move(0, s.bar_centre(147));
  s.frames(60);
  EXPECT_NEAR(p->velocity.x, game::Player::RUN_SPEED, 1) << "the end of the bar runs";
  s.up(0, s.bar_centre(147));
  s.frames(30);
  EXPECT_EQ(p->velocity.x, 0);
}

TEST(TouchControls, TheWorldsStartShowsThemOnAPhoneAndHidesThemOnADesktop) {
  for (const char* os : {"Linux", "Windows", "macOS", "Android", "iOS"}) {
    SCOPED_TRACE(os);
    eng::testkit::Harness h(hosting_test::opts());
    eng::testkit::Instance& host = h.add_host("host");
    // Set before the world screen opens, since the start is what settles whether the controls
    // show.
    host.ctx->platform().os_name = os;
    hosting_test::set_session(host, "Touchy", true);
    game::open_world_screen(*host.ctx);
    h.frames(2);
    const bool phone = std::string(os) == "Android" || std::string(os) == "iOS";
    eng::Node* hud = host.screen()->find("HUD");
    ASSERT_NE(hud, nullptr);
    // Both nodes must exist on desktops too, only hidden, so a missing one fails for each system.
    for (const char* name : {VirtualStick::NODE_NAME, game::BUTTON_ANCHOR_NAME}) {
      auto* n = dynamic_cast<eng::Entity2D*>(hud->find(name));
      ASSERT_NE(n, nullptr) << name;
      EXPECT_EQ(n->visible, phone) << name;
    }
  }
}

}  // namespace
