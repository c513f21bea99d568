// The one-line field editor: edits a copy of a text in place on the screen
// and returns it with the key that left the field.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console.h"
#include "platform/text.h"

namespace kx73 {

struct LineEdit {
  Text text;           // the edited text
  KeyText leavingKey;  // Up, Down, Enter, PgUp, PgDn or ESC
};

LineEdit editLine(Console& console, std::string_view text, int row, int column, int width);

// What the key that left a field does to the position and page counters of
// the table pages: Up: position - 1; Down, Enter: position + 1; PgUp:
// page - 1; PgDn: page + 1; ESC: page := -1.
void followLeavingKey(std::string_view leavingKey, std::int16_t& position, std::int16_t& page);

}  // namespace kx73
