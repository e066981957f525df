// Slab tests for boxes against boxes.
#include "engine/physics/box_sweep.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {
constexpr double INF = std::numeric_limits<double>::infinity();
// Compared with entry times, so it is a fraction of the motion and not a pixel distance.
constexpr double TIE_EPS = 1e-9;

// An axis without motion keeps the infinite defaults: its entry time of -INF loses to a moving
// axis when the contact face is chosen.
struct Axis {
  double t_in = -INF, t_out = INF;
  double gap = INF;   // separation along the motion at the start (negative: overlapping)
  bool moving = false;
};

double get(Vec2 v, int k) { return k == 0 ? v.x : v.y; }
Vec2 axis_normal(int k, double motion) {
  double n = motion > 0 ? -1.0 : 1.0;
  return k == 0 ? Vec2{n, 0} : Vec2{0, n};
}

// One axis of the slab test; false when the boxes can never meet on this axis.
bool slab(double a0, double a1, double b0, double b1, double m, Axis& out) {
  // Too little motion to divide by: the boxes must already overlap here by more than the
  // tolerance, or no motion along the other axis brings them together.
  if (std::fabs(m) < 1e-12) {
    if (a1 <= b0 + OVERLAP_EPS_PX || a0 >= b1 - OVERLAP_EPS_PX) return false;
    return true;
  }
  out.moving = true;
  if (m > 0) {
    // With a0..a1 = 0..10, b0..b1 = 15..20 and m = 10, the gap is 5, entry is at 0.5 and exit at
    // 2.
    out.t_in = (b0 - a1) / m;
    out.t_out = (b1 - a0) / m;
    out.gap = b0 - a1;
  } else {
    out.t_in = (b1 - a0) / m;
    out.t_out = (b0 - a1) / m;
    out.gap = a0 - b1;
  }
  return true;
}
}  // namespace

std::optional<BoxSweepHit> sweep_box(const Rect2& a, Vec2 motion, const Rect2& b) {
  Axis ax[2];
  for (int k = 0; k < 2; ++k)
    if (!slab(get(a.position, k), get(a.end(), k), get(b.position, k), get(b.end(), k), get(motion, k), ax[k]))
      return std::nullopt;
  if (!ax[0].moving && !ax[1].moving) return std::nullopt;
  // Contact begins when the later axis closes, so that axis gives the face; an equal time goes to
  // x.
  int k = ax[0].t_in >= ax[1].t_in ? 0 : 1;
  int j = 1 - k;
  // Moving away also ends here: 0..10 moving by -10 with the obstacle at 15..20 has a gap of -20.
  // Touching boxes can therefore separate freely.
  if (ax[k].gap < -OVERLAP_EPS_PX) return std::nullopt;  // overlapping already
  // A gap slightly below zero but within the tolerance gives a negative entry time, which counts
  // as contact at the start.
  double t = std::max(0.0, ax[k].t_in);
  if (t > 1.0) return std::nullopt;
  // The other axis must overlap by more than the tolerance at the moment of contact, or it only grazes.
  double mj = get(motion, j);
  double a0 = get(a.position, j) + mj * t, a1 = get(a.end(), j) + mj * t;
  double overlap = std::min(a1, get(b.end(), j)) - std::max(a0, get(b.position, j));
  // When both axes close together the overlap is about zero, which the graze test would drop; this
  // keeps the hit and reports both faces.
  bool corner = ax[j].moving && std::fabs(ax[j].t_in - ax[k].t_in) <= TIE_EPS && ax[j].gap >= -OVERLAP_EPS_PX;
  if (overlap <= OVERLAP_EPS_PX && !corner) return std::nullopt;
  BoxSweepHit hit;
  hit.t = t;
  hit.normal = axis_normal(k, get(motion, k));
  if (corner) hit.alt_normal = axis_normal(j, mj);
  return hit;
}

bool boxes_overlap(const Rect2& a, const Rect2& b) {
  return std::min(a.end().x, b.end().x) - std::max(a.position.x, b.position.x) > OVERLAP_EPS_PX &&
         std::min(a.end().y, b.end().y) - std::max(a.position.y, b.position.y) > OVERLAP_EPS_PX;
}

std::optional<BoxSweepHit> ray_box(Vec2 from, Vec2 delta, const Rect2& b) {
  if (b.has_point(from)) return std::nullopt;
  double t_in = -INF, t_out = INF;
  int entry = -1;
  for (int k = 0; k < 2; ++k) {
    double p = get(from, k), d = get(delta, k), lo = get(b.position, k), hi = get(b.end(), k);
    if (std::fabs(d) < 1e-12) {
      if (p < lo || p >= hi) return std::nullopt;
      continue;
    }
    double t0 = ((d > 0 ? lo : hi) - p) / d, t1 = ((d > 0 ? hi : lo) - p) / d;
    // Strictly later, so a ray through an exact corner keeps the x face.
    if (t0 > t_in) {
      t_in = t0;
      entry = k;
    }
    t_out = std::min(t_out, t1);
  }
  // No entry axis means the ray has no length; a negative entry time means the box lies behind its
  // start.
  if (entry < 0 || t_in > t_out || t_in < 0 || t_in > 1) return std::nullopt;
  return BoxSweepHit{t_in, axis_normal(entry, get(delta, entry)), std::nullopt};
}

}  // namespace eng
