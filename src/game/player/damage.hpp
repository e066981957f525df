// Damage, hurt, death and respawn of a player object: the pipeline on the owner's machine, the effects every
// peer plays, the relays through the host, and the player object's remote calls of the statistics.
#pragma once
#include "engine/core/types.hpp"
#include "engine/net/rpc_table.hpp"

namespace eng {
class Entity2D;
}

namespace game {

class Player;

void apply_damage(Player& p, int amount);
void enter_hurt(Player& p);
void set_dead_collisions_frozen(Player& p, bool freeze);
void die(Player& p);
void play_death_fx(Player& p, eng::Vec2 pos, bool flip_left);
void kill_death_fx_tweens(Player& p);
void finish_respawn_enable_and_clear(Player& p);
void restore_snap_after_respawn(Player& p);
void clear_inventory_local(Player& p);

// Remote calls on the player object (bound by bind_vitals_rpcs).
void cli_receive_damage(Player& p, int amount, eng::Vec2 impulse);
// Host: damage with a knock-back to the player's owner; the host's bound on the owner's movement allows the
// knock-back's speed for a while.
void send_damage(eng::Entity2D& victim, int amount, eng::Vec2 impulse);
void cli_do_death_fx(Player& p, eng::Vec2 pos, bool flip_left);
void cli_sync_reset_visuals(Player& p);
void cli_mark_alive(Player& p, eng::Vec2 spawn_pos);
void cli_respawn_at(Player& p, eng::Vec2 spawn_pos, int reset_health = 10, int reset_hunger = 10,
                    bool keep_inventory = false);
void srv_relay_death_fx(Player& p, eng::Vec2 pos, bool flip_left);
void srv_relay_respawn_fx_reset(Player& p);
void srv_relay_respawn_state(Player& p, eng::Vec2 spawn_pos);
void cli_add_exhaustion(Player& p, double amount);
void cli_apply_stats(Player& p, const eng::Record& s);

void bind_vitals_rpcs(eng::RpcTable<Player>& t);

}  // namespace game
