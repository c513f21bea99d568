// One change to one page-1 value. The rules are the items'; an entry is
// opened here, at the value's place, and whichever key leaves it, neither
// the marker nor the page moves.
#include "input/main_entry.h"

#include "catalogue/main_items.h"
#include "input/line_editor.h"
#include "items/main_values.h"
#include "screens/main_value_drawing.h"

namespace kx73 {

void changeMainValue(Console& console, SettingsStore& store, int item, ValueChange change) {
  MainChange next = mainChangeOf(store, item, change);
  if (!next.changes) return;
  Text& value = store.MainItems.at(static_cast<std::size_t>(item));
  const ItemPlace place = itemPlace(item);

  switch (next.entry) {
    case MainChange::Entry::None:
      value = std::move(next.value);
      break;
    case MainChange::Entry::Emblem:
      console.placeCursor(place.row, place.column);
      // At most the field's cells and the blank behind them.
      console.printText(Text(fittingPrefix(value, emblemEntryCells)) + " ");
      value = editLine(console, next.value, place.row, place.column, emblemEntryCells).text;
      break;
    case MainChange::Entry::Number: {
      console.placeCursor(place.row, place.column);
      console.printText(next.value);
      console.moveToColumn(columnLayout(mainItemRow(item)->column).entryBlankingColumn);
      const LineEdit typed = editLine(console, next.value, place.row, place.column, numberEntryCells);
      value = enteredNumber(item, typed.text);
      break;
    }
  }
  showMainValue(console, store, item);
}

}  // namespace kx73
