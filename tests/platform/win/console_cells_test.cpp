// A Screen as console cells: characters in UTF-16, the two halves of a
// double-byte character, placeholders for what is no character, and the
// colours as console attributes. Expected attributes are the console's own
// numbers (FOREGROUND_BLUE 0x01 ... BACKGROUND_BLUE 0x10 ..., leading half
// 0x0100, trailing half 0x0200).
#include "platform/win/console_cells.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "support/screen_text.h"

namespace kx73 {
namespace {

using test::cp932;

std::string show(const std::vector<ConsoleCell>& cells) {
  std::string out;
  for (const ConsoleCell& c : cells) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "[%04x %04x]", static_cast<unsigned>(c.character), c.attributes);
    out += buffer;
  }
  return out;
}

// The first `n` cells of row 1.
std::vector<ConsoleCell> firstCells(const Screen& screen, std::size_t n) {
  std::vector<ConsoleCell> all = consoleCells(screen);
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)};
}

struct CellCase {
  const char* name;
  std::string text;  // printed at row 1, column 1, colour 7 on 0 unless set below
  int colour = 7;
  int background = 0;
  std::vector<ConsoleCell> cells;
};
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class ConsoleCellsTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(ConsoleCellsTest, ConvertsTheRow) {
  const CellCase& c = GetParam();
  Screen screen;
  screen.setColour(c.colour, c.background);
  screen.print(c.text);
  EXPECT_EQ(show(firstCells(screen, c.cells.size())), show(c.cells));
}

INSTANTIATE_TEST_SUITE_P(
    Characters, ConsoleCellsTest,
    ::testing::Values(
        CellCase{"Ascii", "A~ ", 7, 0, {{u'A', 0x07}, {u'~', 0x07}, {u' ', 0x07}}},
        CellCase{"HalfWidthKatakanaOneCellEach", cp932("ｶﾀ"), 3, 0, {{0xFF76, 0x03}, {0xFF80, 0x03}}},
        CellCase{"DoubleByteInTwoHalves",
                 cp932("漢a"),
                 6,
                 0,
                 {{0x6F22, 0x0106}, {0x6F22, 0x0206}, {u'a', 0x06}}},
        // The page-1 marker, drawn narrow by many fonts, still takes two cells.
        CellCase{"AmbiguousWidthMarker", cp932("→"), 6, 0, {{0x2192, 0x0106}, {0x2192, 0x0206}}},
        CellCase{"FullWidthBlank", cp932("　"), 7, 0, {{0x3000, 0x0107}, {0x3000, 0x0207}}},
        // A lead byte that ends the text is cut from its trail byte.
        CellCase{"CutCharacter", "a\x82", 7, 0, {{u'a', 0x07}, {u'?', 0x70}, {u' ', 0x07}}},
        CellCase{"PairThatIsNoCharacter", "\x85\x40" "b", 7, 0, {{u'?', 0x70}, {u'?', 0x70}, {u'b', 0x07}}},
        CellCase{"ControlBytes", "\x01\x1b\x7f\t", 3, 0, {{u'?', 0x30}, {u'?', 0x30}, {u'?', 0x30}, {u'?', 0x30}}},
        CellCase{"BytesThatAreNoCharacter", "\x80\xa0\xfd", 7, 0, {{u'?', 0x70}, {u'?', 0x70}, {u'?', 0x70}}},
        CellCase{"ReversedOnABackground", "\x01", 2, 4, {{u'?', 0x24}}}));

// Every palette number on every background, as the console numbers them.
TEST(ConsoleCells, ColoursAreTheConsolesOwnBits) {
  // black, blue, green, cyan, red, magenta, yellow, white
  const std::uint16_t expected[8] = {0x0, 0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7};
  for (int fg = 0; fg < 8; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      EXPECT_EQ(consoleAttributes(fg, bg), expected[fg] | expected[bg] << 4) << fg << " on " << bg;
    }
  }
  Screen screen;
  for (int colour = 0; colour < 8; ++colour) {
    screen.setColour(colour, 0);
    screen.print("x");
  }
  std::vector<ConsoleCell> cells = firstCells(screen, 8);
  for (int colour = 0; colour < 8; ++colour) EXPECT_EQ(cells[colour].attributes, expected[colour]);
}

// The whole grid row by row, rows after the first where the screen says,
// a character overwritten in one half blanked in the other.
TEST(ConsoleCells, CoversTheGridRowByRow) {
  Screen screen(25);
  screen.placeCursor(25, 79);
  screen.setColour(3);
  screen.print(cp932("あ"));  // column 79 and 80 of the last row
  screen.placeCursor(2, 1);
  screen.print(cp932("いう"));
  screen.placeCursor(2, 2);
  screen.print("x");  // the second half of い: its first half becomes a blank
  std::vector<ConsoleCell> cells = consoleCells(screen);
  ASSERT_EQ(cells.size(), 25u * 80u);
  EXPECT_EQ(show({cells.begin() + 24 * 80 + 78, cells.end()}), show({{0x3042, 0x0103}, {0x3042, 0x0203}}));
  EXPECT_EQ(show({cells.begin() + 80, cells.begin() + 84}),
            show({{u' ', 0x03}, {u'x', 0x03}, {0x3046, 0x0103}, {0x3046, 0x0203}}));
  EXPECT_EQ(show({cells.begin(), cells.begin() + 1}), show({{u' ', 0x07}}));
}

// A double-byte character would start in column 80: it moves to the next
// row, column 80 stays a blank cell of its own.
TEST(ConsoleCells, DoubleByteNeverSplitsAcrossRows) {
  Screen screen;
  screen.placeCursor(1, 80);
  screen.print(cp932("漢"));
  std::vector<ConsoleCell> cells = consoleCells(screen);
  EXPECT_EQ(show({cells.begin() + 79, cells.begin() + 82}),
            show({{u' ', 0x07}, {0x6F22, 0x0107}, {0x6F22, 0x0207}}));
}

}  // namespace
}  // namespace kx73
