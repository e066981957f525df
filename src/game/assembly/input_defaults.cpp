// The default key of every action the game reads.
#include "game/assembly/input_defaults.hpp"

#include <array>
#include <string>
#include <initializer_list>
#include <string_view>

#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"

namespace game {

namespace {

namespace k = eng::keys;

struct ActionKeys {
  std::string_view action;
  std::initializer_list<int32_t> keys;
};

}  // namespace

void install_default_input_map(eng::Input& input) {
  const std::array<ActionKeys, 14> map{{
      {"left", {k::A, k::LEFT}},
      {"right", {k::D, k::RIGHT}},
      {"ui_run", {k::LSHIFT, k::RSHIFT}},
      {"jump", {k::SPACE, k::W, k::UP}},
      {"eat", {k::E}},
      {"toggle_inventory", {k::Z}},
      {"toggle_crafting", {k::C}},
      {"toggle_oven", {k::X}},
      {"drop_one", {k::Q}},
      {"toggle_wheel", {k::V}},
      {"toggle_box", {k::F}},
      {"ui_cancel", {k::ESCAPE}},
      {"toggle_build", {k::B}},
      {"open_command", {k::SLASH, k::T}},
  }};
  for (const ActionKeys& a : map) {
    input.add_action(std::string(a.action));
    for (int32_t key : a.keys) input.bind(a.action, eng::InputBinding::key(key));
  }
  // The digits of the main row select the hotbar's slots 0 ... 6, by the key that types the digit or by the key
  // where the digit sits on a plain keyboard (layouts whose digit keys need a shift).
  for (int i = 1; i <= 7; ++i) {
    const std::string action = "hotbar_slot_" + std::to_string(i);
    input.add_action(action);
    input.bind(action, eng::InputBinding::key(k::NUM_0 + i));
    input.bind(action, eng::InputBinding::physical_key(k::scan_digit(i)));
  }
}

}  // namespace game
