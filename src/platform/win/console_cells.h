// A Screen as Windows console cells: the character and attributes of each
// CHAR_INFO that WriteConsoleOutputW takes, row by row. Pure and portable,
// so the same table tests run on every build.
//
// A double-byte character fills its two cells with the same character, the
// first marked as the leading half and the second as the trailing half, so
// the console gives it two cells whatever its font says. What is no
// character (a control byte, a lead byte cut off from its trail byte, a
// pair that CP932 does not define) shows as "?" in reverse colours, one per
// cell, as the terminal renderer shows it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace kx73 {

// Attribute bits (the values of FOREGROUND_BLUE and so on).
namespace cellAttribute {
inline constexpr std::uint16_t leadingHalf = 0x0100;   // COMMON_LVB_LEADING_BYTE
inline constexpr std::uint16_t trailingHalf = 0x0200;  // COMMON_LVB_TRAILING_BYTE
}  // namespace cellAttribute

struct ConsoleCell {
  char16_t character = u' ';
  std::uint16_t attributes = 0x07;
  bool operator==(const ConsoleCell&) const = default;
};

// The console attribute of colour on background. The palette numbers are
// the console's own colour bits (1 blue, 2 green, 4 red), so colour 6 is
// the console's yellow and 7 its white, at normal intensity as on the
// terminal.
std::uint16_t consoleAttributes(int colour, int background);

// Every cell of the screen, row 1 first, 80 to a row.
std::vector<ConsoleCell> consoleCells(const Screen& screen);

}  // namespace kx73
