/*
 * Prints one page-1 value as mainValueDisplay works it out from the store.
 */
#include "screens/main_value_drawing.h"

#include "items/main_values.h"

namespace kx73 {

void showMainValue(Console& console, const SettingsStore& store, int item) {
  const std::optional<ValueDisplay> display = mainValueDisplay(store, item);
  if (!display) return;
  console.placeCursor(display->place.row, display->place.column);
  // Not restored afterwards, so drawMainBody sets cyan again before each item's value.
  if (display->colour) console.setColour(*display->colour);
  console.printText(display->text.view());
  if (display->clearToColumn) console.moveToColumn(*display->clearToColumn);
}

}  // namespace kx73
