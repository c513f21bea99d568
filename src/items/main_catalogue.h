// The page-1 settings: what kind each item is, where its value stands, and
// how it is shown.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/console.h"
#include "settings/settings_store.h"

namespace kx73 {

enum class ItemKind {
  Colour,         // 1..5
  Switch,         // on/off items
  TurnInterval,   // 8
  MessageShare,   // 9
  Emblem,         // 11, 12
  Announcer,      // 13
  MatchFormat,    // 14
  Count,          // 15, 17, 18, 19
  Percentage,     // 21, 22
  Field,          // 27
  SystemMessage,  // 30
  Digest,         // 32
  DeadPilot,      // 34
  Unlabelled,     // above 36
};

ItemKind itemKind(int item);

struct ItemPlace {
  int row;
  int column;
};
// The value's place: (item + 2, 30) up to 18, (item - 16, 69) above.
ItemPlace itemPlace(int item);

// The text's first `cells` bytes as they can be shown: a double-byte
// character split by the cut leaves a blank in its last cell.
Text fitCells(std::string_view text, std::size_t cells);

// Writes the display of one item at its place. The caller has set colour 3.
void showMainValue(Console& console, const SettingsStore& store, int item);

}  // namespace kx73
