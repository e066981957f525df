// Key codes the game binds, with the window library's values so its events need no translation.
#pragma once
#include <cstdint>

namespace eng::keys {

constexpr int32_t scancode_key(int32_t scancode) { return scancode | (1 << 30); }

constexpr int32_t BACKSPACE = 8;
constexpr int32_t TAB = 9;
constexpr int32_t ENTER = 13;
constexpr int32_t ESCAPE = 27;
constexpr int32_t SPACE = 32;
constexpr int32_t SLASH = '/';
constexpr int32_t DELETE = 127;
constexpr int32_t NUM_0 = '0';  // '1' … '9' follow
constexpr int32_t A = 'a';      // 'b' … 'z' follow; letters are lower case
constexpr int32_t B = 'b';
constexpr int32_t C = 'c';
constexpr int32_t D = 'd';
constexpr int32_t E = 'e';
constexpr int32_t F = 'f';
constexpr int32_t Q = 'q';
constexpr int32_t S = 's';
constexpr int32_t T = 't';
constexpr int32_t V = 'v';
constexpr int32_t W = 'w';
constexpr int32_t X = 'x';
constexpr int32_t Z = 'z';
constexpr int32_t RIGHT = scancode_key(79);
constexpr int32_t LEFT = scancode_key(80);
constexpr int32_t DOWN = scancode_key(81);
constexpr int32_t UP = scancode_key(82);
constexpr int32_t HOME = scancode_key(74);
constexpr int32_t END = scancode_key(77);
constexpr int32_t KP_ENTER = scancode_key(88);
constexpr int32_t LCTRL = scancode_key(224);
constexpr int32_t LSHIFT = scancode_key(225);
constexpr int32_t RCTRL = scancode_key(228);
constexpr int32_t RSHIFT = scancode_key(229);

// Scan codes (a key's place on the keyboard, the same under every layout) of the main row's digits.
constexpr int32_t SCAN_1 = 30;  // 2 … 9 follow; 0 is SCAN_1 + 9
constexpr int32_t scan_digit(int d) { return d == 0 ? SCAN_1 + 9 : SCAN_1 + d - 1; }

// Modifier bits of InputEvent::mods.
constexpr uint16_t MOD_SHIFT = 0x0003;
constexpr uint16_t MOD_CTRL = 0x00C0;
constexpr uint16_t MOD_ALT = 0x0300;

}  // namespace eng::keys
