// The player's character switch (animation set, collider, offsets, KRUNDY's glow and oxygen), its hurtbox,
// and its bounded asset cache.
#include "engine/assets/assets.hpp"
#include "engine/core/context.hpp"
#include "game/player/player.hpp"

namespace game {

// ---------------------------------------------------------------------------------------------------------
// Asset cache

template <class T, class Load>
std::shared_ptr<T> Player::cached_res(std::string_view path, Load&& load) {
  // An empty path, or a player outside the tree, yields null before the cache is read or the
  // loader runs.
  if (path.empty() || !is_inside_tree()) return nullptr;
  const std::type_index type(typeid(T));
  // The path alone identifies an entry, so a path already held under another type gives null
  // instead of a second load. The stored type is also what makes the static cast valid.
  for (const CacheEntry& e : _asset_cache)
    if (e.path == path) return e.type == type ? std::static_pointer_cast<T>(e.res) : nullptr;
  std::shared_ptr<T> loaded = load(path);
  // A failed load leaves no entry behind, so the next request for that path tries again.
  if (!loaded) return nullptr;
  _asset_cache.push_back({std::string(path), type, loaded});
  if (_asset_cache.size() > ASSET_CACHE_MAX) {
    // The oldest entry that is no character's animation set goes; with none, the cache stays larger.
    const std::string current = current_anim_set_path();
    // Each insertion removes at most one entry. The search includes the entry just added, so that
    // one goes when all the older ones are exempt; the caller still receives it through `loaded`.
    // Erasing invalidates the iterator, hence the break.
    for (auto it = _asset_cache.begin(); it != _asset_cache.end(); ++it)
      if (it->path != current && !is_character_anim_path(it->path)) {
        _asset_cache.erase(it);
        break;
      }
  }
  return loaded;
}

std::shared_ptr<eng::AnimationSet> Player::_sprite_frames(std::string_view path) {
  return cached_res<eng::AnimationSet>(path, [this](std::string_view p) {
    return ctx().assets().resource<eng::AnimationSet>(p);
  });
}

std::shared_ptr<eng::AudioStream> Player::_audio(std::string_view path) {
  return cached_res<eng::AudioStream>(path, [this](std::string_view p) { return ctx().assets().sound(p); });
}

bool Player::asset_cached(std::string_view path) const {
  for (const CacheEntry& e : _asset_cache)
    if (e.path == path) return true;
  return false;
}

// The path counts only while the sprite holds frames; otherwise the result is empty.
std::string Player::current_anim_set_path() const {
  return sprite && sprite->frames ? sprite_set_path_ : std::string();
}

void Player::_cleanup_asset_cache() {
  const std::string current = current_anim_set_path();
  auto keep = [&](const CacheEntry& e) {
    if (!current.empty() && e.path == current) return true;
    for (CharacterKind k : {CharacterKind::DOVVIN, CharacterKind::KRUNDY, CharacterKind::SMOVEL, CharacterKind::TROSK})
      if (e.path == character_info(k).anim_path) return true;
    return false;
  };
  // What survives is the set now on the sprite and the sets of the four listed characters; every
  // other entry is dropped.
  std::erase_if(_asset_cache, [&](const CacheEntry& e) { return !keep(e); });
}

// ---------------------------------------------------------------------------------------------------------
// Characters

void Player::disable_all() {
  if (krundy_glow) krundy_glow->visible = false;
  for (eng::CollisionShape* s : colliders_)
    if (s) s->disabled = true;
}

// Takes the first enabled collider in slot order, which is unambiguous only while at most one is
// enabled. With all of them disabled it falls back to DOVVIN's slot, which may be null.
eng::CollisionShape* Player::_active_collider() const {
  for (eng::CollisionShape* s : colliders_)
    if (s && !s->disabled) return s;
  return colliders_[size_t(CharacterKind::DOVVIN)];
}

// The order matters: the offsets are in place before the sprite is shifted, and the colliders are
// switched before the hurtbox copies the enabled one. The sprite and the chosen character's
// collider must exist, as neither is checked here.
void Player::_use_character(CharacterKind k) {
  const CharacterInfo& c = character_info(k);
  _character = c.kind;
  _offsets = c.offsets;
  sprite->frames = _sprite_frames(c.anim_path);
  // The path is recorded only when the set loaded, so a failed load is never reported as the
  // current set.
  sprite_set_path_ = sprite->frames ? std::string(c.anim_path) : std::string();
  disable_all();
  colliders_[size_t(c.kind)]->disabled = false;
  const bool krundy = c.kind == CharacterKind::KRUNDY;
  // KRUNDY glows and ignores the view's lighting; every other character is lit like the world.
  if (krundy && krundy_glow) krundy_glow->visible = true;
  sprite->unshaded = krundy;
  _apply_anim_offset();
  _unload_unused_sprite_frames(c.anim_path);
  _sync_hurtbox_to_active_collider();
  if (krundy) {
    // Oxygen drops to zero on every copy that switches, but only the owner's copy redraws it.
    oxygen = 0;
    if (is_owned_here() && hooks.redraw_oxygen) hooks.redraw_oxygen(*this);
  }
}

void Player::apply_kind(int k) {
  _use_character(character_from_int(k));
  _sync_hurtbox_to_active_collider();
}

void Player::_unload_unused_sprite_frames(std::string_view active_path) {
  // Copies that are not the owner's keep the sets of earlier characters in their cache.
  if (!is_owned_here()) return;
  std::erase_if(_asset_cache,
                [&](const CacheEntry& e) { return e.path != active_path && is_character_anim_path(e.path); });
  if (sprite && sprite->frames && sprite_set_path_ != active_path) {
    sprite->frames.reset();
    sprite_set_path_.clear();
  }
}

// Looks first at the remembered reference, then for a child named "Hurtbox", and creates one only
// if both fail, so repeated calls reuse the same area. A missing shape child is added as well.
eng::Area* Player::_ensure_hurtbox() {
  eng::Area* box = hurtbox_.get();
  if (!box) box = dynamic_cast<eng::Area*>(find("Hurtbox"));
  if (!box) {
    auto made = std::make_unique<eng::Area>("Hurtbox");
    made->collision_layer = eng::HURTBOX_MASK;
    made->collision_mask = 0;
    made->monitorable = true;
    box = add(std::move(made));
    box->set_owner_peer(owner_peer());
  }
  hurtbox_ = box->ref_as<eng::Area>();
  bool has_shape = false;
  for (eng::Node* n : box->children()) has_shape |= dynamic_cast<eng::CollisionShape*>(n) != nullptr;
  if (!has_shape) box->make_child<eng::CollisionShape>("Shape")->set_owner_peer(owner_peer());
  return box;
}

void Player::_sync_hurtbox_to_active_collider() {
  eng::Area* box = _ensure_hurtbox();
  const eng::CollisionShape* active = _active_collider();
  if (!active) return;
  eng::CollisionShape* target = nullptr;
  for (eng::Node* n : box->children())
    if ((target = dynamic_cast<eng::CollisionShape*>(n))) break;
  if (!target) return;
  target->shape = active->shape;
  target->position = active->position;
  // The hurtbox is three times as wide as the body's collider and just as high: a scale of (0.5,
  // 1) becomes (1.5, 1).
  target->scale = {3.0 * active->scale.x, active->scale.y};
}

}  // namespace game
