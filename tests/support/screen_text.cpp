// Screen views for tests. CP932 <-> UTF-8 through iconv, one character at a time.
#include "support/screen_text.h"

#include <iconv.h>

#include <stdexcept>

namespace kx73::test {

namespace {

const std::string replacement = "\xef\xbf\xbd";  // U+FFFD

// One converter per direction, opened once.
iconv_t converter(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  return cd;
}

enum class Direction { toUtf8, toCp932 };

// Converts all of `in`; false when any byte does not convert.
bool convert(Direction direction, std::string_view in, std::string& out) {
  static const iconv_t toUtf8 = converter("UTF-8", "CP932");
  static const iconv_t toCp932 = converter("CP932", "UTF-8");
  iconv_t cd = direction == Direction::toUtf8 ? toUtf8 : toCp932;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string input(in);
  char* inPtr = input.data();
  std::size_t inLeft = input.size();
  std::string buffer(input.size() * 4 + 4, '\0');
  char* outPtr = buffer.data();
  std::size_t outLeft = buffer.size();
  std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  if (rc == static_cast<std::size_t>(-1) || inLeft != 0) return false;
  out.assign(buffer.data(), buffer.size() - outLeft);
  return true;
}

// The UTF-8 of one cell, empty for the second half of a double-byte character.
std::string cellUtf8(const Cell& cell) {
  if (cell.kind == CellKind::DoubleSecond) return {};
  std::string bytes(1, static_cast<char>(cell.lead));
  if (cell.kind == CellKind::DoubleFirst) bytes += static_cast<char>(cell.trail);
  bool control = cell.kind == CellKind::Single && (cell.lead < 0x20 || cell.lead == 0x7f);
  std::string out;
  if (control || !convert(Direction::toUtf8, bytes, out) || out.empty()) {
    return cell.kind == CellKind::DoubleFirst ? replacement + replacement : replacement;
  }
  return out;
}

}  // namespace

std::string rowUtf8(const Screen& screen, int row) { return cellsUtf8(screen, row, 1, Screen::columns); }

std::string cellsUtf8(const Screen& screen, int row, int column, int cells) {
  std::string text;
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
  if (!convert(Direction::toCp932, utf8, out)) throw std::invalid_argument("not CP932: " + std::string(utf8));
  return out;
}

}  // namespace kx73::test
