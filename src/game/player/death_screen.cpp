// The death screen's controls, its ad button states and its respawn requests.
#include "game/player/death_screen.hpp"

#include <algorithm>

#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_dispatch.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/widget.hpp"
#include "game/player/player.hpp"
#include "game/player/vitals_world.hpp"
#include "game/player/player_world.hpp"

namespace game {

namespace {

constexpr eng::Color VEIL{0.5f, 0.0f, 0.0f, 0.75f};
constexpr eng::Vec2 BOX_MIN{420, 240};
constexpr eng::Vec2 AD_BUTTON_MIN{300, 80};
constexpr eng::Vec2 RESPAWN_BUTTON_MIN{180, 40};
constexpr double TITLE_HEIGHT = 70;
// The gap lies only between rows, so two rows take one gap and three rows take two.
constexpr double GAP = 14;

// The full-screen veil: it takes every pointer event over the screen, so nothing beneath gets a click.
class Veil final : public eng::Widget {
 public:
  Veil() : eng::Widget("death_overlay") { mouse_filter = MouseFilter::Stop; }
  void draw(eng::DrawList& dl) override { dl.rect({{0, 0}, size}, VEIL); }
  void gui_input(eng::InputEvent& ev) override { ev.accept(); }
};

}  // namespace

bool is_desktop_os(const std::string& os_name) {
  return os_name == "Windows" || os_name == "Linux" || os_name == "macOS";
}

void DeathScreen::ready() {
  // A missing font asset falls back to the default font, and title and buttons share whichever was
  // found.
  auto font = ctx().assets().font(DEATH_FONT);
  if (!font) font = ctx().assets().default_font();
  auto* veil = add(std::make_unique<Veil>());
  death_overlay = veil;
  veil->visible = false;
  veil->z_index = 100;

  title_lbl = veil->make_child<eng::Label>("title_lbl", DEATH_TITLE);
  title_lbl->color = eng::Color{1, 1, 1, 1};
  title_lbl->align = eng::HAlign::Center;
  title_lbl->font = font;
  title_lbl->font_size = 48;

  // Only the three exact names count as desktop, so any other system gets the ad button. On
  // desktop watch_ad_btn stays null, which is why every later use tests it.
  if (!is_desktop_os(ctx().platform().os_name)) {
    watch_ad_btn = veil->make_child<eng::Button>("watch_ad_btn", RESPAWN_WITH_INVENTORY_TEXT);
    watch_ad_btn->font = font;
    watch_ad_btn->font_size = 26;
    watch_ad_btn->focusable = true;
    watch_ad_btn->pressed.connect([this] { _on_watch_ad_pressed(); }, lifetime());
  }
  respawn_btn = veil->make_child<eng::Button>("respawn_btn", RESPAWN_TEXT);
  respawn_btn->font = font;
  respawn_btn->font_size = 22;
  respawn_btn->focusable = true;
  respawn_btn->pressed.connect([this] { _on_respawn_pressed(); }, lifetime());
  // Comes last because layout() uses the veil, the title and the respawn button without null
  // checks.
  layout();
}

void DeathScreen::on_notification(eng::Notification what) {
  // A resize may arrive before ready() has built the veil; layout() would then follow null
  // pointers.
  if (what == eng::Notification::ViewportResized && death_overlay) layout();
}

void DeathScreen::layout() {
  const eng::Vec2 screen{double(ctx().viewport().size().x), double(ctx().viewport().size().y)};
  death_overlay->set_rect({{0, 0}, screen});
  std::vector<std::pair<eng::Widget*, eng::Vec2>> rows{{title_lbl, {BOX_MIN.x, TITLE_HEIGHT}}};
  if (watch_ad_btn) rows.emplace_back(watch_ad_btn, AD_BUTTON_MIN);
  rows.emplace_back(respawn_btn, RESPAWN_BUTTON_MIN);
  double height = 0;
  for (auto& [w, sz] : rows) height += sz.y;
  height += GAP * double(rows.size() - 1);
  // The box grows only if the rows outgrow it. Three rows need 70 + 80 + 40 + 2 * 14 = 218, so it
  // stays 240 high and the rows start 11 below its top; on desktop 70 + 40 + 14 = 124 starts them
  // 58 below.
  const eng::Vec2 box{BOX_MIN.x, std::max(BOX_MIN.y, height)};
  const eng::Vec2 corner = (screen - box) * 0.5;
  double y = corner.y + (box.y - height) * 0.5;
  for (auto& [w, sz] : rows) {
    w->set_rect({{corner.x + (box.x - sz.x) * 0.5, y}, sz});
    y += sz.y + GAP;
  }
}

PlayerWorld* DeathScreen::world() const {
  return player_world_of(*this);
}

bool DeathScreen::shown() const { return death_overlay && death_overlay->visible; }

// An unset hook counts as not ready, so callers need no separate test for a missing ad manager.
bool DeathScreen::_ad_ready() const { return ads.is_reward_ready && ads.is_reward_ready(); }

void DeathScreen::_set_ad_loading(bool loading) {
  if (!watch_ad_btn) return;
  watch_ad_btn->text = loading ? LOADING_AD_TEXT : RESPAWN_WITH_INVENTORY_TEXT;
  // Ending the loading state restores the text, but the button is enabled only if a reward is
  // ready at this moment.
  watch_ad_btn->disabled = loading || !_ad_ready();
}

void DeathScreen::show_death() {
  if (!death_overlay) return;
  layout();
  _set_ad_loading(!_ad_ready());
  death_overlay->visible = true;
  // The ad button takes the focus only when it can be pressed; without a ready reward it is
  // disabled, and on desktop it does not exist.
  if (watch_ad_btn && _ad_ready())
    watch_ad_btn->grab_focus();
  else
    respawn_btn->grab_focus();
  // The open panels close through their own toggles; the storage box stays as it is.
  for (const char* role : {"inventory", "oven", "wheel_menu", "crafting"}) {
    // A role with no node, or with one that is no PanelToggle, gives null and is skipped. The open
    // test matters because the only call is a toggle, which would open a closed panel.
    auto* panel = dynamic_cast<PanelToggle*>(tree().first_in_role(role));
    if (panel && panel->panel_open()) panel->toggle_visible();
  }
}

void DeathScreen::hide_death() {
  if (death_overlay) death_overlay->visible = false;
  // The lock is released even if the veil was never built or is already hidden.
  if (PlayerWorld* w = world()) ui_lock(*w, false);
}

// The screen, and "RESPAWN" with it, stays until the host's respawn arrives (`cli_respawn_at` hides it), so a
// request that is lost or refused can be sent again rather than leaving a dead player with no way back.
void DeathScreen::_on_respawn_pressed() {
  if (PlayerWorld* w = world()) on_world_respawn_pressed(*w);
}

void DeathScreen::_on_watch_ad_pressed() {
  if (!ads.is_reward_ready) return;
  if (_ad_ready()) {
    if (ads.show_reward_ad) ads.show_reward_ad();
    // Disables the button while the ad runs, so a second press cannot ask for another.
    _set_ad_loading(true);
    return;
  }
  // Set before the request, so that if the load reports back within the call, its handler has the
  // last word on the button.
  _set_ad_loading(true);
  if (ads.ensure_reward_loaded) ads.ensure_reward_loaded();
}

// All three outcomes end the loading state alike; _set_ad_loading asks again whether a reward is
// ready, so a failure does not enable the button by itself.
void DeathScreen::_on_rewarded_ready() { _set_ad_loading(false); }
void DeathScreen::_on_rewarded_failed() { _set_ad_loading(false); }
void DeathScreen::_on_rewarded_closed() { _set_ad_loading(false); }

void DeathScreen::_on_rewarded_granted() {
  // The reward can come after the screen was hidden or the player revived, and is then dropped.
  // With no local player found the request still goes out. The screen stays up here too, until the
  // respawn itself hides it.
  if (!shown()) return;
  Player* me = local_player(ctx());
  if (me && !me->is_dead()) return;
  if (PlayerWorld* w = world()) request_respawn(*w, true);
}

}  // namespace game
