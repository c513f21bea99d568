// The catalogue against itself: every page-1 item and every field slot has a
// place of its own on the page body, every field its bracket, and the table
// pages walk each table once, in order, without a gap.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "catalogue/main_items.h"
#include "catalogue/table_pages.h"
#include "catalogue/text_tables.h"

namespace kx73 {
namespace {

TEST(MainItemRows, OnePlacePerItemDownEachHalf) {
  std::set<std::pair<int, ItemColumn>> places;
  int previousRow = 0;
  ItemColumn previousColumn = ItemColumn::Left;
  for (int item = 1; item <= lastPlacedItem; ++item) {
    const MainItemRow* row = mainItemRow(item);
    ASSERT_NE(row, nullptr) << item;
    EXPECT_GE(row->row, firstBodyRow) << item;
    EXPECT_LE(row->row, 22) << item;
    EXPECT_TRUE(places.insert({row->row, row->column}).second) << "item " << item << " shares its place";
    // Down the left half, then down the right half from the top.
    if (row->column == previousColumn) {
      EXPECT_EQ(row->row, previousRow + (item == 1 ? firstBodyRow : 1)) << item;
    } else {
      EXPECT_EQ(row->row, firstBodyRow) << item;
    }
    previousRow = row->row;
    previousColumn = row->column;
    EXPECT_EQ(row->help, item) << "help texts are numbered like the items";
    // Only texts are quoted in the file, and only texts open a text entry.
    EXPECT_EQ(row->quoted, row->change == ChangeRule::Emblem) << item;
    EXPECT_EQ(row->quoted, row->shown == ItemKind::Emblem) << item;
    if (row->change == ChangeRule::Wrap || row->change == ChangeRule::Number) {
      EXPECT_LT(row->low, row->high) << item;
      EXPECT_GE(row->above, row->low) << item;
      EXPECT_LE(row->above, row->high) << item;
    }
    EXPECT_EQ(row->change == ChangeRule::None, item > mainItemsInFile) << item;
  }
  EXPECT_EQ(mainItemRow(0), nullptr);
  EXPECT_EQ(mainItemRow(lastPlacedItem + 1), nullptr);
  EXPECT_EQ(mainItemFileLineEnds.back(), mainItemsInFile);
}

TEST(MainItemRows, ValuesStayInsideTheirHalf) {
  for (ItemColumn column : {ItemColumn::Left, ItemColumn::Right}) {
    const ItemColumnLayout& layout = columnLayout(column);
    EXPECT_LT(layout.markerColumn + 1, layout.valueColumn);
    EXPECT_LE(layout.valueColumn + static_cast<int>(layout.valueCells) - 1, 80);
    EXPECT_LT(layout.valueColumn + numberEntryCells - 1, layout.entryBlankingColumn);
  }
  // The left half's values end before the right half's values begin.
  const ItemColumnLayout& left = columnLayout(ItemColumn::Left);
  EXPECT_LT(left.valueColumn + static_cast<int>(left.valueCells) - 1, columnLayout(ItemColumn::Right).valueColumn);
}

struct TableCase {
  FieldKind kind;
  int firstPage;
  int lastPage;
  int elements;
};

// Each table page walks the next run of its table; the runs cover the
// table exactly, and every field on a page has cells of its own.
TEST(PageLayouts, WalkEachTableOnceWithoutOverlap) {
  const TableCase tables[] = {{FieldKind::Env, 2, 2, envEntriesOnPage},
                              {FieldKind::Com, 3, 11, comFieldCount},
                              {FieldKind::Pilot, 12, lastPage, pilotFieldCount}};
  for (const TableCase& t : tables) {
    int next = 1;
    for (int page = t.firstPage; page <= t.lastPage; ++page) {
      const PageLayout layout = pageLayout(page);
      EXPECT_EQ(layout.kind, t.kind) << page;
      EXPECT_EQ(fieldKindOfPage(page), t.kind) << page;
      EXPECT_EQ(layout.first, next) << page;
      std::map<int, std::set<int>> cells;  // row -> columns taken
      for (int k = layout.first; k <= layout.last; ++k) {
        const auto place = fieldPlacement(t.kind, k);
        ASSERT_TRUE(place) << page << " " << k;
        EXPECT_GE(place->row, firstBodyRow);
        EXPECT_LE(place->row, 22);
        EXPECT_GE(place->column, 1);
        EXPECT_LE(place->column + place->width - 1, 80) << page << " " << k;
        for (int c = place->column; c < place->column + place->width; ++c)
          EXPECT_TRUE(cells[place->row].insert(c).second) << "page " << page << " field " << k << " column " << c;
      }
      next = layout.last + 1;
    }
    EXPECT_EQ(next, t.elements + 1) << "the pages end with the table";
    EXPECT_FALSE(fieldPlacement(t.kind, t.elements + 1));
    EXPECT_FALSE(fieldPlacement(t.kind, 0));
  }
  EXPECT_EQ(envEntryFileLineEnds.back(), envEntriesOnPage - 1);
}

// What a table page draws around its fields, from the slots alone: every
// field inside its bracket, and no two of the brackets, labels, set
// headings and dividers on one cell of the page body.
TEST(PageLayouts, EveryFieldLiesInsideItsBracketAndNothingOverlaps) {
  std::size_t envLabelsUsed = 0;
  for (int page = 2; page <= lastPage; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const PageLayout layout = pageLayout(page);
    const SetHeading& heading = setHeading(layout.kind);
    std::map<int, std::set<int>> taken;  // row -> columns drawn
    auto take = [&](int row, int column, int cells, const std::string& what) {
      EXPECT_GE(row, firstBodyRow) << what;
      EXPECT_LE(row, lastBodyRow) << what;
      EXPECT_GE(column, 1) << what;
      EXPECT_LE(column + cells - 1, 80) << what;
      for (int c = column; c < column + cells; ++c)
        EXPECT_TRUE(taken[row].insert(c).second) << what << " overlaps at row " << row << " column " << c;
    };
    for (int k = layout.first; k <= layout.last; ++k) {
      const std::string what = "field " + std::to_string(k);
      const auto shown = slotOnPage(layout.kind, k);
      ASSERT_TRUE(shown) << what;
      const FieldPlace& place = shown->place;
      const Bracket& bracket = shown->slot->bracket;
      EXPECT_GT(place.column, bracket.column) << what;
      EXPECT_LT(place.column + place.width - 1, bracket.lastColumn()) << what;
      take(place.row, bracket.column, bracket.inside + 2, what + "'s bracket");
      if (const SlotLabel& label = shown->slot->label; label.n != 0) {
        ASSERT_LE(static_cast<std::size_t>(label.n), TextTables::EnvLabels.size()) << what;
        EXPECT_EQ(label.n, static_cast<int>(++envLabelsUsed)) << "labels are taken in their order";
        take(place.row - label.rowsAbove, label.column,
             static_cast<int>(TextTables::EnvLabels[static_cast<std::size_t>(label.n - 1)].size()), what + "'s label");
      }
      if (heading.label == nullptr) continue;
      if (shown->firstOfSet)
        take(shown->setRow, heading.labelColumn, static_cast<int>(heading.label->size()) + heading.numberCells,
             what + "'s set heading");
      if (shown->lastOfSet)
        take(shown->setRow + heading.dividerRowInSet, heading.dividerColumn, heading.dividerCells,
             what + "'s divider");
    }
  }
  EXPECT_EQ(envLabelsUsed, TextTables::EnvLabels.size()) << "every page-2 label has its place";
}

// The page-1 list names items 1..36, each category on the row of its first
// item, the right half's after "O".
TEST(MainItemRows, TheListLabelsEveryItemOfTheFileInItsHalf) {
  bool rightHalf = false;
  int item = 0;
  for (const std::string_view& token : TextTables::MainList) {
    if (token == "O") rightHalf = true;
    if (token.size() == 1) continue;
    const ItemLabels labels = itemLabels(item + 1);
    if (labels.category == &token) continue;  // the category, then its first item
    ++item;
    ASSERT_EQ(itemLabels(item).label, &token) << item;
    EXPECT_EQ(mainItemRow(item)->column, rightHalf ? ItemColumn::Right : ItemColumn::Left) << item;
  }
  EXPECT_EQ(item, mainItemsInFile);
  for (int other : {0, mainItemsInFile + 1, lastPlacedItem, lastPlacedItem + 1}) {
    EXPECT_EQ(itemLabels(other).label, nullptr) << other;
    EXPECT_EQ(itemLabels(other).category, nullptr) << other;
  }
  for (ItemColumn column : {ItemColumn::Left, ItemColumn::Right}) {
    const ItemColumnLayout& layout = columnLayout(column);
    EXPECT_LT(layout.categoryColumn, layout.markerColumn);
    EXPECT_LT(layout.markerColumn + 1, layout.labelColumn);
    EXPECT_LT(layout.labelColumn, layout.valueColumn);
  }
}

// Announcer n's name is the first field of its row of three on page 2.
TEST(PageLayouts, AnnouncerEntriesAreTheirRowsFirstFields) {
  for (int n = 1; n <= announcerCount; ++n) {
    const auto name = fieldPlacement(FieldKind::Env, announcerEntry(n));
    const auto before = fieldPlacement(FieldKind::Env, announcerEntry(n) - 1);
    const auto after = fieldPlacement(FieldKind::Env, announcerEntry(n) + 1);
    ASSERT_TRUE(name && before && after) << n;
    EXPECT_NE(before->row, name->row) << n;
    EXPECT_EQ(after->row, name->row) << n;
    EXPECT_LT(name->column, after->column) << n;
  }
}

}  // namespace
}  // namespace kx73
