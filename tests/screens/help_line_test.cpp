// The help line over a drawn page: which text each position shows, the 100
// cells it covers in colour 3, and the legend it never touches.
#include "screens/help_line.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_terminal.h"
#include "screens/page_renderer.h"
#include "catalogue/text_tables.h"
#include "support/screen_text.h"

namespace kx73 {
namespace {

// The 100 cells of the help area as bytes.
std::string helpArea(const Screen& screen) { return screen.rowText(23) + screen.rowText(24).substr(0, 20); }

class HelpLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console.takeScreen();
    store.create(38, 38);
  }
  void draw(int page) {
    drawPage(console, store, page);
    legend = console.screen().rowText(24).substr(20);
    legendColours = test::rowColours(console.screen(), 24).substr(20);
  }
  void expectHelp(const Text& text) {
    const Screen& screen = console.screen();
    ASSERT_LE(text.size(), 100u);
    EXPECT_EQ(helpArea(screen), text + std::string(100 - text.size(), ' '));
    EXPECT_EQ(test::rowColours(screen, 23), std::string(80, '3'));
    EXPECT_EQ(test::rowColours(screen, 24).substr(0, 20), std::string(20, '3'));
    EXPECT_EQ(screen.rowText(24).substr(20), legend) << "the legend is left alone";
    EXPECT_EQ(test::rowColours(screen, 24).substr(20), legendColours);
    EXPECT_EQ(screen.colour(), 7);
    EXPECT_EQ(screen.printRow(), 24);
    EXPECT_EQ(screen.printColumn(), 21);
    EXPECT_EQ(screen.scrollCount(), 0);
  }

  ScriptedTerminal terminal;
  Console console{terminal};
  SettingsStore store;
  std::string legend;
  std::string legendColours;
};

Text at(int position) { return Text(TextTables::HelpTexts[static_cast<std::size_t>(position - 1)]); }

struct HelpCase {
  int page;
  int position;
  int text;  // position in the help texts, 0 for none
};

void PrintTo(const HelpCase& c, std::ostream* os) {
  *os << "page " << c.page << " position " << c.position << " -> text " << c.text;
}

class HelpFor : public HelpLineTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpFor, ShowsTheTextOfItsGroup) {
  const HelpCase& c = GetParam();
  draw(c.page);
  showHelp(console, c.page, c.position);
  expectHelp(c.text == 0 ? Text{} : at(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Positions, HelpFor,
    ::testing::Values(HelpCase{1, 1, 1}, HelpCase{1, 18, 18}, HelpCase{1, 36, 36}, HelpCase{1, 37, 37},
                      HelpCase{1, 56, 0}, HelpCase{2, 1, 38}, HelpCase{2, 7, 44}, HelpCase{2, 8, 45},
                      HelpCase{2, 9, 46}, HelpCase{2, 10, 47}, HelpCase{2, 11, 45}, HelpCase{2, 31, 47},
                      HelpCase{2, 32, 48}, HelpCase{2, 37, 48}, HelpCase{2, 38, 49}, HelpCase{2, 39, 49},
                      HelpCase{3, 1, 50}, HelpCase{3, 4, 50}, HelpCase{3, 5, 51}, HelpCase{3, 6, 52},
                      HelpCase{11, 270, 52}, HelpCase{12, 1, 53}, HelpCase{12, 2, 54}, HelpCase{12, 5, 54},
                      HelpCase{12, 6, 55}, HelpCase{13, 37, 53}, HelpCase{39, 1008, 55}));

// 18, 80 and 100 bytes: the blanks behind each reach exactly to column 20 of row 24.
TEST_F(HelpLineTest, TextsOfEveryLengthFillTheHundredCells) {
  draw(1);
  showHelp(console, 1, 1);
  ASSERT_EQ(at(1).size(), 18u);
  expectHelp(at(1));
  EXPECT_EQ(console.screen().rowText(23).substr(18), std::string(62, ' '));

  showHelp(console, 1, 37);
  ASSERT_EQ(at(37).size(), 80u);
  expectHelp(at(37));
  EXPECT_EQ(console.screen().rowText(24).substr(0, 20), std::string(20, ' '));

  draw(12);
  showHelp(console, 12, 6);
  ASSERT_EQ(at(55).size(), 100u);
  expectHelp(at(55));
  EXPECT_EQ(console.screen().rowText(24).substr(0, 20), at(55).substr(80));
}

// A short text after a long one leaves nothing of the long one.
TEST_F(HelpLineTest, AShortTextClearsALongOne) {
  draw(12);
  showHelp(console, 12, 2);
  ASSERT_EQ(at(54).size(), 98u);
  EXPECT_EQ(console.screen().rowText(24).substr(0, 18), at(54).substr(80));
  showHelp(console, 12, 1);
  ASSERT_EQ(at(53).size(), 66u);
  expectHelp(at(53));
  EXPECT_EQ(console.screen().rowText(24).substr(0, 20), std::string(20, ' '));
}

// The help line keeps the cursor as the page or the field editor left it.
TEST_F(HelpLineTest, LeavesTheCursorAsItWas) {
  draw(2);
  showHelp(console, 2, 3);
  EXPECT_FALSE(console.screen().cursorVisible());
  console.placeCursor(3, 19, true);
  showHelp(console, 2, 4);
  EXPECT_TRUE(console.screen().cursorVisible());
}

}  // namespace
}  // namespace kx73
