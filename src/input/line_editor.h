// The one-line field editor: edits a copy of a text in place on the screen;
// the keys that end the edit act through the position and page counters.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console.h"
#include "platform/text.h"

namespace kx73 {

// The longest start of `text` made of whole characters that fits in `cells`
// bytes: what a field of that width shows of a text longer than itself.
std::string_view fittingPrefix(std::string_view text, int cells);

// Up: position - 1; Down, Enter: position + 1; PgUp: page - 1; PgDn: page + 1;
// ESC: page := -1. Always returns the edited text.
Text editLine(Console& console, std::string_view text, int row, int column, int width,
              std::int16_t& position, std::int16_t& page);

}  // namespace kx73
