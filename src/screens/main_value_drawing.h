// Drawing a page-1 value at its place.
#pragma once

#include "catalogue/main_items.h"
#include "platform/console.h"
#include "settings/settings_store.h"

namespace kx73 {

// Writes the display of one item at its place, in the colour in force
// unless the value has its own. The page sets cyan first.
void showMainValue(Console& console, const SettingsStore& store, int item);

}  // namespace kx73
