// showMainValue against the Screen: each display form cell by cell, in its
// colour, and what it leaves untouched around its place.
#include "screens/main_value_drawing.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_terminal.h"
#include "catalogue/text_tables.h"
#include "support/screen_text.h"

namespace kx73 {
namespace {

using test::cellsUtf8;
using test::cp932;

// A 24-byte first announcer field whose 23rd and 24th bytes would pass column 54.
const char* const longAnnouncer = "ABCDEFGHIJKLMNOPQRSTUVWX";
// 21 bytes and a double-byte character: the cut at 22 splits it.
const char* const splitAnnouncer = "ABCDEFGHIJKLMNOPQRSTUあ";

// shown also sets how much is checked: its length in CP932 bytes is the number of cells expected
// to change, so an empty text means that nothing may be drawn.
struct ValueCase {
  int item;
  const char* text;
  const char* shown;  // UTF-8, the cells written from the value column
  int colour;         // the colour of every cell written
  const char* note;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the case in a
// failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << "item " << c.item << " \"" << c.text << "\" " << c.note; }

class ShowMainValue : public ::testing::TestWithParam<ValueCase> {
 protected:
  void SetUp() override {
    console.takeScreen();
    // The case for item 39 writes MainItems[39], so the first count must be large enough for that
    // index.
    store.create(40, 38);
    // The first field of announcer n is entry 3n + 5: 11 for announcer 2, 14 for 3 and 17 for 4.
    store.EnvEntries[14] = cp932("ﾃﾞｨｰｼﾞｪｲ");  // announcer 3
    store.EnvEntries[11] = longAnnouncer;           // announcer 2
    store.EnvEntries[17] = cp932(splitAnnouncer);  // announcer 4
    // Every cell of rows 3..24 holds a marker, so that what is written and
    // what is left alone both show.
    for (int row = 3; row <= 24; ++row) {
      console.placeCursor(row, 1);
      console.printText(Text(80, '#'));
    }
    // Cyan is colour 3, the value the table expects for forms that keep the caller's colour.
    console.setColour(Colour::Cyan);
  }

  // terminal comes before console, which is constructed from it.
  ScriptedTerminal terminal;
  Console console{terminal};
  SettingsStore store;
};

TEST_P(ShowMainValue, WritesItsFormAndNothingElse) {
  const ValueCase& c = GetParam();
  store.MainItems[static_cast<std::size_t>(c.item)] = cp932(c.text);
  showMainValue(console, store, c.item);

  const Screen& screen = console.screen();
  const ItemPlace place = itemPlace(c.item);
  const int cells = static_cast<int>(cp932(c.shown).size());
  EXPECT_EQ(cellsUtf8(screen, place.row, place.column, cells), c.shown);
  for (int col = place.column; col < place.column + cells; ++col)
    EXPECT_EQ(screen.cell(place.row, col).colour, c.colour) << "column " << col;
  // Nothing before the place and nothing behind the form changes; no other row either.
  EXPECT_EQ(cellsUtf8(screen, place.row, 1, place.column - 1), std::string(static_cast<std::size_t>(place.column - 1), '#'));
  // after is the first cell behind the form. When the form ends in column 80, as with 12 cells
  // from column 69, after is 81 and zero cells are compared.
  const int after = place.column + cells;
  EXPECT_EQ(cellsUtf8(screen, place.row, after, 81 - after), std::string(static_cast<std::size_t>(81 - after), '#'));
  for (int r = 3; r <= 24; ++r) {
    if (r == place.row) continue;
    EXPECT_EQ(test::rowUtf8(screen, r), std::string(80, '#')) << "row " << r;
  }
  EXPECT_EQ(screen.scrollCount(), 0);
}

// Blanks through column 54 behind an announcer display starting in column 30.
std::string announcer(const std::string& text) {
  // Columns 30 to 54 are 25 cells. "0:ランダム" takes 10 bytes and gets 15 blanks. The subtraction is
  // unsigned, so a text of more than 25 bytes would wrap round to a huge count.
  return text + std::string(25 - cp932(text).size(), ' ');
}

// These strings must stay above valueCases and outlive the tests: the table keeps their c_str()
// pointers, and objects of one source file are initialised in the order they are written.
const std::string a0 = announcer("0:ランダム");
const std::string a3 = announcer("3:ﾃﾞｨｰｼﾞｪｲ");
const std::string a9 = announcer("9:");
const std::string aMinus = announcer("-2:");
const std::string a2 = announcer("2:ABCDEFGHIJKLMNOPQRSTUV");
const std::string a4 = announcer("4:ABCDEFGHIJKLMNOPQRSTU ");

const ValueCase valueCases[] = {
    {1, "7", "７", 7, "colour item in its own colour"},
    {1, "1", "１", 1, "blue"},
    {3, "4", "４", 4, "red"},
    {5, "6", "６", 6, "yellow"},
    {2, "0", "０", 7, "black would not show: white, digits kept"},
    {4, "9", "９", 7, "beyond 7: white"},
    {1, "-3", "－３", 7, "a sign is shown full-width, white"},
    {1, "2.5", "２．５", 2, "a fraction rounds to even for the colour, shown as it is"},
    {1, "1234567890123", "１２３４５６７８９０１２ ", 7, "cut at column 54 through a character: a blank"},
    {6, "1", "ＯＮ　", 3, "on"},
    {6, "0", "ＯＦＦ", 3, "off"},
    {36, "5", "ＯＮ　", 3, "any non-zero is on"},
    {7, "-1", "ＯＮ　", 3, "negative is on"},
    {20, "0.4", "ＯＦＦ", 3, "rounds to 0"},
    {8, "0", "表示しない　　", 3, "never"},
    {8, "5", "５ターン毎　", 3, "every 5 turns"},
    {8, "100", "１００ターン毎　", 3, "16 cells"},
    {8, "-5", "－５ターン毎　", 3, "a negative interval"},
    {8, "0.4", "表示しない　　", 3, "rounds to never"},
    {8, "2.5", "２．５ターン毎　", 3, "a fraction as it is"},
    {8, "12345678", "１２３４５６７８ターン毎 ", 3, "the last blank cut in half at column 54"},
    {9, "50", "５０％　　", 3, "share"},
    {9, "100", "１００％　　", 3, "100 is still a share"},
    {9, "101", "完全表示", 3, "full display"},
    {9, "100.5", "完全表示", 3, "compared unrounded"},
    {9, "-5", "－５％　　", 3, "a negative share"},
    {9, "50.5", "５０．５％　　", 3, "a fraction as it is"},
    {9, "0.0000000001", "０．０００００００００１ ", 3, "the percent sign cut in half at column 54"},
    {11, "ABC", "ABC", 3, "emblem as it is"},
    {12, "123", "123", 3, "emblem that looks like a number"},
    {11, "あいうえおかきくけこさしす", "あいうえおかきくけこさし ", 3, "an emblem cut through a character at column 54"},
    {13, "0", a0.c_str(), 3, "random announcer"},
    {13, "3", a3.c_str(), 3, "announcer 3 by its first field"},
    {13, "9", a9.c_str(), 3, "no announcer 9"},
    {13, "-2", aMinus.c_str(), 3, "negative announcer"},
    {13, "2.6", a3.c_str(), 3, "a fraction rounds to the nearest announcer"},
    {13, "2", a2.c_str(), 3, "a long first field is cut at 22 bytes"},
    {13, "4", a4.c_str(), 3, "a cut through a double-byte character leaves a blank"},
    {14, "1", "イニングマッチ        ", 3, "format 1 and 8 blanks"},
    {14, "5", "タイムデスマッチ      ", 3, "format 5 and 6 blanks"},
    {14, "6", "ヘッドデスマッチ(拡張)", 3, "the extended format fills 22 cells"},
    {14, "5.2", "タイムデスマッチ(拡張)", 3, "above 5 unrounded"},
    {14, "0", "                      ", 3, "format 0 is the empty name"},
    {14, "-1", "                      ", 3, "no such format"},
    {14, "7", "(拡張)                ", 3, "no such format, above 5"},
    {15, "30", "３０　　　", 3, "count"},
    {17, "10000", "１００００", 3, "five digits"},
    {18, "", "　　　　", 3, "empty count"},
    {19, "123456", "１２３４５", 3, "cut to five"},
    {15, "-5", "－５　　　", 3, "a sign is one of the five"},
    {15, "1.5", "１．５　　", 3, "a fraction as it is"},
    {15, "1234あ", "１２３４ ", 3, "the fifth byte starts a character: a blank"},
    {21, "0", "ＯＦＦ　", 3, "percentage off"},
    {21, "1", "１％　", 3, "one percent"},
    {22, "100", "１００％　", 3, "a hundred percent"},
    {22, "32767", "３２７６７％", 3, "cut at column 80"},
    {21, "-5", "－５％　", 3, "a negative percentage"},
    {21, "2.5", "２％　", 3, "a fraction rounds to even"},
    {21, "-32768", "－３２７６８", 3, "the lowest, cut at column 80"},
    {27, "0", "ＯＦＦ　　", 3, "field 0"},
    {27, "1", "Ｐジャマー", 3, "field 1"},
    {27, "2", "ﾏｲﾉｳｽｸ粒子", 3, "field 2"},
    {27, "3", "ｽﾍﾟｰｽｱｻﾙﾄ ", 3, "field 3"},
    {27, "4", "ダート    ", 3, "field 4"},
    {27, "5", "ﾌｧｲｱｷｬｽｸ  ", 3, "field 5"},
    {27, "6", "", 3, "no field 6: nothing"},
    {27, "2.5", "ﾏｲﾉｳｽｸ粒子", 3, "a fraction rounds to even"},
    {27, "0.5", "ＯＦＦ　　", 3, "down to field 0"},
    {30, "0", "内部", 3, "internal"},
    {30, "1", "外部", 3, "external"},
    {30, "2", "", 3, "nothing"},
    {32, "0", "ﾌｧｲﾙ末尾", 3, "digest at the end"},
    {32, "1", "個別ﾌｧｲﾙ", 3, "digest per file"},
    {32, "2", "一括ﾌｧｲﾙ", 3, "one digest file"},
    {32, "-1", "", 3, "nothing"},
    {34, "0", "死亡マーク", 3, "dead mark"},
    {34, "1", "名前削除  ", 3, "name removed"},
    {34, "3", "", 3, "nothing"},
    {37, "", "", 3, "unlabelled item, empty"},
    {38, "X", "X", 3, "unlabelled item shows its text"},
    {38, "ABCDEFGHIJKあ", "ABCDEFGHIJK ", 3, "cut at column 80 through a character: a blank"},
    {39, "X", "", 3, "no place above row 22: the help line is left alone"},
};

INSTANTIATE_TEST_SUITE_P(Forms, ShowMainValue, ::testing::ValuesIn(valueCases));

// A colour form leaves its colour in force; every other form keeps the caller's.
TEST(ShowMainValueColour, ColourFormLeavesItsColourInForce) {
  ScriptedTerminal terminal;
  Console console{terminal};
  console.takeScreen();
  SettingsStore store;
  store.create(36, 38);
  store.MainItems[2] = "5";
  store.MainItems[6] = "1";
  console.setColour(Colour::Cyan);
  showMainValue(console, store, 2);
  EXPECT_EQ(console.screen().colour(), 5);
  // Set again so that the colour 5 left by the first call cannot be taken for the result of the
  // second.
  console.setColour(Colour::Cyan);
  showMainValue(console, store, 6);
  EXPECT_EQ(console.screen().colour(), 3);
}

// A full-width blank counts as shown here, since its cells are not of kind Single.
bool isBlank(const Cell& cell) { return cell.kind == CellKind::Single && cell.lead == ' '; }

// Overlong texts from a settings file stay inside their half of the row.
TEST(ShowMainValueBounds, OverlongTextsStayInTheirHalf) {
  struct Case {
    int item;
    std::string text;
  };
  // Forms that turn digits full-width need just 13 of them to overflow the 25 cells of the left
  // half. Item 12 starts with a single byte, so twelve double-byte characters behind it fill those
  // cells exactly.
  const Case cases[] = {
      {1, std::string(40, '7')},     // colour form
      {8, std::string(40, '1')},     // turn interval
      {9, "1." + std::string(38, '0')},  // message share
      {11, std::string(200, 'E')},   // emblem
      {12, cp932("Aあいうえおかきくけこさしすせそ")},
      {38, std::string(300, 'Z')},   // unlabelled, right half
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("item " + std::to_string(c.item));
    ScriptedTerminal terminal;
    Console console{terminal};
    console.takeScreen();
    SettingsStore store;
    store.create(38, 38);
    store.MainItems[static_cast<std::size_t>(c.item)] = c.text;
    console.setColour(Colour::Cyan);
    showMainValue(console, store, c.item);
    const Screen& screen = console.screen();
    const ItemPlace place = itemPlace(c.item);
    const int last = place.column == 30 ? 54 : 80;
    // The last cell itself may be a blank: 12 full-width digits take 24 of the 25 cells and the
    // next one does not fit. The cell before it must be filled.
    EXPECT_FALSE(isBlank(screen.cell(place.row, last - 1))) << "the display fills its room";
    // For the right half last is 80 and this loop does not run.
    for (int col = last + 1; col <= 80; ++col) EXPECT_TRUE(isBlank(screen.cell(place.row, col))) << col;
    // No markers are printed here, so rows the call must leave alone are still blank from
    // takeScreen.
    for (int r = 1; r <= 24; ++r) {
      if (r == place.row) continue;
      EXPECT_EQ(test::rowUtf8(screen, r), std::string(80, ' ')) << "row " << r;
    }
    EXPECT_EQ(screen.scrollCount(), 0);
  }
}

// In the left half the row is the item plus 2, so items 1 and 18 lie on rows 3 and 20. Item 19
// starts again at row 3 in the right half, where the row is the item less 16: 36 lands on row 20
// and 37 goes on to row 21.
TEST(ItemPlace, LeftAndRightHalves) {
  EXPECT_EQ(itemPlace(1).row, 3);
  EXPECT_EQ(itemPlace(1).column, 30);
  EXPECT_EQ(itemPlace(18).row, 20);
  EXPECT_EQ(itemPlace(18).column, 30);
  EXPECT_EQ(itemPlace(19).row, 3);
  EXPECT_EQ(itemPlace(19).column, 69);
  EXPECT_EQ(itemPlace(36).row, 20);
  EXPECT_EQ(itemPlace(37).row, 21);
}

}  // namespace
}  // namespace kx73
