// The stack caps and the add rules of container slots.
#include "game/items/item_slot.hpp"

#include <gtest/gtest.h>

#include "game/items/tool_durability.hpp"
#include "game/world_model/items.hpp"

namespace game::items {
namespace {
namespace wm = world_model;
using eng::Record;

// Drives the slot functions on plain vectors of records, with no hotbar or panel around them. A
// test builds a container, adds to it with try_add or add_with_meta, and reads both the slots and
// the returned amount, which is what did not fit. space_for has to predict that same result
// without changing the container, so the tests compare it with real adds. The stack caps decide
// how far a slot fills, and sanitize_slot turns loose input into a well-formed record.
std::vector<Record> empty_slots(int n) { return std::vector<Record>(size_t(n), empty_slot()); }
// The meta key is written even when empty, because the tests compare whole records and a missing
// key would make two otherwise equal stacks differ.
Record stack(int64_t id, int64_t count, Record meta = Record::object()) {
  return {{"id", id}, {"count", count}, {"meta", meta}};
}

TEST(StackCap, FollowsToolsThenTableThenStackMax) {
  struct Case {
    int id;
    int cap;
  } cases[] = {
      {wm::ITEM_STONE, 64},          {wm::ITEM_ZOU, 16},           {wm::ITEM_VORBLITE_PEARL, 16},
      {wm::ITEM_VORBLITE_BOX, 1},    {wm::ITEM_SPYGLASS, 1},       {wm::ITEM_WOODEN_PICKAXE, 1},
      {wm::ITEM_VORBLITE_SWORD, 1},  {wm::ITEM_LIGHTER, 1},        {wm::ITEM_IRON_SHOVEL, 1},
      {999, 64},                     {wm::ITEM_CAKE, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // An id the catalogue does not know, such as 999, still gets a cap of 64 and not an error.
    EXPECT_EQ(stack_cap_for(c.id), c.cap);
    // In these cases a cap of 1 and a meta of its own go together: two items with different wear
    // could not share one count.
    EXPECT_EQ(is_meta_bearing(c.id), c.cap == 1);
  }
}

TEST(TryAdd, TopsUpThenFillsInIndexOrder) {
  auto slots = empty_slots(7);
  // 70 stones split into a full stack of 64 and a rest of 6 in the next slot.
  EXPECT_EQ(try_add(slots, wm::ITEM_STONE, 70), 0);
  EXPECT_EQ(slots[0], stack(wm::ITEM_STONE, 64));
  EXPECT_EQ(slots[1], stack(wm::ITEM_STONE, 6));

  slots = empty_slots(7);
  slots[3] = stack(wm::ITEM_ZOU, 10);
  std::vector<int> written;
  // Slot 3 holds 10 of at most 16, so it takes 6 of the 20 first; the other 14 then open slot 0.
  // The callback hears the index of a slot as it is written, which gives 3 before 0.
  EXPECT_EQ(try_add(slots, wm::ITEM_ZOU, 20, [&](int i) { written.push_back(i); }), 0);
  EXPECT_EQ(slot_count(slots[3]), 16);
  EXPECT_EQ(slots[0], stack(wm::ITEM_ZOU, 14));
  EXPECT_EQ(written, (std::vector<int>{3, 0}));
}

TEST(TryAdd, ToolsGetFreshDurabilityAndTheRestIsReturned) {
  auto slots = empty_slots(7);
  for (int i = 0; i < 5; ++i) slots[size_t(i)] = stack(wm::ITEM_DIRT, 64);
  // Five full dirt stacks leave slots 5 and 6 free, and a sword needs a slot to itself, so two of
  // the three enter and 1 comes back.
  EXPECT_EQ(try_add(slots, wm::ITEM_WOODEN_SWORD, 3), 1);
  const Record fresh = {{"max", 60}, {"dur", 60}, {"used", false}};
  EXPECT_EQ(slots[5], stack(wm::ITEM_WOODEN_SWORD, 1, fresh));
  EXPECT_EQ(slots[6], stack(wm::ITEM_WOODEN_SWORD, 1, fresh));
}

TEST(AddWithMeta, OnlyMetaBearingItemsKeepTheirMeta) {
  const Record worn = {{"max", 60}, {"dur", 12}, {"used", true}};
  auto slots = empty_slots(3);
  EXPECT_EQ(add_with_meta(slots, wm::ITEM_WOODEN_SWORD, 2, worn), 0);
  EXPECT_EQ(slots[0]["meta"], worn);
  EXPECT_EQ(slots[1]["meta"], worn);

  slots = empty_slots(3);
  // Unlike try_add, this call stores the empty meta as given and does not fill in durability.
  EXPECT_EQ(add_with_meta(slots, wm::ITEM_WOODEN_SWORD, 1, Record::object()), 0);
  EXPECT_EQ(slots[0]["meta"], Record::object());  // no durability until its first wear

  slots = empty_slots(3);
  slots[1] = stack(wm::ITEM_STONE, 60, Record{{"x", 1}});
  // Slot 1 goes from 60 to 64 with 4 of the 9, and the other 5 start slot 0. Stone bears no meta,
  // so the junk record is dropped there.
  EXPECT_EQ(add_with_meta(slots, wm::ITEM_STONE, 9, Record{{"junk", 1}}), 0);
  EXPECT_EQ(slots[1], stack(wm::ITEM_STONE, 64, Record{{"x", 1}}));  // a topped-up stack keeps its own
  EXPECT_EQ(slots[0], stack(wm::ITEM_STONE, 5));
}

TEST(Adds, FullContainerIsUnchangedAndBadAmountsChangeNothing) {
  auto slots = empty_slots(2);
  slots[0] = stack(wm::ITEM_SPYGLASS, 1);
  slots[1] = stack(wm::ITEM_STONE, 64);
  const auto before = slots;
  for (int id : {wm::ITEM_SPYGLASS, wm::ITEM_STONE, wm::ITEM_DIRT}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(try_add(slots, id, 5), 5);
    EXPECT_EQ(add_with_meta(slots, id, 5, Record::object()), 5);
    EXPECT_EQ(space_for(slots, id, 5), 0);
  }
  slots[1] = stack(wm::ITEM_STONE, 10);
  // A negative amount comes back unchanged, so a caller that computes amount minus rest gets 0
  // placed.
  EXPECT_EQ(try_add(slots, wm::ITEM_STONE, -5), -5);
  EXPECT_EQ(try_add(slots, wm::ITEM_STONE, 0), 0);
  EXPECT_EQ(slot_count(slots[1]), 10);
  EXPECT_EQ(before[0], slots[0]);
  // Ids outside the catalogue, as a peer or a file might name them, never enter.
  auto open = empty_slots(3);
  for (int64_t id : {int64_t(0), int64_t(-3), int64_t(wm::ITEM_COUNT), int64_t(999)}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(try_add(open, id, 4), 4);
    EXPECT_EQ(add_with_meta(open, id, 4, Record::object()), 4);
    EXPECT_EQ(space_for(open, id, 4), 0);
  }
  EXPECT_EQ(open, empty_slots(3));
}

TEST(SpaceFor, MatchesWhatTheAddsPlace) {
  const int ids[] = {wm::ITEM_STONE, wm::ITEM_ZOU, wm::ITEM_SPYGLASS, wm::ITEM_IRON_PICKAXE, 500};
  std::vector<Record> layouts[3] = {empty_slots(7), empty_slots(7), empty_slots(7)};
  layouts[1][2] = stack(wm::ITEM_ZOU, 15);
  layouts[1][4] = stack(wm::ITEM_STONE, 1);
  // Dirt matches none of the tested ids, so slot 6 is the sole opening: 200 stones, for example,
  // place 64.
  for (auto& s : layouts[2]) s = stack(wm::ITEM_DIRT, 3);
  layouts[2][6] = empty_slot();
  for (const auto& layout : layouts)
    for (int id : ids)
      for (int amount : {1, 2, 7, 63, 64, 65, 200, 1000}) {
        SCOPED_TRACE(std::to_string(id) + " x" + std::to_string(amount));
        // Both adds change their container, so they get separate copies and start from the same
        // layout.
        auto a = layout, b = layout;
        const int space = space_for(layout, id, amount);
        EXPECT_LE(space, amount);
        EXPECT_EQ(amount - try_add(a, id, amount), space);
        EXPECT_EQ(amount - add_with_meta(b, id, amount, Record::object()), space);
      }
  auto slots = empty_slots(7);
  slots[0] = stack(wm::ITEM_STONE, 1);
  EXPECT_EQ(space_for(slots, wm::ITEM_SPYGLASS, 10), 6);  // a cap-1 item: one per empty slot
}

TEST(SanitizeSlot, IsADeepNormalisedCopy) {
  const Record src = {{"id", 3.0}, {"meta", {{"box", {{"slots", {1, 2}}}}}}};
  Record out = sanitize_slot(src);
  EXPECT_EQ(out["id"], 3);
  EXPECT_TRUE(out["id"].is_number_integer());
  EXPECT_EQ(out["count"], 0);
  // Writes deep inside the copy; if the nested meta were shared with the source, the next check
  // would see 99.
  out["meta"]["box"]["slots"][0] = 99;
  EXPECT_EQ(src["meta"]["box"]["slots"][0], 1);
  EXPECT_EQ(sanitize_slot(Record{{"id", 5}, {"count", 2}})["meta"], Record::object());
  EXPECT_EQ(sanitize_slot(Record("junk")), empty_slot());
  EXPECT_EQ(slot_count(sanitize_slot(stack(wm::ITEM_STONE, 500))), 500);  // not clamped here
}

}  // namespace
}  // namespace game::items
