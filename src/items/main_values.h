// The values of page 1: what each one shows (its text and colour) and what a
// change key makes of it. Pure rules on the store; the drawing is the
// screens' and the entries that read a typed value are the input layer's.
#pragma once

#include <optional>
#include <string_view>

#include "catalogue/main_items.h"
#include "platform/text.h"
#include "settings/settings_store.h"

namespace kx73 {

// One value as the page shows it at its place.
struct ValueDisplay {
  ItemPlace place;
  Text text;                           // already cut to the room of its place
  std::optional<int> colour;           // its own colour; else the one in force
  std::optional<int> clearToColumn;    // the print position moves on to here
};

// The display of an item, nullopt when it shows nothing (no text in the
// store, or no place on the page).
std::optional<ValueDisplay> mainValueDisplay(const SettingsStore& store, int item);

// What a change text ("-1", "+1" or one digit) does to an item.
struct MainChange {
  enum class Entry { None, Number, Emblem };
  bool changes = false;  // false: the change is ignored
  Entry entry = Entry::None;
  Text value;            // Entry::None: the new value; otherwise the entry's first text
};
MainChange mainChangeOf(const SettingsStore& store, int item, std::string_view change);

// The value a number entry stores for what was typed: held at the nearer
// end of the item's range.
Text enteredNumber(int item, std::string_view typed);

}  // namespace kx73
