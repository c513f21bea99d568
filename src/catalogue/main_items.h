// The page-1 items, one row each: where the item stands, how its value is
// shown and changed, which help text it has and whether the settings file
// holds it as a quoted text. Every layer that deals with page-1 items reads
// these rows; none of them knows an item by its number.
#pragma once

#include <array>
#include <cstddef>

#include "platform/text.h"

namespace kx73 {

// How a value is shown.
enum class ItemKind {
  Colour,         // a text colour 1..7, shown in its own colour
  Switch,         // ＯＮ / ＯＦＦ
  TurnInterval,   // every n turns, or never
  MessageShare,   // a percentage, or full display above 100
  Emblem,         // a text of its own
  Announcer,      // the number and the announcer's name
  MatchFormat,    // the format's name
  Count,          // a number in full-width digits
  Percentage,     // a percentage, or ＯＦＦ
  Field,          // the field's name
  SystemMessage,  // 内部 / 外部
  Digest,         // where the digest goes
  DeadPilot,      // what becomes of a dead pilot
  Unlabelled,     // past the file's items: the text as it is
};

// How a change key acts on a value.
enum class ChangeRule {
  Wrap,    // steps and digits add, wrapping at the ends of the range
  Switch,  // steps and digits add; only the lowest bit is kept
  Number,  // steps wrap to the other end; a digit opens a number entry
  Emblem,  // any change opens a text entry
  None,    // changes are ignored
};

enum class ItemColumn { Left, Right };

struct MainItemRow {
  ItemColumn column;
  int row;          // screen row of the marker and the value
  ItemKind shown;
  ChangeRule change;
  int low = 0;      // Wrap, Number: the range
  int high = 0;
  int above = 0;    // Wrap: what a result above high becomes
  int help = 0;     // number of its help text in the page-1 group
  bool quoted = false;
};

// The columns of one half of the page: the category labels, the marker, the
// item labels and the values.
struct ItemColumnLayout {
  int categoryColumn;
  int markerColumn;
  int labelColumn;
  int valueColumn;
  std::size_t valueCells;  // the value never passes valueColumn + valueCells - 1
  int entryBlankingColumn; // a number entry clears its old value up to here
};

// Items the file holds (1..36) and items the page can place (1..38: rows 21
// and 22 of the right half take the two after the file's, no label uses them).
inline constexpr int mainItemsInFile = 36;
inline constexpr int lastPlacedItem = 38;

// The settings file holds the page-1 items on four lines; the last item of
// each.
inline constexpr std::array<int, 4> mainItemFileLineEnds{5, 12, 18, mainItemsInFile};

// Cells of the two entries a change can open.
inline constexpr int numberEntryCells = 5;
inline constexpr int emblemEntryCells = 10;

// The page-1 list's labels of an item: its own, and its category's when the
// item is the first of its category (else nullptr); both nullptr for an item
// the list does not name. A label stands on the item's row.
struct ItemLabels {
  const std::string_view* category = nullptr;
  const std::string_view* label = nullptr;
};

// The tables behind the look-ups below, items 1..38 from index 0.
extern const std::array<MainItemRow, lastPlacedItem> mainItemRows;
extern const std::array<ItemLabels, lastPlacedItem> mainItemLabels;
extern const ItemColumnLayout leftColumnLayout;
extern const ItemColumnLayout rightColumnLayout;

// The look-ups are inline: the page asks them for every item it draws, the
// reader for every item it reads.
// The row of a placed item, nullptr for any other number.
inline const MainItemRow* mainItemRow(int item) {
  if (item < 1 || item > lastPlacedItem) return nullptr;
  return &mainItemRows[static_cast<std::size_t>(item - 1)];
}
inline const ItemColumnLayout& columnLayout(ItemColumn column) {
  return column == ItemColumn::Left ? leftColumnLayout : rightColumnLayout;
}
inline ItemLabels itemLabels(int item) {
  if (item < 1 || item > lastPlacedItem) return {};
  return mainItemLabels[static_cast<std::size_t>(item - 1)];
}

// Where an item's value stands; for an item the page cannot place, a row
// outside the page body.
struct ItemPlace {
  int row;
  int column;
};
ItemPlace itemPlace(int item);

}  // namespace kx73
