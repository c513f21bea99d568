// The one-line field editor: edits a copy of a text in place on the screen
// and returns it with the key that left the field.
#pragma once

#include <string_view>

#include "platform/console.h"
#include "platform/text.h"

namespace kx73 {

struct LineEdit {
  Text text;           // the edited text
  KeyText leavingKey;  // Up, Down, Enter, PgUp, PgDn or ESC
};

// Edits the line of `width` cells from (row, column); what the leaving key
// means is the caller's (moveOf for the table pages).
LineEdit editLine(Console& console, std::string_view text, int row, int column, int width);

}  // namespace kx73
