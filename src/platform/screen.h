// The console's cell grid: 80 columns by 24 (or 25) rows, rows and columns
// counted from 1. Pure model, no I/O: printing, wrapping, scrolling and the
// cursor follow the console rules, and a terminal backend presents the grid.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx73 {

enum class CellKind : std::uint8_t {
  Single,        // one byte, one cell
  DoubleFirst,   // first cell of a double-byte character: lead and trail bytes
  DoubleSecond,  // second cell of a double-byte character: no bytes of its own
};

struct Cell {
  unsigned char lead = ' ';   // the byte of a Single cell, the lead byte of a DoubleFirst
  unsigned char trail = 0;    // the trail byte of a DoubleFirst cell
  std::uint8_t colour = 7;
  std::uint8_t background = 0;
  CellKind kind = CellKind::Single;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int columns = 80;

  explicit Screen(int rows = 24);

  int rows() const { return rows_; }
  // A grid of `rows` rows (always 80 columns), cleared.
  void setRows(int rows);

  void clear();
  // A left-out argument keeps its current value. Sets the print position;
  // a place off the grid is clamped onto it (rows 1..rows, columns 1..80).
  void placeCursor(std::optional<int> row, std::optional<int> column,
                   std::optional<bool> visible = std::nullopt);
  void setColour(int foreground, std::optional<int> background = std::nullopt);
  // A lead byte and the byte after it take two cells; a lead byte that ends
  // the text takes one cell; every other byte one cell.
  void print(std::string_view text);
  // Blanks up to column n - 1 (n taken within 1..81); from a place already
  // beyond column n, first to column 1 of the next row.
  void moveToColumn(int n);

  const Cell& cell(int row, int column) const;
  // The 80 cells of a row, column 1 first.
  std::span<const Cell, columns> rowCells(int row) const;
  // The row's bytes, double-byte characters whole, trailing blanks kept.
  std::string rowText(int row) const;

  // The print position; column 81 means "behind column 80", waiting to wrap.
  int printRow() const { return row_; }
  int printColumn() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  int colour() const { return colour_; }
  int background() const { return background_; }
  // How often output ran off row 24 and scrolled the grid.
  int scrollCount() const { return scrolls_; }
  // A number that changes whenever a cell of the row changes. Two rows of
  // the same number, on this screen or any other, hold the same cells, so a
  // backend that remembers a row's number knows it unchanged without
  // looking at its cells.
  std::uint64_t rowStamp(int row) const { return stamps_[static_cast<std::size_t>(row - 1)]; }
  // Makes a row the same as that row of `other` (cells and stamp), for a
  // backend that keeps its own copy of what it shows. The screens have the
  // same number of rows.
  void copyRow(const Screen& other, int row);
  // Makes the whole screen the same as `other`: cells, stamps, print
  // position, colours and cursor.
  void copyFrom(const Screen& other);

 private:
  static void cutBefore(Cell* row, int column);
  static void cutAfter(Cell* row, int column);
  static void blankHalf(Cell& cell);
  void newLine();
  void scrollUp();
  Cell& at(int row, int column);
  void stampAllRows();
  // The first of `count` stamps never given before.
  static std::uint64_t freshStamps(std::uint64_t count);

  int rows_;
  std::vector<Cell> cells_;
  // Every row's stamp; stamp_ is the one the current operation gives the rows it writes.
  std::vector<std::uint64_t> stamps_;
  std::uint64_t stamp_ = 0;
  int row_ = 1;
  int column_ = 1;
  bool cursorVisible_ = true;
  int colour_ = 7;
  int background_ = 0;
  int scrolls_ = 0;
};

}  // namespace kx73
