// Readable views of a Screen for test fixtures: rows as UTF-8, colours as
// one digit per cell. A cell that shows no CP932 character (a control byte,
// a lone lead byte, a pair that is no character) reads as U+FFFD, one per cell.
#pragma once

#include <string>
#include <string_view>

#include "platform/screen.h"

namespace kx73::test {

// The row's cells as UTF-8; a double-byte character gives one character for its two cells.
std::string rowUtf8(const Screen& screen, int row);
// `cells` cells of a row from `column` on, as UTF-8 (a double-byte character
// whose first half is in the run counts whole).
std::string cellsUtf8(const Screen& screen, int row, int column, int cells);
// Every row, joined by "\n".
std::string screenUtf8(const Screen& screen);
// One digit per cell, foreground colour ("7773333...").
std::string rowColours(const Screen& screen, int row);
// One digit per cell, background colour.
std::string rowBackgrounds(const Screen& screen, int row);

// A UTF-8 literal as CP932 bytes, for fixtures written in readable text.
// Throws std::invalid_argument when CP932 cannot hold it.
std::string cp932(std::string_view utf8);

}  // namespace kx73::test
