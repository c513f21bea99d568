// Screen cells to console cells. A cell is looked at with its neighbour: a
// first half whose second half is missing (a grid edited by hand, never the
// console's own rules) is no character, and a second half whose first half
// is missing is a blank.
#include "platform/win/console_cells.h"

#include "platform/encoding.h"

namespace kx73 {

namespace {

constexpr char16_t placeholder = u'?';

// The one UTF-16 unit of a CP932 character, or 0 for what is no printable
// character. CP932 lies within the Basic Multilingual Plane.
char16_t characterOf(const Cell& cell, bool pair) {
  const char bytes[] = {static_cast<char>(cell.lead), static_cast<char>(cell.trail)};
  char32_t cp = cp932CodePoint(std::string_view(bytes, pair ? 2 : 1));
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp > 0xFFFF) return 0;
  return static_cast<char16_t>(cp);
}

}  // namespace

std::uint16_t consoleAttributes(int colour, int background) {
  return static_cast<std::uint16_t>((colour & 7) | (background & 7) << 4);
}

std::vector<ConsoleCell> consoleCells(const Screen& screen) {
  std::vector<ConsoleCell> out;
  out.reserve(static_cast<std::size_t>(screen.rows()) * Screen::columns);
  for (int row = 1; row <= screen.rows(); ++row) {
    auto cells = screen.rowCells(row);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const Cell& cell = cells[i];
      const std::uint16_t normal = consoleAttributes(cell.colour, cell.background);
      const std::uint16_t reversed = consoleAttributes(cell.background, cell.colour);
      if (cell.kind == CellKind::DoubleFirst) {
        const bool whole = i + 1 < cells.size() && cells[i + 1].kind == CellKind::DoubleSecond;
        const char16_t c = whole ? characterOf(cell, true) : 0;
        if (c == 0) {
          out.push_back({placeholder, reversed});
          if (whole) out.push_back({placeholder, consoleAttributes(cells[i + 1].background, cells[i + 1].colour)});
        } else {
          out.push_back({c, static_cast<std::uint16_t>(normal | cellAttribute::leadingHalf)});
          const Cell& second = cells[i + 1];
          out.push_back({c, static_cast<std::uint16_t>(consoleAttributes(second.colour, second.background) |
                                                       cellAttribute::trailingHalf)});
        }
        if (whole) ++i;
        continue;
      }
      if (cell.kind == CellKind::DoubleSecond) {
        out.push_back({u' ', normal});
        continue;
      }
      const char16_t c = characterOf(cell, false);
      if (c == 0) {
        out.push_back({placeholder, reversed});
      } else {
        out.push_back({c, normal});
      }
    }
  }
  return out;
}

}  // namespace kx73
