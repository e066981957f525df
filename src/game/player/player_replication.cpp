// The replicated fields of a player object.
#include "game/player/player_replication.hpp"

#include <cmath>
#include <string>

#include "game/player/player.hpp"

namespace game {

namespace {

eng::Record vec(eng::Vec2 v) { return eng::Record::array({v.x, v.y}); }

// The array and size tests come before the indexing, and NaN or infinity is refused so that it
// cannot reach a position or scale.
bool finite_pair(const eng::Record& r) {
  return r.is_array() && r.size() == 2 && r[0].is_number() && r[1].is_number() &&
         std::isfinite(r[0].get<double>()) && std::isfinite(r[1].get<double>());
}

// Does no checking of its own; call it only after finite_pair has accepted the record.
eng::Vec2 to_vec(const eng::Record& r) { return {r[0].get<double>(), r[1].get<double>()}; }

}  // namespace

// The accessors capture the player by reference and its sprite pointer as it is now. The sprite
// must therefore exist before this call, and the list must not outlive either of them.
std::vector<ReplicatedField> replicated_fields(Player& p) {
  eng::AnimatedSprite* s = p.sprite;
  return {
      {"position", [&p] { return vec(p.position); },
       [&p](const eng::Record& r) {
         if (finite_pair(r)) p.position = to_vec(r);
       }},
      {"animation", [s] { return eng::Record(s->animation()); },
       [s](const eng::Record& r) {
         if (!r.is_string()) return;
         const std::string name = r.get<std::string>();
         // The copy plays the animation itself, so its own animation_finished fires there too.
         if (name != s->animation() && s->frames && s->frames->has(name)) s->play(name);
       }},
      {"frame", [s] { return eng::Record(s->frame); },
       [s](const eng::Record& r) {
         // The range is tested in 64 bits before narrowing to int, against the animation this copy
         // is showing: with 4 frames, 0 to 3 pass and 4 is ignored.
         if (r.is_number_integer() && r.get<int64_t>() >= 0 && r.get<int64_t>() < s->frame_count())
           s->frame = int(r.get<int64_t>());
       }},
      {"flip_h", [s] { return eng::Record(s->flip_h); },
       [s](const eng::Record& r) {
         if (r.is_boolean()) s->flip_h = r.get<bool>();
       }},
      {"sprite_offset", [s] { return vec(s->position); },
       [s](const eng::Record& r) {
         if (finite_pair(r)) s->position = to_vec(r);
       }},
      {"sprite_scale", [s] { return vec(s->scale); },
       [s](const eng::Record& r) {
         if (finite_pair(r)) s->scale = to_vec(r);
       }},
  };
}

}  // namespace game
