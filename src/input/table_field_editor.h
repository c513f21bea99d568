// Editing one field of pages 2 to 39 at its drawn place, with the trailing
// backslash of directory fields.
#pragma once

#include <cstdint>

#include "platform/console.h"
#include "platform/text.h"

namespace kx73 {

void editTableField(Console& console, Text& text, std::int16_t& position, std::int16_t& page);

}  // namespace kx73
