// Runs one page from a position until the user leaves it with a page key
// or ESC, and says how and from where.
#pragma once

#include "input/position.h"
#include "platform/console.h"
#include "settings/settings_store.h"

namespace kx73 {

// How the user left a page: PreviousPage, NextPage or Quit, and the
// position the key was pressed at.
struct PageExit {
  Move move;
  Position at;
};

// Draws page start.page and runs it from start.field (a field the page
// does not walk starts at its first).
PageExit runPage(Console& console, SettingsStore& store, const Position& start);

}  // namespace kx73
