// The console rules on the cell grid: wrap after column 80, the column-80
// rule for double-byte characters, scrolling on the last row, moveToColumn,
// placeCursor with left-out and off-screen arguments, halves of overwritten
// double-byte characters.
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/random_screen.h"
#include "support/screen_text.h"

namespace kx73 {
namespace {

using test::cellsUtf8;
using test::cp932;
using test::rowColours;
using test::rowUtf8;

// Every double-byte character has both halves, in order, on one row.
void expectWellFormed(const Screen& screen) {
  // Checks the pairing from both sides: a first half needs its second half on the right, and a
  // second half needs its first half on the left. An orphan of either kind is therefore found,
  // whichever half was lost.
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= Screen::columns; ++column) {
      const Cell& c = screen.cell(row, column);
      if (c.kind == CellKind::DoubleFirst) {
        // Column 81 does not exist and cell() throws for it, so a first half in column 80 has to
        // end the check here, before the lookup of column + 1. The assertion returns from this
        // helper, not from the test that called it.
        ASSERT_LT(column, Screen::columns) << "row " << row;
        EXPECT_EQ(screen.cell(row, column + 1).kind, CellKind::DoubleSecond) << "row " << row << " column " << column;
      }
      if (c.kind == CellKind::DoubleSecond) {
        ASSERT_GT(column, 1) << "row " << row;
        EXPECT_EQ(screen.cell(row, column - 1).kind, CellKind::DoubleFirst) << "row " << row << " column " << column;
      }
    }
  }
}

// Fills every row with its own letter, so moved and blanked cells show.
void fillRows(Screen& screen) {
  // Row 1 becomes all A, row 2 all B, and row 24 all X. Printing exactly 80 cells leaves the print
  // position behind column 80 without wrapping, so even the last row is filled without a scroll
  // and the scroll count is still 0 afterwards. placeCursor then brings the position back for the
  // next row.
  for (int row = 1; row <= screen.rows(); ++row) {
    screen.placeCursor(row, 1);
    screen.print(std::string(Screen::columns, static_cast<char>('A' + (row - 1) % 26)));
  }
}

// A run of cells on one row that a test expects to find. The runs usually take in a neighbouring
// cell on one or both sides, so a print that starts too early or writes too far shows up as a
// missing board letter.
struct CellsAt {
  int row;
  int column;
  std::string utf8;  // the expected cells from `column` on
  // The default works because one CP932 byte takes one cell: "Eあ" is 1 + 2 = 3 cells. Texts with
  // U+FFFD give the number themselves, since that character stands for a byte that cannot be shown
  // and has no CP932 form to count.
  int cells = 0;     // how many; 0: one per byte of the text in CP932
};

// One print onto the lettered board: where it starts, what is printed, and the print position,
// scroll count and cells that must result. An endColumn of 81 means that column 80 was filled and
// the wrap is still pending.
struct PrintCase {
  const char* name;
  int row;
  int column;
  std::string text;  // UTF-8, printed as CP932
  bool raw;          // text is CP932 bytes already
  int endRow;
  int endColumn;
  int scrolls;
  std::vector<CellsAt> expected;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter in
// its messages, in place of a dump of the struct's bytes.
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class PrintTest : public ::testing::TestWithParam<PrintCase> {};

// The board is filled first, so the cells around the printed text hold known letters and the
// expected runs can prove them untouched, or moved up by a scroll.
TEST_P(PrintTest, LaysOutCellsAndPrintPosition) {
  const PrintCase& c = GetParam();
  Screen screen;
  fillRows(screen);
  screen.placeCursor(c.row, c.column);
  // Raw cases skip the conversion because their bytes, such as a lone 0x82, are not valid UTF-8
  // text to convert from.
  screen.print(c.raw ? c.text : cp932(c.text));
  EXPECT_EQ(screen.printRow(), c.endRow);
  EXPECT_EQ(screen.printColumn(), c.endColumn);
  EXPECT_EQ(screen.scrollCount(), c.scrolls);
  for (const CellsAt& e : c.expected) {
    int cells = e.cells ? e.cells : static_cast<int>(cp932(e.utf8).size());
    EXPECT_EQ(cellsUtf8(screen, e.row, e.column, cells), e.utf8) << "row " << e.row << " column " << e.column;
  }
  expectWellFormed(screen);
}

// Exactly one row of text. Printed from column 41 of row 23, three of them split into 40 + 80 + 80
// + 40 cells: the second part fills row 24, the third and fourth scroll once each, and the print
// position ends in column 41.
const std::string eighty(80, 'z');

// The wrap waits for the next character. "abcde" from row 24, column 78 puts abc in columns 78 to
// 80; d then scrolls the board, so row 1 shows B and row 23 shows X, and de lands on the new last
// row, ending at column 3. A double-byte character that meets column 80 leaves that cell blank and
// moves on whole. Literals are split after some hex escapes because a following letter such as E
// or b would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Edges, PrintTest,
    ::testing::Values(
        PrintCase{"EndsInColumn80StaysBehindIt", 5, 71, "0123456789", false, 5, 81, 0,
                  {{5, 70, "E0123456789"}, {6, 1, "FFF"}}},
        PrintCase{"NextCharacterWrapsToColumn1", 5, 75, "abcdefgh", false, 6, 3, 0, {{5, 74, "Eabcdef"}, {6, 1, "ghF"}}},
        PrintCase{"DoubleByteFitsInColumns79And80", 5, 79, "あ", false, 5, 81, 0, {{5, 78, "Eあ"}, {6, 1, "F"}}},
        PrintCase{"DoubleByteAtColumn80MovesAndLeavesItBlank", 5, 79, "xあい", false, 6, 5, 0,
                  {{5, 78, "Ex "}, {6, 1, "あいF"}}},
        PrintCase{"DoubleByteAfterColumn80WrapsWhole", 5, 80, "xあ", false, 6, 3, 0, {{5, 79, "Ex"}, {6, 1, "あF"}}},
        PrintCase{"SingleByteKanaTakeOneCellEach", 5, 78, "ｱｲｳｴ", false, 6, 2, 0, {{5, 77, "Eｱｲｳ"}, {6, 1, "ｴF"}}},
        PrintCase{"HelpLineRunsFromRow23IntoRow24", 23, 1, eighty + "01234567890123456789", false, 24, 21, 0,
                  {{23, 1, eighty}, {24, 1, "01234567890123456789X"}}},
        PrintCase{"EndsInColumn80OfLastRowNoScroll", 24, 71, "0123456789", false, 24, 81, 0,
                  {{1, 1, "A"}, {24, 70, "X0123456789"}}},
        PrintCase{"WrapOnLastRowScrollsUp", 24, 78, "abcde", false, 24, 3, 1,
                  {{1, 1, "B"}, {22, 1, "W"}, {23, 77, "Xabc"}, {24, 1, "de "}}},
        PrintCase{"DoubleByteAtColumn80OfLastRowScrolls", 24, 80, "あ", false, 24, 3, 1,
                  {{1, 1, "B"}, {23, 79, "X "}, {24, 1, "あ "}}},
        PrintCase{"LongTextScrollsOncePerRowRunOff", 23, 41, eighty + eighty + eighty, false, 24, 41, 2,
                  {{1, 1, "C"}, {21, 40, "Wz"}, {22, 1, eighty}, {23, 1, eighty}, {24, 1, std::string(40, 'z') + " "}}},
        PrintCase{"LoneLeadByteTakesOneCell", 5, 10, "ab\x82", true, 5, 13, 0, {{5, 10, "ab\xef\xbf\xbd" "E", 4}}},
        PrintCase{"ControlBytesTakeOneCellEach", 5, 10, "a\x1b]0;\x07" "b", true, 5, 17, 0,
                  {{5, 10, "a\xef\xbf\xbd]0;\xef\xbf\xbd" "bE", 8}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The cells of a printed double-byte character and of a lone lead byte.
TEST(ScreenPrint, StoresBytesAndHalves) {
  Screen screen;
  screen.setColour(3);
  screen.print("\x82\xa0" "A\x82");
  // Both bytes of the character are kept in its first cell, while the second cell is marked by its
  // kind and carries the same colour.
  const Cell& first = screen.cell(1, 1);
  EXPECT_EQ(first.kind, CellKind::DoubleFirst);
  EXPECT_EQ(first.lead, 0x82);
  EXPECT_EQ(first.trail, 0xa0);
  EXPECT_EQ(screen.cell(1, 2).kind, CellKind::DoubleSecond);
  EXPECT_EQ(screen.cell(1, 2).colour, 3);
  EXPECT_EQ(screen.cell(1, 3).lead, 'A');
  // The text ends after 0x82, so there is no byte to pair it with and it is stored as a single
  // cell holding that byte.
  EXPECT_EQ(screen.cell(1, 4).kind, CellKind::Single);
  EXPECT_EQ(screen.cell(1, 4).lead, 0x82);
  // rowText gives back CP932 bytes, one per cell: 2 for the double-byte character, 1 for A, 1 for
  // the lone lead byte and 76 blanks make 80.
  EXPECT_EQ(screen.rowText(1), "\x82\xa0" "A\x82" + std::string(76, ' '));
  // A lead byte and whatever follows it are one two-cell character, as widths count bytes.
  screen.placeCursor(2, 1);
  screen.print("\x81\x0d" "B");
  // The kind is what proves the pairing here. B would stand in column 3 even if the two bytes had
  // taken single cells; its place shows that 0x0d was not acted on as a carriage return.
  EXPECT_EQ(screen.cell(2, 1).kind, CellKind::DoubleFirst);
  EXPECT_EQ(screen.cell(2, 3).lead, 'B');
}

// One write over a row that starts with three double-byte characters in columns 1-2, 3-4 and 5-6.
// The expected row covers 8 cells, so it also shows the two blanks behind them.
struct OverwriteCase {
  const char* name;
  int column;
  std::string text;
  std::string row;  // the first cells of row 1 after printing over "あいう"
  // 0 means that the text is printed. It is not a target column.
  int moveTo = 0;   // instead of printing the text: moveToColumn(moveTo)
};

void PrintTo(const OverwriteCase& c, std::ostream* os) { *os << c.name; }

class OverwriteTest : public ::testing::TestWithParam<OverwriteCase> {};

// Writing over one half of a double-byte character blanks its other half.
TEST_P(OverwriteTest, BlanksTheOtherHalf) {
  const OverwriteCase& c = GetParam();
  Screen screen;
  screen.print(cp932("あいう"));
  screen.placeCursor(1, c.column);
  // moveToColumn writes blanks, so it can cut a double-byte character in half just as a print can
  // and has to follow the same rule.
  if (c.moveTo != 0) {
    screen.moveToColumn(c.moveTo);
  } else {
    screen.print(cp932(c.text));
  }
  EXPECT_EQ(cellsUtf8(screen, 1, 1, 8), c.row);
  expectWellFormed(screen);
}

// In the straddling case, か goes into columns 2 and 3, over the second half of あ and the first
// half of い. Their other halves in columns 1 and 4 turn blank, while う in columns 5 and 6 stays.
// MoveToColumnFromASecondHalf writes one blank, in column 2, yet column 1 must turn blank too.
INSTANTIATE_TEST_SUITE_P(
    Halves, OverwriteTest,
    ::testing::Values(OverwriteCase{"SingleOverFirstHalf", 1, "x", "x いう  "},
                      OverwriteCase{"SingleOverSecondHalf", 2, "x", " xいう  "},
                      OverwriteCase{"DoubleOverExactly", 3, "か", "あかう  "},
                      OverwriteCase{"DoubleStraddlingTwo", 2, "か", " か う  "},
                      OverwriteCase{"DoubleStraddlingAtEnd", 6, "か", "あい か "},
                      OverwriteCase{"BlanksOverHalves", 2, "   ", "    う  "},
                      OverwriteCase{"MixedRunEndingOnAFirstHalf", 1, "xか", "xか う  "},
                      OverwriteCase{"MoveToColumnOverAFirstHalf", 1, "", "    う  ", 4},
                      OverwriteCase{"MoveToColumnFromASecondHalf", 2, "", "  いう  ", 3}),
    [](const auto& info) { return std::string(info.param.name); });

// moveToColumn over a board of letters: which cells turn blank, where the print position lands.
struct MoveCase {
  const char* name;
  int row;
  int column;  // 81: after printing up to column 80
  // The column asked for, which may lie off the grid: -3 counts as 1, and 200 fills the row and
  // leaves the position at 81.
  int n;
  int endRow;
  int endColumn;
  int scrolls;
  std::vector<CellsAt> expected;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MoveToColumnTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveToColumnTest, WritesBlanksUpToColumn) {
  const MoveCase& c = GetParam();
  Screen screen;
  fillRows(screen);
  // placeCursor clamps its column to 80, so the place behind column 80 has to be reached by
  // printing into column 80. The row's own letter is printed, which leaves the board as it was.
  if (c.column > Screen::columns) {
    screen.placeCursor(c.row, 80);
    screen.print(std::string(1, static_cast<char>('A' + c.row - 1)));
  } else {
    screen.placeCursor(c.row, c.column);
  }
  screen.setColour(5);
  screen.moveToColumn(c.n);
  EXPECT_EQ(screen.printRow(), c.endRow);
  EXPECT_EQ(screen.printColumn(), c.endColumn);
  EXPECT_EQ(screen.scrollCount(), c.scrolls);
  for (const CellsAt& e : c.expected) {
    // The byte length can serve as the cell count because the expected texts of these cases are
    // plain ASCII. A double-byte character here would need the count taken from CP932, as in
    // PrintTest.
    EXPECT_EQ(cellsUtf8(screen, e.row, e.column, static_cast<int>(e.utf8.size())), e.utf8)
        << "row " << e.row << " column " << e.column;
  }
}

// Blanks stop just before the target: from column 5 to 10 they fill columns 5 to 9 and the letter
// in column 10 stays. A position already past the target moves to the next row first, so from
// column 12 to 10 row 3 keeps its letters and row 4 gets 9 blanks. On row 24 that step scrolls.
INSTANTIATE_TEST_SUITE_P(
    Rules, MoveToColumnTest,
    ::testing::Values(MoveCase{"FillsUpToColumnBefore", 3, 5, 10, 3, 10, 0, {{3, 4, "C     C"}}},
                      MoveCase{"AtColumnWritesNothing", 3, 10, 10, 3, 10, 0, {{3, 9, "CC"}}},
                      MoveCase{"BeyondGoesToNextRowFirst", 3, 12, 10, 4, 10, 0,
                               {{3, 9, "CCCC"}, {4, 1, "         D"}}},
                      MoveCase{"BehindColumn80IsBeyond", 3, 81, 5, 4, 5, 0, {{3, 80, "C"}, {4, 1, "    D"}}},
                      MoveCase{"BehindColumn80ToColumn1", 3, 81, 1, 4, 1, 0, {{4, 1, "D"}}},
                      MoveCase{"ColumnPast80FillsTheRow", 3, 75, 200, 3, 81, 0, {{3, 74, "C      "}, {4, 1, "D"}}},
                      MoveCase{"ColumnBelow1IsColumn1", 3, 5, -3, 4, 1, 0, {{3, 5, "C"}, {4, 1, "D"}}},
                      MoveCase{"BeyondOnLastRowScrolls", 24, 30, 3, 24, 3, 1, {{23, 29, "XX"}, {24, 1, "  "}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenMoveToColumn, BlanksTakeTheCurrentColour) {
  Screen screen;
  screen.setColour(6);
  screen.print("ab");
  screen.setColour(2);
  screen.moveToColumn(6);
  // Columns 1 and 2 hold the text in colour 6, the blanks in columns 3 to 5 take colour 2, and
  // columns 6 and 7 were not written, so they keep colour 7 of the new screen.
  EXPECT_EQ(rowColours(screen, 1).substr(0, 7), "6622277");
}

// An empty optional is an argument left out: that part of the cursor state must stay as it was
// before the call.
struct PlaceCase {
  const char* name;
  std::optional<int> row;
  std::optional<int> column;
  std::optional<bool> visible;
  int endRow;
  int endColumn;
  bool endVisible;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlaceCursorTest : public ::testing::TestWithParam<PlaceCase> {};

// From row 10, column 20, cursor shown.
TEST_P(PlaceCursorTest, KeepsLeftOutArgumentsAndClampsOntoTheGrid) {
  const PlaceCase& c = GetParam();
  Screen screen;
  // The starting state matches neither a corner of the grid nor a hidden cursor, so a left-out
  // argument that was reset instead of kept would show in the result.
  screen.placeCursor(10, 20, true);
  screen.placeCursor(c.row, c.column, c.visible);
  EXPECT_EQ(screen.printRow(), c.endRow);
  EXPECT_EQ(screen.printColumn(), c.endColumn);
  EXPECT_EQ(screen.cursorVisible(), c.endVisible);
}

// Row and column are clamped separately: (-7, 5000) becomes row 1, column 80, and (25, 81) becomes
// row 24, column 80 on the 24-row screen.
INSTANTIATE_TEST_SUITE_P(
    Arguments, PlaceCursorTest,
    ::testing::Values(PlaceCase{"ColumnOnly", std::nullopt, 5, std::nullopt, 10, 5, true},
                      PlaceCase{"RowOnly", 3, std::nullopt, std::nullopt, 3, 20, true},
                      PlaceCase{"VisibilityOnly", std::nullopt, std::nullopt, false, 10, 20, false},
                      PlaceCase{"All", 24, 80, false, 24, 80, false},
                      PlaceCase{"ZeroClampsTo1", 0, 0, std::nullopt, 1, 1, true},
                      PlaceCase{"PastTheEndClamps", 25, 81, std::nullopt, 24, 80, true},
                      PlaceCase{"FarOutsideClamps", -7, 5000, std::nullopt, 1, 80, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A field whose caret column runs past the screen still writes inside the grid.
TEST(ScreenPlaceCursor, PrintFromAClampedPlaceStaysOnTheGrid) {
  Screen screen;
  // Column 95 becomes 80, so x fills the last cell of row 12 and y wraps to column 1 of row 13.
  screen.placeCursor(12, 95);
  screen.print("xy");
  EXPECT_EQ(cellsUtf8(screen, 12, 80, 1), "x");
  EXPECT_EQ(cellsUtf8(screen, 13, 1, 2), "y ");
  expectWellFormed(screen);
}

TEST(ScreenClear, BlanksEveryCellAndHomesThePrintPosition) {
  Screen screen;
  fillRows(screen);
  screen.placeCursor(7, 9, false);
  // Set after the board was filled, so the colour check tells cells that clear() rewrote from
  // cells whose old colour was left in place.
  screen.setColour(3);
  screen.clear();
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(screen.rowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(rowColours(screen, row), std::string(80, '3')) << row;
  }
  EXPECT_EQ(screen.printRow(), 1);
  EXPECT_EQ(screen.printColumn(), 1);
  // clear() homes the print position but does not bring back a cursor that was hidden before.
  EXPECT_FALSE(screen.cursorVisible());
}

// A clear right after a clear in the same colours has nothing to write;
// after anything that wrote a cell, or in other colours, or at another
// size, it blanks every cell again.
TEST(ScreenClear, AgainAfterAnyWriteBlanksEveryCell) {
  struct Case {
    const char* name;
    void (*write)(Screen&);
  };
  // The moveToColumn entry leaves only blanks behind, in colour 4, and then restores the old
  // colour. The text and the colour in force look the same as after the first clear, so just the
  // cell colours can reveal a second clear that was wrongly skipped.
  const Case cases[] = {
      {"Print", [](Screen& s) { s.print("x"); }},
      {"MoveToColumnInOtherColours", [](Screen& s) { const int was = s.colour(); s.setColour(4); s.moveToColumn(9); s.setColour(was); }},
      {"Scroll", [](Screen& s) { s.placeCursor(24, 80); s.print("ab"); }},
      {"CopyRow", [](Screen& s) { Screen other; other.print("y"); s.copyRow(other, 1); }},
      {"CopyFrom", [](Screen& s) { Screen other; other.print("y"); s.copyFrom(other); }},
      {"MoreRows", [](Screen& s) { s.setRows(25); }},
      {"OtherColours", [](Screen& s) { s.setColour(5, 1); }},
  };
  for (const Case& c : cases) {
    // 7 is the colour a new screen's cells already have and 2 is not, so the first clear is tried
    // both with and without a change of colour.
    for (int colour : {7, 2}) {
      Screen screen;
      screen.setColour(colour);
      screen.clear();
      c.write(screen);
      // Read after the write because some writes change the colour in force: setColour does, and
      // copyFrom takes over the other screen's colour. The second clear must use this one, not the
      // colour of the first.
      const int now = screen.colour();
      screen.clear();
      for (int row = 1; row <= screen.rows(); ++row) {
        EXPECT_EQ(screen.rowText(row), std::string(80, ' ')) << c.name << " row " << row;
        EXPECT_EQ(rowColours(screen, row), std::string(80, static_cast<char>('0' + now))) << c.name << " row " << row;
      }
    }
  }
}

TEST(ScreenSize, RowsChangeAndTheLastRowScrolls) {
  Screen screen;
  fillRows(screen);
  // Changing the size blanks the board and homes the print position; the letters are not carried
  // over to the new grid.
  screen.setRows(25);
  EXPECT_EQ(screen.rows(), 25);
  EXPECT_EQ(screen.rowText(1), std::string(80, ' '));
  EXPECT_EQ(screen.printRow(), 1);
  // Row 30 is clamped to the new last row, 25, which shows that the limit follows the current size
  // and is not fixed at 24.
  screen.placeCursor(30, 1);
  EXPECT_EQ(screen.printRow(), 25);
  // Filling row 25 to column 80 must not scroll yet. The r that follows does, moving the row of q
  // up to row 24.
  screen.print(std::string(80, 'q'));
  EXPECT_EQ(screen.scrollCount(), 0);
  screen.print("r");
  EXPECT_EQ(screen.scrollCount(), 1);
  EXPECT_EQ(cellsUtf8(screen, 24, 1, 1), "q");
  EXPECT_EQ(cellsUtf8(screen, 25, 1, 2), "r ");
  EXPECT_THROW(screen.cell(26, 1), std::out_of_range);
  screen.setRows(24);
  EXPECT_EQ(screen.rows(), 24);
  EXPECT_THROW(screen.cell(25, 1), std::out_of_range);
}

// A cell or row off the grid is an error, never a cell of a neighbour row.
TEST(ScreenSize, EveryPlaceOffTheGridThrows) {
  const Screen screen;
  // Row and column have to be checked separately. Counted through row by row, (1, 81) would be the
  // same place as (2, 1), so a check of the combined position alone would let it through.
  for (auto [row, column] : {std::pair{0, 1}, std::pair{0, 40}, std::pair{-1, 1}, std::pair{1, 0}, std::pair{1, 81},
                             std::pair{24, 81}, std::pair{25, 1}})
    EXPECT_THROW(screen.cell(row, column), std::out_of_range) << row << "," << column;
  for (auto [row, column] : {std::pair{1, 1}, std::pair{1, 80}, std::pair{24, 1}, std::pair{24, 80}})
    EXPECT_NO_THROW(screen.cell(row, column)) << row << "," << column;
  EXPECT_THROW(screen.rowCells(0), std::out_of_range);
  EXPECT_THROW(screen.rowCells(25), std::out_of_range);
}

TEST(ScreenColour, CellsTakeColourAndBackgroundInForce) {
  Screen screen;
  screen.setColour(3);
  screen.print("ab");
  screen.setColour(6, 1);
  screen.print(cp932("あ"));
  // With one argument setColour changes the text colour and leaves the background alone.
  screen.setColour(7);  // background stays 1
  screen.print("c");
  // 9 becomes 9 & 7 = 1 and 8 becomes 8 & 7 = 0, which is also what colour() and background()
  // report afterwards.
  screen.setColour(9, 8);  // outside the palette: the low three bits
  screen.print("d");
  // One digit per cell: ab gives 33, both halves of あ give 66, c gives 7, d gives 1, and the last
  // 7 is an unwritten cell.
  EXPECT_EQ(rowColours(screen, 1).substr(0, 7), "3366717");
  EXPECT_EQ(test::rowBackgrounds(screen, 1).substr(0, 7), "0011100");
  EXPECT_EQ(screen.colour(), 1);
  EXPECT_EQ(screen.background(), 0);
}

// Row stamps: a row keeps its stamp while no cell of it changes, and an
// operation that changes it gives it a new one.
struct StampCase {
  const char* name;
  void (*change)(Screen&);
  std::vector<int> changedRows;
  // Stands for a change to the whole screen; changedRows is then left empty.
  bool everyRow = false;
};

TEST(ScreenStamps, OnlyTheRowsAnOperationChangesGetNewStamps) {
  // The wrapping double-byte character changes row 7 as well as row 8, because the letter in
  // column 80 of row 7 is replaced by a blank.
  const StampCase cases[] = {
      {"PrintOnOneRow", [](Screen& s) { s.placeCursor(5, 10); s.print("x"); }, {5}},
      {"PrintWrapsOntoTheNextRow", [](Screen& s) { s.placeCursor(5, 79); s.print("xyz"); }, {5, 6}},
      {"DoubleByteThatWrapsAtColumn80", [](Screen& s) { s.placeCursor(7, 80); s.print(cp932("あ")); }, {7, 8}},
      {"MoveToColumnFillsBlanks", [](Screen& s) { s.placeCursor(9, 1); s.moveToColumn(20); }, {9}},
      {"ClearChangesEveryRow", [](Screen& s) { s.clear(); }, {}, true},
      {"ScrollMovesEveryRow", [](Screen& s) { s.placeCursor(24, 80); s.print("ab"); }, {}, true},
      {"CursorAndColourChangeNoCell", [](Screen& s) { s.placeCursor(3, 3, false); s.setColour(4, 2); }, {}},
  };
  for (const StampCase& c : cases) {
    Screen screen;
    fillRows(screen);
    std::vector<std::uint64_t> before;
    for (int row = 1; row <= screen.rows(); ++row) before.push_back(screen.rowStamp(row));
    c.change(screen);
    for (int row = 1; row <= screen.rows(); ++row) {
      bool changed = std::find(c.changedRows.begin(), c.changedRows.end(), row) != c.changedRows.end();
      // Compares both ways: a changed row that keeps its stamp fails, and so does an untouched row
      // that gets a new one.
      EXPECT_EQ(screen.rowStamp(row) != before[static_cast<std::size_t>(row - 1)], changed || c.everyRow)
          << c.name << " row " << row;
    }
  }
}

// The promise a renderer builds on: wherever two screens (copies included)
// show the same stamp at the same row, the row's cells are the same, after
// any mix of prints, wraps, scrolls, clears, size changes and copies.
TEST(ScreenStamps, EqualStampsMeanEqualRowsAcrossCopies) {
  // The fixed seed makes each run take the same steps, so a failing step number can be reproduced.
  std::mt19937 random(7);
  auto next = [&] { return static_cast<unsigned char>(random()); };
  // Holds the cells first seen for a pair of row and stamp. The row is part of the key, so nothing
  // is demanded of equal stamps on different rows.
  std::map<std::pair<int, std::uint64_t>, std::vector<Cell>> seen;
  std::vector<Screen> screens(3);
  for (int step = 0; step < 4000; ++step) {
    Screen& screen = screens[next() % screens.size()];
    unsigned char what = next();
    if (what < 8) {
      // Copies start with shared stamps and are then changed separately. If two of them gave
      // different cells the same new stamp, the lookup below would find the clash.
      screen = screens[next() % screens.size()];  // a copy
    } else if (what < 10) {
      screen.setRows(24 + next() % 2);
    } else if (what < 30) {
      // Columns 70 to 80 hold 11 characters, so a text of 12 to 30 runs past the last row and
      // scrolls.
      screen.placeCursor(screen.rows(), 70);  // soon scrolls
      screen.print(std::string(1 + next() % 30, static_cast<char>('a' + next() % 26)));
    } else {
      test::changeScreen(screen, next, 1);
    }
    for (int row = 1; row <= screen.rows(); ++row) {
      auto cells = screen.rowCells(row);
      std::vector<Cell> now(cells.begin(), cells.end());
      // emplace leaves an existing entry alone and returns it, so later sightings are compared
      // with the first one.
      auto [it, inserted] = seen.emplace(std::make_pair(row, screen.rowStamp(row)), now);
      ASSERT_TRUE(inserted || it->second == now) << "step " << step << " row " << row;
    }
  }
}

// A backend's copy of what it shows: copyFrom takes every cell, stamp,
// colour and the print and cursor state, onto a screen of the same size or
// of another, and the copy then goes on as the original would.
TEST(ScreenCopy, CopyFromTakesTheWholeScreen) {
  std::mt19937 random(11);
  auto next = [&] { return static_cast<unsigned char>(random()); };
  auto expectSame = [](const Screen& a, const Screen& b, const char* what) {
    ASSERT_EQ(a.rows(), b.rows()) << what;
    for (int row = 1; row <= a.rows(); ++row) {
      EXPECT_EQ(a.rowStamp(row), b.rowStamp(row)) << what << " row " << row;
      for (int column = 1; column <= Screen::columns; ++column)
        ASSERT_EQ(a.cell(row, column), b.cell(row, column)) << what << " row " << row << " column " << column;
    }
    EXPECT_EQ(a.printRow(), b.printRow()) << what;
    EXPECT_EQ(a.printColumn(), b.printColumn()) << what;
    EXPECT_EQ(a.cursorVisible(), b.cursorVisible()) << what;
    EXPECT_EQ(a.colour(), b.colour()) << what;
    EXPECT_EQ(a.background(), b.background()) << what;
    EXPECT_EQ(a.scrollCount(), b.scrollCount()) << what;
  };
  for (int round = 0; round < 20; ++round) {
    Screen from(round % 2 == 0 ? 24 : 25);
    test::changeScreen(from, next, 30);
    // The target has the same size in one round of three, a single row in the next, and in the
    // third the other of the two sizes: 49 - 24 = 25 and 49 - 25 = 24.
    Screen to(round % 3 == 0 ? from.rows() : round % 3 == 1 ? 1 : 49 - from.rows());
    // Gives the target contents and state of its own, so anything copyFrom fails to replace can
    // show as a difference.
    test::changeScreen(to, next, 5);
    to.copyFrom(from);
    expectSame(from, to, "copied");
    // The same print on both sides shows that the copied print position also works for further
    // output, not just that it reads the same.
    from.print("next");
    to.print("next");
    for (int row = 1; row <= from.rows(); ++row) EXPECT_EQ(from.rowText(row), to.rowText(row)) << "row " << row;
    EXPECT_EQ(from.printColumn(), to.printColumn());
    to.copyFrom(to);
    EXPECT_EQ(to.rowText(1), from.rowText(1)) << "a copy of itself changes nothing";
  }
}

}  // namespace
}  // namespace kx73
