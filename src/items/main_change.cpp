// One change to one page-1 value. A step or an added digit wraps around to
// the other end of the item's range; a typed number is entered in place and
// held at the nearer end; a switch keeps only its lowest bit. Values are held
// as decimal texts in MainItems and redrawn after every change.
#include "items/main_change.h"

#include <cstdint>

#include "input/line_editor.h"
#include "items/main_catalogue.h"
#include "platform/text.h"

namespace kx73 {

namespace {

enum class ChangeRule { Wrap, Switch, Number, Emblem, None };

struct Change {
  ChangeRule rule;
  int low;
  int high;   // Wrap, Number
  int above;  // Wrap: what a result above high becomes
};

Change changeOf(int item) {
  switch (item) {
    case 1: case 2: case 3: case 4: case 5:
      return {ChangeRule::Wrap, 1, 7, 1};
    case 6: case 7: case 10: case 16: case 20: case 23: case 24: case 25: case 26:
    case 28: case 29: case 30: case 31: case 33: case 34: case 35: case 36:
      return {ChangeRule::Switch, 0, 1, 0};
    case 8: case 15: case 21: case 22:
      return {ChangeRule::Number, 0, 100, 0};
    case 9:
      return {ChangeRule::Number, 0, 101, 0};
    case 17: case 18: case 19:
      return {ChangeRule::Number, 0, 10000, 0};
    case 11: case 12:
      return {ChangeRule::Emblem, 0, 0, 0};
    case 13:
      return {ChangeRule::Wrap, 0, 8, 0};
    case 14:
      return {ChangeRule::Wrap, 1, 6, 1};
    case 27:
      return {ChangeRule::Wrap, 0, 5, 0};
    case 32:
      return {ChangeRule::Wrap, 0, 2, 0};
    default:
      return {ChangeRule::None, 0, 0, 0};
  }
}

// The entry's blanking column: the old value is cleared up to it.
int blankingColumn(int item) { return item <= 18 ? 46 : 79; }

}  // namespace

void changeMainValue(Console& console, SettingsStore& store, int item, std::string_view change) {
  const Change rule = changeOf(item);
  if (rule.rule == ChangeRule::None || item > store.mainCount || change.empty()) return;
  Text& value = store.MainItems.at(static_cast<std::size_t>(item));
  const ItemPlace place = itemPlace(item);
  // The entries' own counters: leaving an entry never moves the cursor or the page.
  std::int16_t scratchPosition = 0;
  std::int16_t scratchPage = 0;

  if (rule.rule == ChangeRule::Emblem) {
    console.placeCursor(place.row, place.column);
    // At most the field's ten cells and the blank behind them.
    console.printText(Text(fittingPrefix(value, 10)) + " ");
    value = editLine(console, value, place.row, place.column, 10, scratchPosition, scratchPage);
    showMainValue(console, store, item);
    return;
  }

  const int delta = toInt16(parseNumber(change));
  const int old = toInt16(parseNumber(value));
  int result = 0;
  switch (rule.rule) {
    case ChangeRule::Wrap:
      result = old + delta;
      if (result > rule.high) result = rule.above;
      if (result < rule.low) result = rule.high;
      break;
    case ChangeRule::Switch:
      result = (old + delta) & 1;
      break;
    case ChangeRule::Number:
      if (change[0] == '+' || change[0] == '-') {
        result = old + delta;
        if (result > rule.high) result = 0;
        if (result < 0) result = rule.high;
      } else {
        console.placeCursor(place.row, place.column);
        console.printText(change.substr(0, 1));
        console.moveToColumn(blankingColumn(item));
        Text entered = editLine(console, change.substr(0, 1), place.row, place.column, 5,
                                scratchPosition, scratchPage);
        result = remainder32(toInt32(parseNumber(entered)), 32767);
        if (result > rule.high) result = rule.high;
        if (result < 0) result = 0;
      }
      break;
    default:
      return;
  }
  // Without the sign blank, so that a changed value shows like a loaded one.
  value = trimmedDecimal(result);
  showMainValue(console, store, item);
}

}  // namespace kx73
