// Small value types shared by the whole engine: vectors, rectangles, colours.
#pragma once
#include <cmath>
#include <cstdint>
#include <functional>

namespace eng {

// Plain value types for positions, areas and colours, each operation returning a new value except
// the compound assignments. Rectangles are a position plus a size and treat their far edges as
// outside, in both the real and the integer form. Colours are computed in floats without clamping;
// limits apply only when a component is turned into a byte.
struct Vec2 {
  double x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(double x_, double y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(double s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(double s) const { return {x / s, y / s}; }
  constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(double s) { x *= s; y *= s; return *this; }
  constexpr bool operator==(const Vec2&) const = default;
  constexpr double dot(Vec2 o) const { return x * o.x + y * o.y; }
  double length() const { return std::sqrt(x * x + y * y); }
  // Skips the square root, which is enough for comparing lengths with each other.
  constexpr double length_squared() const { return x * x + y * y; }
  double distance_to(Vec2 o) const { return (*this - o).length(); }
  Vec2 normalized() const {
    double l = length();
    // A zero vector has no direction and comes back as zero, which avoids dividing by zero.
    return l > 0 ? Vec2{x / l, y / l} : Vec2{};
  }
};

struct Vec2i {
  int x = 0, y = 0;
  constexpr Vec2i() = default;
  constexpr Vec2i(int x_, int y_) : x(x_), y(y_) {}
  constexpr Vec2i operator+(Vec2i o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2i operator-(Vec2i o) const { return {x - o.x, y - o.y}; }
  constexpr bool operator==(const Vec2i&) const = default;
  // Compares x first and y only on a tie, so (1, 9) sorts before (2, 0).
  constexpr auto operator<=>(const Vec2i&) const = default;
  constexpr Vec2 to_vec2() const { return {double(x), double(y)}; }
};

struct Vec2iHash {
  size_t operator()(Vec2i v) const noexcept {
    // Each half goes through uint32_t so that a negative y does not sign-extend over x: (1, -1)
    // packs to 0x00000001FFFFFFFF. Different vectors therefore give different 64-bit keys.
    return std::hash<uint64_t>{}((uint64_t(uint32_t(v.x)) << 32) | uint32_t(v.y));
  }
};

struct Rect2 {
  Vec2 position, size;
  constexpr Rect2() = default;
  constexpr Rect2(Vec2 p, Vec2 s) : position(p), size(s) {}
  constexpr Rect2(double x, double y, double w, double h) : position(x, y), size(w, h) {}
  constexpr Vec2 end() const { return position + size; }
  constexpr Vec2 center() const { return position + size * 0.5; }
  constexpr bool has_point(Vec2 p) const {
    // The near edges are inside and the far ones outside: a width of 10 from x = 0 holds 0 but not
    // 10. Rectangles side by side never both claim a point on their shared edge, and a zero size
    // holds nothing.
    return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x && p.y < position.y + size.y;
  }
  constexpr bool intersects(const Rect2& o) const {
    // Strict comparisons, so rectangles that only touch along an edge do not intersect.
    return position.x < o.position.x + o.size.x && o.position.x < position.x + size.x &&
           position.y < o.position.y + o.size.y && o.position.y < position.y + size.y;
  }
  // Moves every side outward and keeps the centre: x = 0 with width 10 grown by 2 becomes x = -2
  // with width 14. A negative value shrinks it.
  constexpr Rect2 grown(double by) const { return {position - Vec2{by, by}, size + Vec2{2 * by, 2 * by}}; }
  constexpr bool operator==(const Rect2&) const = default;
};

struct Rect2i {
  Vec2i position, size;
  constexpr Rect2i() = default;
  constexpr Rect2i(int x, int y, int w, int h) : position(x, y), size(w, h) {}
  constexpr Vec2i end() const { return position + size; }
  constexpr bool has_point(Vec2i p) const {
    // Position 5 with size 3 covers the cells 5, 6 and 7; end() is 8, one past the last.
    return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x && p.y < position.y + size.y;
  }
  constexpr bool operator==(const Rect2i&) const = default;
};

// Colour with components in 0 … 1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color rgb8(int r, int g, int b, int a = 255) {
    return {float(r) / 255.f, float(g) / 255.f, float(b) / 255.f, float(a) / 255.f};
  }
  // Tints component by component, alpha included; the default colour, all ones, changes nothing.
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;
  // t is not clamped, so values outside 0 … 1 extrapolate past either colour.
  Color lerp(const Color& o, float t) const {
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
  }
  uint8_t r8() const { return to8(r); }
  uint8_t g8() const { return to8(g); }
  uint8_t b8() const { return to8(b); }
  uint8_t a8() const { return to8(a); }
  // Clamping comes before rounding because a value above 1 would not fit the byte: 1.5 gives 255,
  // and 0.5 gives 127.5, rounded to 128.
  static uint8_t to8(float v) { return uint8_t(std::lround(std::fmin(1.f, std::fmax(0.f, v)) * 255.f)); }
};

}  // namespace eng
