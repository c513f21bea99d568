// The console's cell grid. Rows and columns count from 1; the print position
// may stand in column 81, "behind column 80", until the next character wraps
// it to column 1 of the next row. A wrap past the last row scrolls the grid.
//
// Bytes are laid out as the console shows them: a lead byte and the byte
// after it are one double-byte character in two cells, whatever the second
// byte is; a lead byte that ends a printed text takes one cell on its own.
// Every other byte, control bytes included, takes one cell. Which of them
// can be drawn is the terminal backend's business, not the grid's.
#include "platform/screen.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "platform/text.h"

namespace kx73 {

Screen::Screen(int rows)
    : rows_(std::max(rows, 1)), cells_(static_cast<std::size_t>(rows_) * columns), stamps_(static_cast<std::size_t>(rows_)) {
  stampAllRows();
}

// Stamps are unique in the process, so that equal stamps mean equal rows
// even across copies of a screen: a copy takes the stamps with the cells,
// and whichever is changed afterwards gets new ones.
std::uint64_t Screen::freshStamps(std::uint64_t count) {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(count, std::memory_order_relaxed) + 1;
}

// Each row its own new stamp: for operations that change or move whole rows.
void Screen::stampAllRows() {
  std::uint64_t stamp = freshStamps(stamps_.size());
  for (std::uint64_t& s : stamps_) s = stamp++;
}

// Any column count but 80 is taken as 80: the grid is always 80 wide.
void Screen::setRows(int rows) {
  if (std::max(rows, 1) != rows_) {
    rows_ = std::max(rows, 1);
    cells_.resize(static_cast<std::size_t>(rows_) * columns);
    stamps_.resize(static_cast<std::size_t>(rows_));
  }
  clear();
}

// Blanks in the current colour and background, as a console's clear paints them.
void Screen::clear() {
  Cell blank;
  blank.colour = static_cast<std::uint8_t>(colour_);
  blank.background = static_cast<std::uint8_t>(background_);
  // One row cell by cell, then rows copied from those done, in blocks
  // that double up to a few rows (the C library copies blocks of that
  // size with vector moves, a larger one at about an instruction a byte).
  std::fill(cells_.begin(), cells_.begin() + columns, blank);
  constexpr std::size_t largestBlock = 8 * columns;
  for (std::size_t done = columns; done < cells_.size();) {
    const std::size_t n = std::min({done, largestBlock, cells_.size() - done});
    std::copy_n(cells_.begin(), n, cells_.begin() + static_cast<std::ptrdiff_t>(done));
    done += n;
  }
  stampAllRows();
  row_ = 1;
  column_ = 1;
}

// A place off the grid is clamped onto it (rows 1..rows, columns 1..80), so
// that nothing ever lands outside the screen.
void Screen::placeCursor(std::optional<int> row, std::optional<int> column, std::optional<bool> visible) {
  if (row) row_ = std::clamp(*row, 1, rows_);
  if (column) column_ = std::clamp(*column, 1, columns);
  if (visible) cursorVisible_ = *visible;
}

// The palette has eight entries; a number outside 0..7 keeps its low three
// bits, as a three-bit colour attribute would.
void Screen::setColour(int foreground, std::optional<int> background) {
  colour_ = foreground & 7;
  if (background) background_ = *background & 7;
}

// Row by row: the bytes that fit on the print row are written straight
// into its cells, and only the cells at the ends of that run can cut a
// double-byte character that stays (those inside are overwritten). Each
// byte takes one cell, a double-byte character's two bytes its two cells,
// so the bytes that fit are as many as the cells left on the row; only a
// lead byte in column 80 with its trail byte still to come is different
// (it goes to the next row). Pages are drawn whole for every page and every
// redraw, so this is the editor's most frequent work.
void Screen::print(std::string_view text) {
  stamp_ = freshStamps(1);
  // The bytes of the cells this text makes, in the current colours: a
  // single byte's cell but its byte, and a double-byte character's two
  // cells but its two bytes. Cells are written as these blocks.
  Cell single;
  single.colour = static_cast<std::uint8_t>(colour_);
  single.background = static_cast<std::uint8_t>(background_);
  Cell pair[2] = {single, single};
  pair[0].kind = CellKind::DoubleFirst;
  pair[1].kind = CellKind::DoubleSecond;
  static_assert(sizeof(Cell) == 5 && offsetof(Cell, lead) == 0 && offsetof(Cell, trail) == 1,
                "a cell is its byte (or lead and trail byte) and three more");
  // As numbers, so that they stay in registers; their bytes are the cells'.
  std::uint32_t singleRest;
  std::memcpy(&singleRest, reinterpret_cast<const unsigned char*>(&single) + 1, sizeof singleRest);
  std::uint64_t pairHead;
  std::uint16_t pairTail;
  std::memcpy(&pairHead, pair, sizeof pairHead);
  std::memcpy(&pairTail, reinterpret_cast<const unsigned char*>(pair) + sizeof pairHead, sizeof pairTail);
  static_assert(sizeof pairHead + sizeof pairTail == sizeof pair, "two cells are ten bytes");

  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p != end) {
    if (column_ > columns) newLine();
    stamps_[static_cast<std::size_t>(row_ - 1)] = stamp_;
    Cell* const row = &at(row_, 1);
    cutBefore(row, column_);
    auto* cell = reinterpret_cast<unsigned char*>(row + column_ - 1);
    const auto* const stop = p + std::min<std::size_t>(static_cast<std::size_t>(columns + 1 - column_),
                                                       static_cast<std::size_t>(end - p));
    // Two bytes or more left: a lead byte has its trail byte and room for both halves.
    for (const auto* const last = stop - 1; p < last;) {
      if (isLeadByte(*p)) {
        std::memcpy(cell, &pairHead, sizeof pairHead);
        std::memcpy(cell + sizeof pairHead, &pairTail, sizeof pairTail);
        std::memcpy(cell, p, 2);  // lead and trail byte
        cell += sizeof pair;
        p += 2;
      } else {
        std::memcpy(cell + 1, &singleRest, sizeof singleRest);
        *cell = *p++;
        cell += sizeof(Cell);
      }
    }
    if (p != stop) {
      // The row's last cell, or the text's last byte.
      std::memcpy(cell, &single, sizeof single);
      if (!isLeadByte(*p) || p + 1 == end) {
        *cell = *p++;
      }  // else no room for both halves: column 80 stays blank, the character goes to the next row
      cell += sizeof(Cell);
    }
    const int column = static_cast<int>((cell - reinterpret_cast<unsigned char*>(row)) / sizeof(Cell)) + 1;
    cutAfter(row, column);
    column_ = column;
  }
}

// Blanks up to column n - 1; from a place already beyond n, first a new row.
// n is taken within 1..81 (81: fill the row up to its end).
void Screen::moveToColumn(int n) {
  n = std::clamp(n, 1, columns + 1);
  stamp_ = freshStamps(1);
  if (column_ > n) newLine();
  if (column_ >= n) return;
  Cell blank;
  blank.colour = static_cast<std::uint8_t>(colour_);
  blank.background = static_cast<std::uint8_t>(background_);
  stamps_[static_cast<std::size_t>(row_ - 1)] = stamp_;
  Cell* const row = &at(row_, 1);
  cutBefore(row, column_);
  std::fill(row + column_ - 1, row + n - 1, blank);
  cutAfter(row, n);
  column_ = n;
}

const Cell& Screen::cell(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns) throw std::out_of_range("Screen::cell");
  return cells_[static_cast<std::size_t>(row - 1) * columns + static_cast<std::size_t>(column - 1)];
}

std::span<const Cell, Screen::columns> Screen::rowCells(int row) const {
  if (row < 1 || row > rows_) throw std::out_of_range("Screen::rowCells");
  return std::span<const Cell, columns>(cells_.data() + static_cast<std::size_t>(row - 1) * columns, columns);
}

void Screen::copyRow(const Screen& other, int row) {
  std::span<const Cell, columns> from = other.rowCells(row);
  std::copy(from.begin(), from.end(), cells_.begin() + static_cast<std::ptrdiff_t>(row - 1) * columns);
  stamps_[static_cast<std::size_t>(row - 1)] = other.rowStamp(row);
}

// A few rows at a time: the C library copies pieces of this size with
// vector moves, a whole grid at once with its string-move instruction,
// which takes about one instruction a byte.
void Screen::copyFrom(const Screen& other) {
  if (&other == this) return;
  constexpr std::size_t piece = 8 * columns;
  const std::size_t size = other.cells_.size();
  // (Made by resizing: cells copied into new room would be copied one by one.)
  cells_.resize(size);
  for (std::size_t first = 0; first < size; first += piece)
    std::copy(other.cells_.begin() + static_cast<std::ptrdiff_t>(first),
              other.cells_.begin() + static_cast<std::ptrdiff_t>(std::min(first + piece, size)),
              cells_.begin() + static_cast<std::ptrdiff_t>(first));
  stamps_ = other.stamps_;
  rows_ = other.rows_;
  stamp_ = other.stamp_;
  row_ = other.row_;
  column_ = other.column_;
  cursorVisible_ = other.cursorVisible_;
  colour_ = other.colour_;
  background_ = other.background_;
  scrolls_ = other.scrolls_;
}

std::string Screen::rowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns; ++column) {
    const Cell& c = cell(row, column);
    if (c.kind == CellKind::DoubleSecond) continue;
    text += static_cast<char>(c.lead);
    if (c.kind == CellKind::DoubleFirst) text += static_cast<char>(c.trail);
  }
  return text;
}

// Before cells are written from `column` on: a double-byte character whose
// second half is written over loses its first half too, as a text screen
// shows it.
void Screen::cutBefore(Cell* row, int column) {
  if (column > 1 && row[column - 1].kind == CellKind::DoubleSecond) blankHalf(row[column - 2]);
}

// After cells were written up to column - 1: a second half left behind in
// `column` has lost its first half (what was written there is never a
// first half: a double-byte character is written whole).
void Screen::cutAfter(Cell* row, int column) {
  if (column <= columns && row[column - 1].kind == CellKind::DoubleSecond) blankHalf(row[column - 1]);
}

void Screen::blankHalf(Cell& cell) {
  cell.lead = ' ';
  cell.trail = 0;
  cell.kind = CellKind::Single;
}

// Column 1 of the next row; past the last row the grid scrolls up by one.
void Screen::newLine() {
  column_ = 1;
  if (row_ < rows_) {
    ++row_;
  } else {
    scrollUp();
  }
}

void Screen::scrollUp() {
  std::move(cells_.begin() + columns, cells_.end(), cells_.begin());
  Cell blank;
  blank.colour = static_cast<std::uint8_t>(colour_);
  blank.background = static_cast<std::uint8_t>(background_);
  std::fill(cells_.end() - columns, cells_.end(), blank);
  // Rows moved: each gets a stamp of its own, as two rows written by this
  // operation share its stamp and must not meet at one place.
  stampAllRows();
  ++scrolls_;
}

Cell& Screen::at(int row, int column) {
  return cells_[static_cast<std::size_t>(row - 1) * columns + static_cast<std::size_t>(column - 1)];
}

}  // namespace kx73
