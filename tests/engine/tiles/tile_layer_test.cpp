// Tile layer storage, cell <-> position conversion, collision flags and visible-cell drawing.
#include "engine/tiles/tile_layer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/context.hpp"
#include "support/test_support.hpp"

namespace {

using eng::Rect2;
using eng::Rect2i;
using eng::TileLayer;
using eng::TileSet;
using eng::Vec2;
using eng::Vec2i;

// Checks TileLayer by writing cells and reading them back, converting positions both ways, and
// drawing into a DrawList whose commands are counted and compared. The layers share the shape
// built here: tiles of 74 by 74 pixels and one atlas, source 0, of 8 by 8 tiles, so atlas columns
// and rows run from 0 to 7. Most tests use a layer standing alone; the two about world and screen
// positions hang it in a Context's tree, because there the parents' transforms matter. Expected
// numbers are multiples of 74, or of 37 for centres.
std::shared_ptr<TileSet> make_tile_set() {
  auto ts = std::make_shared<TileSet>(Vec2i{74, 74});
  ts->add_atlas(std::make_shared<eng::Texture>(eng::Image(8 * 74, 8 * 74)));
  return ts;
}

TEST(TileLayerCells, LocalToCellFloorsPerAxisWithBordersGoingRightAndDown) {
  TileLayer layer("L", make_tile_set());
  struct Row { Vec2 local; Vec2i cell; };
  // A cell owns its left and top borders: 74 / 74 is 1 and gives cell 1, while 73.999 stays in
  // cell 0. Below zero the division has to floor, not truncate: -0.5 / 74 would truncate to 0, yet
  // the row expects -1. Likewise -74 is still in cell -1, and -74.001 is already in -2.
  const Row rows[] = {
      {{0, 0}, {0, 0}},         {{-1, -1}, {-1, -1}},      {{74, 74}, {1, 1}},   {{73.999, 73.999}, {0, 0}},
      {{-74, -74}, {-1, -1}},   {{-74.001, 0}, {-2, 0}},   {{148, -0.5}, {2, -1}}, {{-0.0001, 147.9}, {-1, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.local.x << "," << r.local.y);
    EXPECT_EQ(layer.local_to_cell(r.local), r.cell);
  }
}

TEST(TileLayerCells, CellToLocalIsTheCentreAndRoundTrips) {
  TileLayer layer("L", make_tile_set());
  const Vec2i cells[] = {{0, 0}, {-1, 2}, {5, -7}, {-40, -33}};
  for (Vec2i c : cells) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // The centre is half a tile, 37, past the cell's corner. Cell {-1, 2} gives (-37, 185), and
    // -37 / 74 floors back to -1, so the way back holds for negative cells too.
    EXPECT_EQ(layer.cell_to_local(c), Vec2(74.0 * c.x + 37, 74.0 * c.y + 37));
    EXPECT_EQ(layer.local_to_cell(layer.cell_to_local(c)), c);
  }
}

TEST(TileLayerCells, WorldConversionGoesThroughTheLayerTransform) {
  auto clock = std::make_shared<eng::FakeClock>();
  eng::Context ctx(testsupport::headless_options(clock));
  auto* root = ctx.tree().change_screen_now(std::make_unique<eng::Entity2D>("World"));
  auto* holder = root->make_child<eng::Entity2D>("Holder");
  holder->position = {100, 50};
  auto* layer = holder->make_child<TileLayer>("L", make_tile_set());
  layer->scale = {2, 2};
  // With the holder at (100, 50) and a scale of 2, a cell covers 148 world units. The x of 248
  // becomes (248 - 100) / 2 = 74, the left border of cell 1; in the next check 99 becomes -0.5 and
  // floors to -1.
  EXPECT_EQ(layer->world_to_cell({100 + 148, 50}), Vec2i(1, 0));
  EXPECT_EQ(layer->world_to_cell({99, 49}), Vec2i(-1, -1));
  EXPECT_EQ(layer->cell_to_world({1, 0}), Vec2(100 + 111 * 2, 50 + 37 * 2));
  // The rectangle carries the scale in both place and size: cell -1 starts at -74 * 2 + 100 = -48
  // and is 148 wide.
  EXPECT_EQ(layer->cell_rect_world({-1, 0}), Rect2(100 - 148, 50, 148, 148));
}

TEST(TileLayerStorage, SetReadAndEraseAcrossBlocksAndSigns) {
  TileLayer layer("L", make_tile_set());
  // The coordinates lie on both sides of zero and of multiples of 32, with one pair far out, so a
  // mistake in splitting a negative coordinate would land a cell in the wrong place.
  const Vec2i cells[] = {{0, 0}, {-1, -1}, {-33, 31}, {31, -32}, {32, 32}, {-32, -33}, {100000, -100000}};
  int n = 0;
  for (Vec2i c : cells) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(layer.cell_source(c), -1);
    // With n from 0 to 6 no two cells get the same atlas tile: n = 1 stores {1, 4} with
    // alternative 1, n = 6 stores {6, 1} with alternative 0. A value read from another cell's slot
    // would therefore show.
    layer.set_cell(c, 0, {n % 8, (n + 3) % 8}, n % 2);
    EXPECT_EQ(layer.cell_source(c), 0);
    EXPECT_EQ(layer.cell_atlas(c), Vec2i(n % 8, (n + 3) % 8));
    EXPECT_EQ(layer.cell_alt(c), n % 2);
    ++n;
  }
  EXPECT_EQ(layer.used_cell_count(), std::size(cells));
  // Neighbours of stored cells stay empty: no aliasing between blocks.
  EXPECT_EQ(layer.cell_source({-2, -1}), -1);
  EXPECT_EQ(layer.cell_source({-1, 0}), -1);
  EXPECT_EQ(layer.cell_source({1, 0}), -1);

  struct Erase { const char* how; Vec2i cell; };
  // The text picks the branch taken below. All three routes must end in the same empty state, with
  // source, atlas and alternative reading -1; the {2, 2} passed along with source -1 leaves no
  // trace.
  const Erase erases[] = {{"erase_cell", {0, 0}}, {"source -1", {-1, -1}}, {"atlas -1,-1", {-33, 31}}};
  for (const Erase& e : erases) {
    SCOPED_TRACE(e.how);
    if (std::string_view(e.how) == "erase_cell") layer.erase_cell(e.cell);
    else if (std::string_view(e.how) == "source -1") layer.set_cell(e.cell, -1, {2, 2});
    else layer.set_cell(e.cell, 0, {-1, -1});
    EXPECT_EQ(layer.cell_source(e.cell), -1);
    EXPECT_EQ(layer.cell_atlas(e.cell), Vec2i(-1, -1));
    EXPECT_EQ(layer.cell_alt(e.cell), -1);
  }
  EXPECT_EQ(layer.used_cell_count(), std::size(cells) - 3);
}

// A column written in one go leaves the layer, its count, its revision and its signals as cell by cell would:
// across block borders, over cells already set, with erasures and values the cells cannot hold.
TEST(TileLayerStorage, AColumnWrittenAtOnceIsTheSameAsCellByCell) {
  // These 40 entries are longer than 32 rows, so from each top below the column crosses a multiple
  // of 32. Entry 2 erases a filled cell, entry 11 erases an empty one, entry 3 holds a column
  // number too large to store, and entry 5 rewrites a cell.
  const std::vector<Vec2i> atlas = {{1, 1}, {2, 3}, {-1, -1}, {300, 0}, {4, 4}, {0, 0}, {7, 7}, {1, 2}, {3, 3},
                                    {2, 2}, {5, 1}, {-1, -1}, {6, 0}, {0, 5}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                    {5, 5}, {6, 6}, {7, 7}, {0, 1}, {1, 0}, {2, 1}, {1, 2}, {3, 0}, {0, 3},
                                    {4, 1}, {1, 4}, {5, 2}, {2, 5}, {6, 3}, {3, 6}, {7, 4}, {4, 7}, {0, 0},
                                    {1, 1}, {2, 2}, {3, 3}, {4, 4}};
  for (Vec2i top : {Vec2i{-70, -40}, Vec2i{5, 0}, Vec2i{31, 29}, Vec2i{-1, -33}}) {
    SCOPED_TRACE(testing::Message() << top.x << "," << top.y);
    TileLayer one("One", make_tile_set()), each("Each", make_tile_set());
    for (TileLayer* l : {&one, &each}) {
      l->set_cell({top.x, top.y + 2}, 0, {3, 3}, 1);  // erased by the column
      l->set_cell({top.x, top.y + 5}, 0, {2, 2}, 1);  // rewritten with alternative 0
    }
    std::vector<Vec2i> seen_one, seen_each;
    // Connected after the two preset cells are written, so the lists hold just what the column
    // itself changes, in order.
    one.cell_changed.connect([&](Vec2i c) { seen_one.push_back(c); });
    each.cell_changed.connect([&](Vec2i c) { seen_each.push_back(c); });
    one.set_column(top, 0, atlas);
    for (size_t i = 0; i < atlas.size(); ++i) each.set_cell({top.x, top.y + int(i)}, 0, atlas[i], 0);
    EXPECT_EQ(one.used_cell_count(), each.used_cell_count());
    EXPECT_EQ(one.revision(), each.revision());
    EXPECT_EQ(seen_one, seen_each);
    // Two rows beyond either end are compared as well, which would show a column written too far.
    for (int y = top.y - 2; y < top.y + int(atlas.size()) + 2; ++y) {
      const Vec2i c{top.x, y};
      EXPECT_EQ(one.cell_source(c), each.cell_source(c)) << y;
      EXPECT_EQ(one.cell_atlas(c), each.cell_atlas(c)) << y;
      EXPECT_EQ(one.cell_alt(c), each.cell_alt(c)) << y;
    }
  }
}

TEST(TileLayerStorage, ValuesTheCellCannotHoldLeaveItUnchanged) {
  TileLayer layer("L", make_tile_set());
  layer.set_cell({3, 3}, 0, {1, 2}, 0);
  // A refusal covers the whole call: the valid parts, such as atlas {1, 1} beside source 200, are
  // not applied either.
  layer.set_cell({3, 3}, 200, {1, 1}, 0);
  layer.set_cell({3, 3}, 0, {300, 1}, 0);
  layer.set_cell({3, 3}, 0, {1, 1}, 999);
  EXPECT_EQ(layer.cell_atlas({3, 3}), Vec2i(1, 2));
  EXPECT_EQ(layer.used_cell_count(), 1u);
}

TEST(TileLayerStorage, ChangesBumpTheRevisionAndSignalTheCell) {
  TileLayer layer("L", make_tile_set());
  std::vector<Vec2i> seen;
  layer.cell_changed.connect([&](Vec2i c) { seen.push_back(c); });
  uint64_t r0 = layer.revision();
  layer.set_cell({1, 2}, 0, {0, 0});
  layer.erase_cell({1, 2});
  layer.erase_cell({1, 2});  // already empty: no change
  // Compared with the starting value, as the number a new layer begins at is not assumed. The set
  // and the first erase add one each.
  EXPECT_EQ(layer.revision(), r0 + 2);
  EXPECT_EQ(seen, (std::vector<Vec2i>{{1, 2}, {1, 2}}));
}

TEST(TileLayerCollision, EveryTileCollidesUnlessTheDataSaysOtherwise) {
  auto ts = make_tile_set();
  eng::AtlasSource* src = ts->atlas(0);
  // The flag belongs to one alternative of a tile. Turning it off for alternative 0 of {1, 1}
  // leaves alternative 1, added below by a count of 2, colliding as new tiles do.
  src->set_collides({1, 1}, 0, false);
  src->set_collides({4, 5}, 0, false);
  src->set_alternative_count({1, 1}, 2);
  TileLayer layer("L", ts);
  struct Row { const char* what; Vec2i atlas; int alt; bool collides; };
  const Row rows[] = {
      {"plain tile", {0, 0}, 0, true},        {"cave wall", {1, 1}, 0, false},
      {"cave wall alternative", {1, 1}, 1, true}, {"water", {4, 5}, 0, false},
      {"missing alternative", {0, 0}, 1, false},  {"outside the grid", {8, 0}, 0, false},
  };
  int x = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Each row writes its own cell. A cell may name a tile the set lacks, such as column 8 of an
    // 8-column atlas or an alternative never added; it then simply does not collide.
    layer.set_cell({x, 0}, 0, r.atlas, r.alt);
    EXPECT_EQ(layer.cell_collides({x, 0}), r.collides);
    ++x;
  }
  EXPECT_FALSE(layer.cell_collides({-5, -5}));      // empty
  // Cell {0, 0} still holds the plain tile from the first row, which collides under the default
  // mask, so the mask alone makes this false.
  EXPECT_FALSE(layer.cell_collides({0, 0}, 1u << 7));  // terrain is on bit 0 only
  EXPECT_FALSE(ts->has_tile(0, {8, 0}));
  EXPECT_EQ(src->region({3, 2}), Rect2i(222, 148, 74, 74));
}

TEST(TileLayerDrawing, DrawsOnlyTheCellsInTheViewOneTexturePerTile) {
  auto ts = make_tile_set();
  TileLayer layer("L", ts);
  // Adding 50 keeps the remainder at 0 or more. In C++ -1 % 8 is -1, and an atlas of {-1, -1}
  // would erase the cell.
  for (int y = -50; y < 50; ++y)
    for (int x = -50; x < 50; ++x) layer.set_cell({x, y}, 0, {(x + 50) % 8, (y + 50) % 8});
  layer.erase_cell({2, 2});

  struct Row { const char* what; Rect2 view; int commands; };
  // 1280 / 74 is 17.3 and 720 / 74 is 9.7, so 18 by 10 cells are touched, less the erased {2, 2}.
  // Moved by -37, the view spans columns -1 to 16 and rows -1 to 9, hence 11 rows. A view ending
  // exactly on a border does not touch the next cell.
  const Row rows[] = {
      {"aligned 1280x720", {0, 0, 1280, 720}, 18 * 10 - 1},
      {"offset by half a cell", {-37, -37, 1280, 720}, 18 * 11 - 1},
      {"one cell exactly", {74, 74, 74, 74}, 1},
      {"past the used cells", {50 * 74, 0, 740, 740}, 0},
      {"empty view", {0, 0, 0, 0}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The lambda refers to r, so it is good for this pass only: the next pass replaces it, and it
    // is cleared before the full draw.
    layer.view_provider = [&] { return std::optional<Rect2>(r.view); };
    eng::DrawList dl;
    layer.draw(dl);
    EXPECT_EQ(int(dl.commands().size()), r.commands);
    for (const auto& cmd : dl.commands()) {
      ASSERT_EQ(cmd.kind, eng::DrawCommand::Kind::Texture);
      EXPECT_TRUE(cmd.rect.intersects(r.view));
      EXPECT_EQ(cmd.texture, ts->atlas(0)->texture);
      // A command's rectangle starts at its cell's top-left corner, which belongs to that cell, so
      // the position leads back to the cell and its atlas tile.
      Vec2i c = layer.local_to_cell(cmd.rect.position);
      EXPECT_EQ(cmd.src, ts->atlas(0)->region(layer.cell_atlas(c)));
      EXPECT_EQ(cmd.rect.size, Vec2(74, 74));
    }
  }
  layer.view_provider = nullptr;
  eng::DrawList all;
  layer.draw(all);
  EXPECT_EQ(all.commands().size(), 100u * 100u - 1);
}

TEST(TileLayerDrawing, TheViewIsTakenInTheLayersScreenCoordinates) {
  auto clock = std::make_shared<eng::FakeClock>();
  eng::Context ctx(testsupport::headless_options(clock));
  auto* root = static_cast<eng::Entity2D*>(ctx.tree().change_screen_now(std::make_unique<eng::Entity2D>("World")));
  root->position = {740, 0};
  auto* layer = root->make_child<TileLayer>("L", make_tile_set());
  for (int x = 0; x < 20; ++x) layer->set_cell({x, 0}, 0, {0, 0});
  // The root stands at x = 740, so this view covers 370 to 518 in the layer's own coordinates:
  // cells 5 and 6. The commands keep the layer's coordinates, 370 and 444, without the root's
  // offset.
  layer->view_provider = [] { return std::optional<Rect2>(Rect2(740 + 5 * 74, 0, 74 * 2, 74)); };
  eng::DrawList dl;
  layer->draw(dl);
  ASSERT_EQ(dl.commands().size(), 2u);
  EXPECT_EQ(dl.commands()[0].rect, Rect2(5 * 74, 0, 74, 74));
  EXPECT_EQ(dl.commands()[1].rect, Rect2(6 * 74, 0, 74, 74));
}

TEST(TileLayerDrawing, CellsAtTheEndsOfTheIntRangeAreKeptAndDrawnWithoutOverflow) {
  // A damaged save once put cells here, and the walk towards them never ended.
  constexpr int MAX = std::numeric_limits<int>::max(), MIN = std::numeric_limits<int>::min();
  TileLayer layer("L", make_tile_set());
  const Vec2i cells[] = {{MAX, MAX}, {MIN, MIN}, {MAX, MIN}, {0, 0}};
  for (Vec2i c : cells) layer.set_cell(c, 0, {1, 1});
  for (Vec2i c : cells) EXPECT_EQ(layer.cell_atlas(c), (Vec2i{1, 1}));
  eng::DrawList all;
  layer.draw(all);
  EXPECT_EQ(all.commands().size(), 4u);
  struct Row { const char* what; Rect2 view; size_t commands; };
  // The far-corner view starts 10 units before cell MAX and so also touches column and row MAX -
  // 1, which are empty. The product is taken in double because MAX * 74 does not fit an int.
  const Row rows[] = {
      {"a view over everything", Rect2(-1e300, -1e300, 2e300, 2e300), 4},
      {"a view at the far corner", Rect2(double(MAX) * 74 - 10, double(MAX) * 74 - 10, 1280, 720), 1},
      {"a view past the far corner", Rect2(1e20, 1e20, 1280, 720), 0},
      {"a view that is not a number", Rect2(std::nan(""), 0, 1280, 720), 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    layer.view_provider = [&] { return std::optional<Rect2>(r.view); };
    eng::DrawList dl;
    layer.draw(dl);
    EXPECT_EQ(dl.commands().size(), r.commands);
  }
  // Conversions of far positions land on the range's ends instead of wrapping round.
  EXPECT_EQ(layer.local_to_cell({1e300, -1e300}), (Vec2i{MAX, MIN}));
  Rect2i huge = layer.cells_touching_world(Rect2(-1e300, -1e300, 2e300, 2e300));
  EXPECT_EQ(huge.position, (Vec2i{MIN, MIN}));
  // From MIN to MAX there are 4294967296 cells, more than an int can count, so the size stops at
  // MAX.
  EXPECT_EQ(huge.size, (Vec2i{MAX, MAX}));
}

TEST(TileLayerDrawing, FarApartBlocksCostWhatIsLoadedNotTheSpaceBetween) {
  // A player sent to the world's far end: the ground holds blocks at both places.
  TileLayer layer("L", make_tile_set());
  for (int x = 0; x < 64; ++x) {
    layer.set_cell({x, 40}, 0, {0, 0});
    // -8388608 * 64 is -536870912, which still fits an int. The two runs of 64 cells give the 128
    // commands expected below.
    layer.set_cell({-8388608 * 64 + x, 40}, 0, {0, 0});
  }
  eng::DrawList all;
  layer.draw(all);
  EXPECT_EQ(all.commands().size(), 128u);
  // A view reaching over both (zoomed far out) draws the same cells, block by block.
  layer.view_provider = [] { return std::optional<Rect2>(Rect2(-8388608.0 * 64 * 74, 0, 8388608.0 * 64 * 74 * 2, 74 * 64)); };
  eng::DrawList wide;
  layer.draw(wide);
  EXPECT_EQ(wide.commands().size(), 128u);
}

}  // namespace
