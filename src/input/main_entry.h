// Changes to page-1 values: steps with wrap-around, switches, and the
// entries of typed numbers and emblem texts.
#pragma once

#include "items/main_values.h"
#include "platform/console.h"
#include "settings/settings_store.h"

namespace kx73 {

// The value is drawn again in the colour in force after every change.
void changeMainValue(Console& console, SettingsStore& store, int item, ValueChange change);

}  // namespace kx73
