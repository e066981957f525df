// This device's player file per world id: the local player's hotbar, inventory, selection, statistics, position.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/record.hpp"
#include "engine/core/types.hpp"
#include "engine/scene/node.hpp"

namespace game {

// What the player file uses of the hotbar and the inventory. Their nodes implement it and stand in the roles
// "hotbar" and "inventory"; a slot is a record {"id", "count", "meta"}.
class SaveSlots {
 public:
  virtual ~SaveSlots() = default;
  virtual int slot_count() const = 0;                 // `SLOT_COUNT`: 7 for the hotbar, 32 for the inventory
  virtual std::vector<eng::Record>& slots() = 0;
  virtual int* selected_slot() { return nullptr; }    // the hotbar's `selected`; none for the inventory
  virtual void queue_redraw() {}
  virtual std::optional<int64_t> stack_cap_for(int64_t /*item_id*/) const { return std::nullopt; }  // none: 64
  virtual std::optional<eng::Record> sanitize_slot(const eng::Record& /*slot*/) const { return std::nullopt; }
  // Items held outside the slots (the inventory's carry, what lies in the oven), written into copies of the
  // slots for the file as if they had been given back: the player file then never loses them.
  virtual void fold_held_into(std::vector<eng::Record>& /*hotbar_slots*/, std::vector<eng::Record>& /*own_slots*/) const {}
};

class PlayerSave final : public eng::Node {
 public:
  static constexpr const char* DIR = "player_saves";
  static constexpr double FLUSH_DELAY_SEC = 0.1;
  static constexpr int HOTBAR_SLOTS = 7;

  PlayerSave() : eng::Node("PlayerSave") {}
  void enter_tree() override;

  // A world id that is not a valid file name (see GameSession::is_valid_world_id) is refused by every call:
  // writes do nothing and reads give the defaults.
  void load_and_apply(std::string_view world_id);
  void queue_save();
  void save_now(std::string_view world_id);
  void set_last_pos(std::string_view world_id, eng::Vec2 pos);
  std::optional<eng::Vec2> get_last_pos(std::string_view world_id);
  void set_stats(std::string_view world_id, int64_t health, int64_t hunger, double saturation, double exhaustion,
                 int64_t oxygen, double absorption = -1.0);
  eng::Record get_stats(std::string_view world_id);

  bool flush_pending() const { return flush_pending_; }
  // What to tell the player on screen once their file for the world could not be read, then nothing.
  std::optional<std::string> take_unreadable_notice();

  // A file that cannot be read is kept beside its name as "<id>.json.unreadable-<n>" before anything is written.
  static constexpr const char* UNREADABLE_COPY_TAG = "unreadable";
  static constexpr const char* KEPT_NOTICE = "Your saved inventory could not be read. A copy was kept.";
  static constexpr const char* HELD_NOTICE = "Your saved inventory could not be read. It is left as it is.";

  static eng::Record default_stats();
  static eng::Record empty_slot();
  static eng::Record _sanitize_for_node(const SaveSlots* owner, const eng::Record& slot);
  static std::string _path(std::string_view world_id);

  eng::Record _read_or_default(std::string_view world_id);
  eng::Record _export_hotbar(SaveSlots& hotbar);
  eng::Record _export_inventory(SaveSlots& inventory);
  void _apply_slots_to_hotbar(SaveSlots& hotbar, const eng::Record& stored);
  void _apply_slots_to_inventory(SaveSlots& inventory, const eng::Record& stored);

 private:
  SaveSlots* find_slots(std::string_view role) const;
  bool usable_id(std::string_view world_id);
  // The file as an object, or nothing when there is none or it cannot be read (then kept aside first).
  std::optional<eng::Record> read_file(std::string_view world_id);
  void keep_unreadable(std::string_view world_id, const std::optional<std::string>& text);
  void write(std::string_view world_id, const eng::Record& j);
  void flush();

  // Ids whose unreadable file could not be copied: it is never written over in this run.
  std::set<std::string, std::less<>> held_ids_;
  // The text of each unreadable file already kept, so that one damage is copied and reported once.
  std::map<std::string, std::string, std::less<>> kept_texts_;
  std::optional<std::string> notice_;
  bool dirty_ = false;
  bool flush_pending_ = false;
};

}  // namespace game
