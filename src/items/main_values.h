// The values of page 1: what each one shows (its text and colour) and what a
// change key makes of it. Pure rules on the store; the drawing is the
// screens' and the entries that read a typed value are the input layer's.
#pragma once

#include <optional>
#include <string_view>

#include "catalogue/main_items.h"
#include "platform/console.h"
#include "platform/text.h"
#include "settings/settings_store.h"

namespace kx73 {

// One value as the page shows it at its place.
struct ValueDisplay {
  // The display of a placed item that the store holds (see mainValueDisplay).
  ValueDisplay(const SettingsStore& store, int item, const MainItemRow& row);
  ItemPlace place;
  RoomText text;                       // already cut to the room of its place
  std::optional<Colour> colour;        // its own colour; else the one in force
  std::optional<int> clearToColumn;    // the print position moves on to here
};

// The display of an item, nullopt when it shows nothing (no text in the
// store, or no place on the page).
std::optional<ValueDisplay> mainValueDisplay(const SettingsStore& store, int item);

// A change key of page 1: one step down or up, or a digit typed.
struct ValueChange {
  enum class Kind { Step, Digit };
  Kind kind;
  int amount;  // a step: -1 or +1; a digit: 0..9
  bool operator==(const ValueChange&) const = default;
};
inline constexpr ValueChange stepDown{ValueChange::Kind::Step, -1};
inline constexpr ValueChange stepUp{ValueChange::Kind::Step, +1};
constexpr ValueChange typedDigit(int digit) { return {ValueChange::Kind::Digit, digit}; }

// What a change does to an item: a digit adds like a step, except on a
// number item, where it opens the number entry.
struct MainChange {
  enum class Entry { None, Number, Emblem };
  bool changes = false;  // false: the change is ignored
  Entry entry = Entry::None;
  Text value;            // Entry::None: the new value; otherwise the entry's first text
};
MainChange mainChangeOf(const SettingsStore& store, int item, ValueChange change);

// The value a number entry stores for what was typed: held at the nearer
// end of the item's range.
Text enteredNumber(int item, std::string_view typed);

}  // namespace kx73
