// Runs one page until the user leaves it: returns when currentPage changed
// (one up or down after PgUp or PgDn, -1 after ESC). Never clamps.
#pragma once

#include <cstdint>

#include "platform/console.h"
#include "settings/settings_store.h"

namespace kx73 {

void runPage(Console& console, SettingsStore& store, std::int16_t& currentPage);

}  // namespace kx73
