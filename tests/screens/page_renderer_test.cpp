// Whole pages against readable fixtures (tests/screens/fixtures: the text
// of each row, and one colour digit per visible cell), and the field
// placement table, set numbers and single fields.
#include "screens/page_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_terminal.h"
#include "catalogue/text_tables.h"
#include "support/page_fixtures.h"
#include "support/screen_text.h"

namespace kx73 {
namespace {

using test::cp932;
using test::pageFixture;
using test::pageSampleStore;
using test::trimBlanks;

bool blankCell(const Screen& screen, int row, int column) {
  Cell cell = screen.cell(row, column);
  // The second half of a double-byte character is judged by the cell to its left, so both halves
  // get the same answer.
  if (cell.kind == CellKind::DoubleSecond) cell = screen.cell(row, column - 1);
  if (cell.kind == CellKind::Single) return cell.lead == ' ';
  return cell.lead == 0x81 && cell.trail == 0x40;
}

// One digit per cell that shows something, "." for a blank cell.
std::string inkColours(const Screen& screen, int row) {
  std::string digits;
  // The colour of a blank cell is left out, so a page may change colour over blanks without
  // failing its fixture. One digit is enough for colours 0 to 7.
  for (int column = 1; column <= Screen::columns; ++column)
    digits += blankCell(screen, row, column) ? '.' : static_cast<char>('0' + screen.cell(row, column).colour);
  return digits;
}

class DrawPage : public ::testing::TestWithParam<int> {};

TEST_P(DrawPage, MatchesItsFixture) {
  const int page = GetParam();
  ScriptedTerminal terminal;
  Console console{terminal};
  console.takeScreen();
  // Whatever was on the screen before is gone.
  console.placeCursor(23, 1, true);
  // A full row of marks and the visible cursor set before it give the checks below something to
  // catch if the page does not clear the screen or hide the cursor.
  console.printText(std::string(80, '#'));
  const SettingsStore store = pageSampleStore();
  drawPage(console, store, page);

  const Screen& screen = console.screen();
  char name[16];
  // The number is padded to two digits: page 2 reads page02.txt and page02.colours.txt.
  std::snprintf(name, sizeof name, "page%02d", page);
  const std::vector<std::string> text = pageFixture(std::string(name) + ".txt");
  const std::vector<std::string> colours = pageFixture(std::string(name) + ".colours.txt");
  for (int row = 1; row <= 24; ++row) {
    // Rows count from 1 and the fixture lines from 0. The index is not checked, so both fixtures
    // must have 24 lines.
    EXPECT_EQ(trimBlanks(test::rowUtf8(screen, row)), text[static_cast<std::size_t>(row - 1)]) << "row " << row;
    EXPECT_EQ(inkColours(screen, row), colours[static_cast<std::size_t>(row - 1)]) << "row " << row;
  }
  EXPECT_FALSE(screen.cursorVisible());
  EXPECT_EQ(screen.scrollCount(), 0);
  if (page >= 2) {
    EXPECT_EQ(screen.colour(), 7);
  }
}

// Page 1, page 2, and then the first and last page of each set kind: 3 and 11 for Com, 12 and 39
// for Pilot.
INSTANTIATE_TEST_SUITE_P(Pages, DrawPage, ::testing::Values(1, 2, 3, 11, 12, 39));

// The frame of every page: title digits from column 25, the legend at 22..72.
TEST(DrawPageFrame, EveryPageHasItsTitleAndLegend) {
  const SettingsStore store = pageSampleStore();
  for (int page = 1; page <= 39; ++page) {
    // A new terminal and console for each page, so that one page's scrolls and leftovers cannot
    // reach the next one's checks.
    ScriptedTerminal terminal;
    Console console{terminal};
    console.takeScreen();
    drawPage(console, store, page);
    const Screen& screen = console.screen();
    SCOPED_TRACE("page " + std::to_string(page));
    const std::string digits = fullWidthDecimal(page);
    // Seventeen characters and 7 blanks put the title at column 25. Its fixed parts take 20 bytes
    // and the digits 2 or 4, so 34 blanks follow on pages 1 to 9 and 32 from page 10.
    EXPECT_EQ(screen.rowText(1), "KX73.EXE Ver4.644" + std::string(7, ' ') + cp932("【環境設定画面（") + digits +
                                     cp932("）】") + std::string(80 - 24 - 20 - digits.size(), ' '));
    // 21 blanks, 51 bytes of legend and 8 blanks fill the row to column 80, and filling the last
    // cell of the last row must not scroll the screen.
    EXPECT_EQ(screen.rowText(24), std::string(21, ' ') + cp932("[ESC] SAVE & QUIT   [前行] PAGE DOWN [次行] PAGE UP") +
                                      std::string(8, ' '));
    EXPECT_EQ(trimBlanks(screen.rowText(2)), "");
    EXPECT_EQ(screen.scrollCount(), 0);
  }
}

// Page numbers the page loop never passes, and a store that was never
// filled, draw without reading outside a table or scrolling.
TEST(DrawPageFrame, OutOfRangePagesAndAnEmptyStoreAreSafe) {
  const SettingsStore empty;
  const SettingsStore store = pageSampleStore();
  for (int page : {-1, 0, 40, 32767}) {
    ScriptedTerminal terminal;
    Console console{terminal};
    console.takeScreen();
    EXPECT_NO_THROW(drawPage(console, store, page)) << page;
    EXPECT_EQ(console.screen().scrollCount(), 0) << page;
  }
  for (int page = 1; page <= 39; ++page) {
    ScriptedTerminal terminal;
    Console console{terminal};
    console.takeScreen();
    EXPECT_NO_THROW(drawPage(console, empty, page)) << page;
    EXPECT_EQ(console.screen().scrollCount(), 0) << page;
  }
}

// Fewer environment entries than the page has fields: the rest stay empty brackets.
TEST(DrawPageEnvironment, MissingEntriesLeaveEmptyBrackets) {
  SettingsStore store = pageSampleStore();
  // Sizing the store again drops the sample texts, as the blank field 8 below shows. Nine is then
  // the last entry; fields 10 to 38 have none.
  store.create(36, 9);
  store.EnvEntries[9] = "LAST";
  ScriptedTerminal terminal;
  Console console{terminal};
  console.takeScreen();
  drawPage(console, store, 2);
  const Screen& screen = console.screen();
  // Field 8 is 18 cells wide from column 5, so its brackets stand in columns 4 and 23.
  EXPECT_EQ(test::cellsUtf8(screen, 11, 4, 20), "[" + std::string(18, ' ') + "]");
  EXPECT_EQ(test::cellsUtf8(screen, 11, 24, 6), "[LAST ");
  std::string triggers;
  for (int i = 0; i < 6; ++i) triggers += "[        ]";
  // Fields 32 to 37: six times 8 cells and two brackets make 60, from column 18.
  EXPECT_EQ(test::cellsUtf8(screen, 20, 18, 60), triggers);
  EXPECT_EQ(test::cellsUtf8(screen, 22, 1, 79), "[" + std::string(77, ' ') + "]");
}

struct PlacementCase {
  FieldKind kind;
  int k;
  std::optional<FieldPlace> place;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
  *os << "kind " << static_cast<int>(c.kind) << " k " << c.k;
}

class FieldPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(FieldPlacement, RowColumnAndWidth) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(fieldPlacement(c.kind, c.k), c.place);
}

constexpr std::nullopt_t none = std::nullopt;

// A page holds 30 Com fields, 10 sets of 3 on alternate rows, so field 31 is back at row 3 and 270
// is the last one of nine pages. A Pilot page holds 36, 6 sets of 6 over two rows each: set 6
// starts at row 18 and its last field, number 36, lies on row 19. 28 such pages end at 1008. Env
// fields fit on a single page and end at 38.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldPlacement,
    ::testing::Values(
        PlacementCase{FieldKind::Env, 0, none}, PlacementCase{FieldKind::Env, 1, FieldPlace{3, 19, 40}},
        PlacementCase{FieldKind::Env, 7, FieldPlace{9, 19, 40}}, PlacementCase{FieldKind::Env, 8, FieldPlace{11, 5, 18}},
        PlacementCase{FieldKind::Env, 9, FieldPlace{11, 25, 22}}, PlacementCase{FieldKind::Env, 10, FieldPlace{11, 49, 30}},
        PlacementCase{FieldKind::Env, 11, FieldPlace{12, 5, 18}}, PlacementCase{FieldKind::Env, 31, FieldPlace{18, 49, 30}},
        PlacementCase{FieldKind::Env, 32, FieldPlace{20, 19, 8}}, PlacementCase{FieldKind::Env, 37, FieldPlace{20, 69, 8}},
        PlacementCase{FieldKind::Env, 38, FieldPlace{22, 2, 77}}, PlacementCase{FieldKind::Env, 39, none},
        PlacementCase{FieldKind::Env, -1, none},
        PlacementCase{FieldKind::Com, 0, none}, PlacementCase{FieldKind::Com, 1, FieldPlace{3, 18, 16}},
        PlacementCase{FieldKind::Com, 2, FieldPlace{3, 36, 12}}, PlacementCase{FieldKind::Com, 3, FieldPlace{3, 50, 30}},
        PlacementCase{FieldKind::Com, 4, FieldPlace{5, 18, 16}}, PlacementCase{FieldKind::Com, 30, FieldPlace{21, 50, 30}},
        PlacementCase{FieldKind::Com, 31, FieldPlace{3, 18, 16}}, PlacementCase{FieldKind::Com, 270, FieldPlace{21, 50, 30}},
        PlacementCase{FieldKind::Com, 271, none},
        PlacementCase{FieldKind::Pilot, 0, none}, PlacementCase{FieldKind::Pilot, 1, FieldPlace{3, 17, 18}},
        PlacementCase{FieldKind::Pilot, 2, FieldPlace{3, 39, 8}}, PlacementCase{FieldKind::Pilot, 5, FieldPlace{3, 69, 8}},
        PlacementCase{FieldKind::Pilot, 6, FieldPlace{4, 17, 40}}, PlacementCase{FieldKind::Pilot, 7, FieldPlace{6, 17, 18}},
        PlacementCase{FieldKind::Pilot, 36, FieldPlace{19, 17, 40}}, PlacementCase{FieldKind::Pilot, 37, FieldPlace{3, 17, 18}},
        PlacementCase{FieldKind::Pilot, 1008, FieldPlace{19, 17, 40}}, PlacementCase{FieldKind::Pilot, 1009, none}));

TEST(FieldKindOfPage, TablePages) {
  EXPECT_EQ(fieldKindOfPage(2), FieldKind::Env);
  EXPECT_EQ(fieldKindOfPage(3), FieldKind::Com);
  EXPECT_EQ(fieldKindOfPage(11), FieldKind::Com);
  EXPECT_EQ(fieldKindOfPage(12), FieldKind::Pilot);
  EXPECT_EQ(fieldKindOfPage(39), FieldKind::Pilot);
}

TEST(NumberLabel, RightAlignedInItsWidth) {
  struct Case {
    int n, width;
    const char* label;
  };
  // 90 and 168 are the highest set numbers: 270 Com fields in threes and 1008 Pilot fields in
  // sixes. A minus sign takes one of the cells.
  const Case cases[] = {{7, 2, " 7"}, {10, 2, "10"}, {90, 2, "90"}, {1, 3, "  1"}, {168, 3, "168"}, {-5, 3, " -5"}};
  for (const Case& c : cases) EXPECT_EQ(numberLabel(c.n, c.width), c.label) << c.n << " at width " << c.width;
}

// One field at its place: the first width bytes, nothing padded, nothing
// beyond; a field that is not shown draws nothing.
TEST(DrawField, PrintsItsFirstWidthBytesOnly) {
  struct Case {
    FieldKind kind;
    int k;
    std::string text;
    int row, column;
    std::string shown;  // UTF-8
  };
  // Widths are in bytes. Env field 33 has 8, enough for four of the five characters. Env field 8
  // has 18: after A and eight characters one cell is left, too small for the ninth, and becomes a
  // blank. The lone lead byte at the end of Env field 10 shows as a blank as well, though the
  // width of 30 is not reached.
  const Case cases[] = {
      {FieldKind::Com, 1, std::string(30, 'Q'), 3, 18, std::string(16, 'Q')},
      {FieldKind::Com, 2, std::string(30, 'Q'), 3, 36, std::string(12, 'Q')},
      {FieldKind::Com, 3, std::string(30, 'Q'), 3, 50, std::string(30, 'Q')},
      {FieldKind::Pilot, 1, std::string(40, 'P'), 3, 17, std::string(18, 'P')},
      {FieldKind::Pilot, 6, std::string(40, 'P'), 4, 17, std::string(40, 'P')},
      {FieldKind::Env, 32, cp932("ｵﾝﾅ"), 20, 19, "ｵﾝﾅ"},
      {FieldKind::Env, 33, cp932("一二三四五"), 20, 29, "一二三四"},
      {FieldKind::Env, 8, "A" + cp932("漢字漢字漢字漢字漢字"), 11, 5, "A漢字漢字漢字漢字 "},
      {FieldKind::Env, 10, std::string("AB\x82", 3), 11, 49, "AB "},  // a lone lead byte of its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ScriptedTerminal terminal;
    Console console{terminal};
    console.takeScreen();
    // Marks all over the screen show up both a blank written behind a short text and a draw in the
    // wrong place.
    for (int row = 1; row <= 24; ++row) {
      console.placeCursor(row, 1);
      console.printText(std::string(80, '#'));
    }
    console.setColour(Colour::White);
    drawField(console, c.kind, c.k, c.text);
    const Screen& screen = console.screen();
    const int cells = static_cast<int>(cp932(c.shown).size());
    EXPECT_EQ(test::cellsUtf8(screen, c.row, c.column, cells), c.shown);
    EXPECT_EQ(test::cellsUtf8(screen, c.row, 1, c.column - 1), std::string(static_cast<std::size_t>(c.column - 1), '#'));
    EXPECT_EQ(test::cellsUtf8(screen, c.row, c.column + cells, 81 - c.column - cells),
              std::string(static_cast<std::size_t>(81 - c.column - cells), '#'));
  }
  ScriptedTerminal terminal;
  Console console{terminal};
  console.takeScreen();
  // One number outside the range of each kind: 39 and 271 just above the last field, 0 below the
  // first.
  drawEnvField(console, 39, "HIDDEN");
  drawComField(console, 271, "HIDDEN");
  drawPilotField(console, 0, "HIDDEN");
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(trimBlanks(console.screen().rowText(row)), "") << row;
}

}  // namespace
}  // namespace kx73
