// Widgets' own behaviour: text field editing and the clipboard, pick list and check box selection, drawing.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include "engine/core/context.hpp"
#include "engine/ui/check_box.hpp"
#include "engine/ui/gui_dispatch.hpp"
#include "engine/ui/image_box.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/pick_list.hpp"
#include "engine/ui/text_field.hpp"
#include "support/test_support.hpp"

namespace {

using namespace eng;

// Drives text fields, pick lists and check boxes the way a player would: helpers build input
// events, the fixture sends them through gui_dispatch, and the tests read the widget's state, its
// signals and whether the event was taken. Keys reach the focused widget, so a field is focused
// when made, and the pick list is clicked before keys are sent to it. Signals are gathered in
// local lists or counters, which show both what was reported and what was not. The last test calls
// draw directly and inspects the commands.
InputEvent key(int32_t code, uint16_t mods = 0, uint32_t unicode = 0) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.keycode = code;
  e.mods = mods;
  e.unicode = unicode;
  e.pressed = true;
  return e;
}
// Typed text is a code point with keycode 0, the reverse of an editing key, which has a keycode
// and unicode 0.
InputEvent typed(uint32_t cp) { return key(0, 0, cp); }

InputEvent click(Vec2 p, bool pressed = true, MouseButton b = MouseButton::Left) {
  InputEvent e;
  e.kind = InputEvent::Kind::MouseButton;
  e.button = b;
  e.pressed = pressed;
  e.position = p;
  return e;
}

// A fresh headless context and empty screen for each test. The clock has to be declared before
// ctx, since members are initialised in that order and ctx is built from it.
struct WidgetsTest : ::testing::Test {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  Context ctx{testsupport::headless_options(clock)};
  Node* screen = nullptr;
  MemoryClipboard clip;
  void SetUp() override { screen = ctx.tree().change_screen_now(std::make_unique<Node>("S")); }
  // Takes the event by value, so the result is read from the copy that dispatch marked. False
  // means the event stays for the game.
  bool send(InputEvent e) {
    gui_dispatch(ctx.tree(), e);
    return e.accepted;
  }
  // The field borrows the fixture's clipboard by pointer, and takes the focus because keys would
  // not reach it otherwise.
  TextField* field() {
    auto* f = screen->make_child<TextField>("Field");
    f->set_rect({0, 0, 300, 30});
    f->clipboard = &clip;
    f->grab_focus();
    return f;
  }
};

TEST_F(WidgetsTest, TypingBackspaceDeleteAndCaretMoves) {
  auto* f = field();
  std::vector<std::string> changes;
  f->text_changed.connect([&](const std::string& t) { changes.push_back(t); });
  for (uint32_t c : {U'h', U'é', U'l', U'o'}) EXPECT_TRUE(send(typed(c)));
  EXPECT_EQ(f->text, "hélo");
  // The caret counts code points, not bytes: "hélo" is 4 characters in 5 bytes.
  EXPECT_EQ(f->caret(), 4);
  send(key(SDLK_LEFT));
  send(typed('l'));
  EXPECT_EQ(f->text, "héllo");
  send(key(SDLK_HOME));
  send(key(SDLK_DELETE));
  EXPECT_EQ(f->text, "éllo");
  // From "éllo" the first backspace leaves "éll" with the caret at 3; Left moves it to 2, and the
  // second removes the character before it, leaving "él" and caret 1.
  send(key(SDLK_END));
  send(key(SDLK_BACKSPACE));
  send(key(SDLK_LEFT));
  send(key(SDLK_BACKSPACE));
  EXPECT_EQ(f->text, "él");
  EXPECT_EQ(f->caret(), 1);
  send(key(SDLK_HOME));
  send(key(SDLK_BACKSPACE));  // nothing before the caret: no change
  // Eight edits give eight signals; moving the caret gives none.
  EXPECT_EQ(changes, (std::vector<std::string>{"h", "hé", "hél", "hélo", "héllo", "éllo", "éll", "él"}));
  EXPECT_FALSE(send(typed(7))) << "control characters are not typed";
  EXPECT_FALSE(send(key(SDLK_ESCAPE))) << "unhandled keys stay for the game";
  EXPECT_FALSE(send(key(SDLK_q, KMOD_LCTRL, 'q'))) << "Ctrl with a letter is not typing";
  EXPECT_TRUE(send(key(SDLK_z))) << "a letter key without its character is still kept from the game";
  EXPECT_EQ(f->text, "él");
}

TEST_F(WidgetsTest, SelectionReplaceCopyCutAndPaste) {
  auto* f = field();
  f->set_text("hello world");
  send(key(SDLK_HOME));
  for (int i = 0; i < 5; ++i) send(key(SDLK_RIGHT, KMOD_LSHIFT));
  EXPECT_EQ(f->selection(), (std::pair<int, int>{0, 5}));
  EXPECT_TRUE(send(key(SDLK_c, KMOD_LCTRL)));
  EXPECT_EQ(clip.get(), "hello");
  send(typed('J'));
  EXPECT_EQ(f->text, "J world");
  send(key(SDLK_a, KMOD_RCTRL));
  EXPECT_EQ(f->selected_text(), "J world");
  send(key(SDLK_x, KMOD_LCTRL));
  EXPECT_EQ(f->text, "");
  EXPECT_EQ(clip.get(), "J world");

  clip.set("two\nlines\there");
  EXPECT_TRUE(send(key(SDLK_v, KMOD_LCTRL)));
  // The newline and the tab each become one space, so the length, and the caret after the paste,
  // is 14.
  EXPECT_EQ(f->text, "two lines here") << "a paste stays on one line";
  EXPECT_EQ(f->caret(), 14);
  // The end is exclusive: 4 to 9 is "lines".
  f->select(4, 9);
  clip.set("X");
  send(key(SDLK_v, KMOD_LCTRL));
  EXPECT_EQ(f->text, "two X here");
  // Left without shift collapses the selection to its start.
  f->select(2, 6);
  send(key(SDLK_LEFT));
  EXPECT_EQ(f->caret(), 2);
  EXPECT_FALSE(f->has_selection());
}

TEST_F(WidgetsTest, AFieldWithAMaximumLengthRefusesWholeEditsThatWouldPassIt) {
  auto* f = field();
  f->max_length = 4;
  int refused = 0, changed = 0;
  f->text_refused.connect([&] { ++refused; });
  f->text_changed.connect([&](const std::string&) { ++changed; });
  for (char c : std::string("abcde")) send(typed(c));
  EXPECT_EQ(f->text, "abcd");
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(changed, 4);
  // A paste that would not fit is refused whole, never cut down; one that replaces enough of the text fits.
  f->select_all();
  // Five characters in place of the four selected would make 5, over the limit of 4, so the old
  // text stays although it was selected.
  clip.set("vwxyz");
  send(key(SDLK_v, KMOD_LCTRL));
  EXPECT_EQ(f->text, "abcd");
  EXPECT_EQ(refused, 2);
  // Replacing "bc" with two code points keeps the length at 4 - 2 + 2 = 4. The text now takes six
  // bytes, so a limit counted in bytes would have refused it.
  f->select(1, 3);
  clip.set("\xC3\xA9\xC3\xA9");  // two code points, four bytes
  send(key(SDLK_v, KMOD_LCTRL));
  // The literal is split because d is a hex digit: unsplit, it would be read as part of the escape
  // \xA9.
  EXPECT_EQ(f->text, "a\xC3\xA9\xC3\xA9" "d");
  EXPECT_EQ(refused, 2);
}

TEST_F(WidgetsTest, ClipboardComesFromTheContextServiceAndNonEditableOnlyCopies) {
  auto* f = field();
  // Without a clipboard of its own the field uses the one registered on the context. That is a
  // separate object from clip, so the pasted text can only have come from there.
  f->clipboard = nullptr;
  MemoryClipboard service;
  ctx.set_service<Clipboard>(&service);
  service.set("pasted");
  send(key(SDLK_v, KMOD_LCTRL));
  EXPECT_EQ(f->text, "pasted");
  f->editable = false;
  f->select_all();
  send(key(SDLK_BACKSPACE));
  send(typed('z'));
  send(key(SDLK_x, KMOD_LCTRL));
  EXPECT_EQ(f->text, "pasted");
  // Emptied first, so that the text found afterwards must come from this copy and not from the
  // value set earlier.
  service.set("");
  send(key(SDLK_c, KMOD_LCTRL));
  EXPECT_EQ(service.get(), "pasted");
}

TEST_F(WidgetsTest, EnterSubmitsAndAClickPlacesTheCaret) {
  auto* f = field();
  f->set_text("abcd");
  std::vector<std::string> submitted;
  f->text_submitted.connect([&](const std::string& t) { submitted.push_back(t); });
  send(key(SDLK_RETURN));
  send(key(SDLK_KP_ENTER));
  EXPECT_EQ(submitted, (std::vector<std::string>{"abcd", "abcd"}));
  // Metric font at 20 px: 11 px per character after a 4 px padding.
  f->release_focus();
  // x is 29, so (29 - 4) / 11 = 2.3 puts the caret at 2. The later click at 290 is far past the
  // text's end at 48, and the caret stops at 4.
  EXPECT_TRUE(send(click({4 + 11 * 2 + 3, 15})));
  EXPECT_TRUE(f->has_focus());
  EXPECT_EQ(f->caret(), 2);
  send(click({290, 15}));
  EXPECT_EQ(f->caret(), 4);
}

TEST_F(WidgetsTest, PickListSelectsByClickAndKeysAndSignalsOnlyUserChoices) {
  auto* list = screen->make_child<PickList>("Worlds");
  list->set_rect({0, 0, 200, 100});
  for (const char* n : {"alpha", "beta", "gamma"}) list->add_item(n);
  std::vector<int> picked;
  list->item_selected.connect([&](int i) { picked.push_back(i); });
  EXPECT_EQ(list->selected(), -1);
  list->select(2);
  EXPECT_EQ(list->selected(), 2);
  EXPECT_TRUE(picked.empty()) << "selecting by code does not signal";
  double rh = list->row_height();  // 16 × 1.2 + 4
  // A row is 23.2 high, so y is 36.8, the middle of the second row. Three rows end at about 71.6,
  // which leaves the next click, at 95, below them.
  EXPECT_TRUE(send(click({50, 2 + rh * 1.5})));
  EXPECT_EQ(list->selected(), 1);
  EXPECT_TRUE(send(click({50, 95}))) << "below the last item: taken, nothing chosen";
  EXPECT_EQ(list->selected(), 1);
  send(key(SDLK_UP));
  send(key(SDLK_UP));
  send(key(SDLK_DOWN));
  // The click gives 1 and the first Up gives 0. The second Up has nowhere to go but still signals
  // 0, and Down returns to 1.
  EXPECT_EQ(picked, (std::vector<int>{1, 0, 0, 1}));
  EXPECT_EQ(list->item_text(1), "beta");
  EXPECT_EQ(list->item_text(7), "");
  list->clear();
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(list->selected(), -1);
}

TEST_F(WidgetsTest, CheckBoxTogglesOnEachPress) {
  auto* box = screen->make_child<CheckBox>("Internet", "Internet");
  box->set_rect({0, 0, 120, 24});
  std::vector<bool> states;
  box->toggled.connect([&](bool on) { states.push_back(on); });
  for (int i = 0; i < 3; ++i) {
    send(click({5, 5}));
    send(click({5, 5}, false));
  }
  EXPECT_EQ(states, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(box->checked);
  // Set by code, the box changes without a signal, so the count stays at 3.
  box->set_checked(false);
  EXPECT_EQ(states.size(), 3u);
}

TEST_F(WidgetsTest, WidgetsDrawWithTheMetricFontWhenNoneIsGiven) {
  auto* lbl = screen->make_child<Label>("L", "Score");
  lbl->set_rect({0, 0, 100, 20});
  lbl->align = HAlign::Right;
  DrawList dl;
  lbl->draw(dl);
  ASSERT_EQ(dl.commands().size(), 1u);
  // This refers into dl, so its checks have to come before the list is cleared for the next
  // widget.
  const auto& t = dl.commands()[0];
  EXPECT_EQ(t.kind, DrawCommand::Kind::Text);
  ASSERT_TRUE(t.font);
  EXPECT_EQ(t.font->name(), "metric");
  EXPECT_EQ(t.align, HAlign::Right);
  EXPECT_EQ(t.rect.size.x, 100);

  auto* f = field();
  f->placeholder = "name";
  dl.clear();
  f->draw(dl);
  bool placeholder = false, caret = false;
  // Searched by kind and content, so the order of the field's commands does not matter. The caret
  // is known by its width of 2; it shows because the field has the focus, and the placeholder
  // because the text is empty.
  for (const auto& c : dl.commands()) {
    if (c.kind == DrawCommand::Kind::Text && c.text == "name") placeholder = true;
    if (c.kind == DrawCommand::Kind::Rect && c.rect.size.x == 2) caret = true;
  }
  EXPECT_TRUE(placeholder);
  EXPECT_TRUE(caret);

  auto img = std::make_shared<Texture>(Image(4, 4));
  auto* box = screen->make_child<ImageBox>("Icon", img);
  box->size = {32, 32};
  dl.clear();
  box->draw(dl);
  // The 4 by 4 image is stretched to the widget's size. Using at() makes an empty list fail the
  // test with an exception instead of reading past its end.
  EXPECT_EQ(dl.commands().at(0).rect, Rect2(0, 0, 32, 32));
}

}  // namespace
