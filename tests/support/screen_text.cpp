// Screen views for tests, converted one character at a time by the
// program's own CP932 <-> UTF-8 conversions.
#include "support/screen_text.h"

#include <stdexcept>

#include "platform/encoding.h"

namespace kx73::test {

namespace {

// Stands in for a character that CP932 bytes do not give, so a bad cell still shows up in the
// text.
const std::string replacement = "\xef\xbf\xbd";  // U+FFFD

// The UTF-8 of one cell, empty for the second half of a double-byte character.
std::string cellUtf8(const Cell& cell) {
  // The first half already gave the whole character, so its partner adds nothing.
  if (cell.kind == CellKind::DoubleSecond) return {};
  std::string bytes(1, static_cast<char>(cell.lead));
  if (cell.kind == CellKind::DoubleFirst) bytes += static_cast<char>(cell.trail);
  if (auto utf8 = cp932CharToUtf8(bytes)) return *utf8;
  // Two marks for a bad pair keep one mark per cell; a bad single byte gives one.
  return cell.kind == CellKind::DoubleFirst ? replacement + replacement : replacement;
}

}  // namespace

std::string rowUtf8(const Screen& screen, int row) { return cellsUtf8(screen, row, 1, Screen::columns); }

std::string cellsUtf8(const Screen& screen, int row, int column, int cells) {
  std::string text;
  // A run that reaches past the last column is cut there, and one that starts on a second half
  // gives nothing for that cell.
  for (int c = column; c < column + cells && c <= Screen::columns; ++c) text += cellUtf8(screen.cell(row, c));
  return text;
}

std::string screenUtf8(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= screen.rows(); ++row) {
    if (row > 1) text += '\n';
    text += rowUtf8(screen, row);
  }
  return text;
}

std::string rowColours(const Screen& screen, int row) {
  std::string digits;
  for (int c = 1; c <= Screen::columns; ++c) digits += static_cast<char>('0' + screen.cell(row, c).colour);
  return digits;
}

std::string rowBackgrounds(const Screen& screen, int row) {
  std::string digits;
  for (int c = 1; c <= Screen::columns; ++c) digits += static_cast<char>('0' + screen.cell(row, c).background);
  return digits;
}

std::string cp932(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    // The first byte tells the length; 0 marks a byte that cannot start a character, such as 0x80
    // or 0xff.
    std::size_t n = b < 0x80 ? 1 : (b & 0xe0) == 0xc0 ? 2 : (b & 0xf0) == 0xe0 ? 3 : (b & 0xf8) == 0xf0 ? 4 : 0;
    if (n == 0 || i + n > utf8.size()) throw std::invalid_argument("not UTF-8: " + std::string(utf8));
    // Keeps the payload bits of the first byte. For E6 BC A2 the mask is 0x0f: 0x6, then 0x1bc,
    // then 0x6f22, which is 漢.
    char32_t cp = n == 1 ? b : b & (0x7f >> n);
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
    auto bytes = codePointToCp932(cp);
    if (!bytes) throw std::invalid_argument("not CP932: " + std::string(utf8));
    out += *bytes;
    i += n;
  }
  return out;
}

}  // namespace kx73::test
