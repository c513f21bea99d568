// Changes to page-1 values: steps with wrap-around, switches, and the
// entries of typed numbers and emblem texts.
#pragma once

#include <string_view>

#include "platform/console.h"
#include "settings/settings_store.h"

namespace kx73 {

// change: "-1", "+1" or one digit "0".."9". The value is drawn again in the
// colour in force after every change.
void changeMainValue(Console& console, SettingsStore& store, int item, std::string_view change);

}  // namespace kx73
