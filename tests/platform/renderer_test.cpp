// Frames as terminal bytes: the difference from the last frame, colours,
// the cursor, characters a terminal may draw narrow, and data bytes that
// must never reach the terminal as they are.
#include "platform/terminal/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/random_screen.h"
#include "support/screen_text.h"
#include "support/terminal_model.h"

namespace kx73 {
namespace {

using test::cp932;

// A screen with the cursor hidden, so frames end with no cursor placement.
Screen hiddenCursorScreen() {
  Screen screen;
  screen.placeCursor(std::nullopt, std::nullopt, false);
  return screen;
}

// Bytes in a readable form for failure messages.
std::string visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\e";
    } else if (c < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

TEST(RendererFrames, FirstFrameClearsAndPaintsEveryCellOnBlack) {
  Renderer renderer;
  Screen screen = hiddenCursorScreen();
  std::string bytes = renderer.frame(screen);
  EXPECT_EQ(bytes.rfind("\x1b[?25l\x1b[0m\x1b[2J", 0), 0u) << visible(bytes);
  for (int row = 1; row <= 24; ++row) {
    std::string place = "\x1b[" + std::to_string(row) + "H" + (row == 1 ? "\x1b[0;37;40m" : "") + std::string(80, ' ');
    EXPECT_NE(bytes.find(place), std::string::npos) << "row " << row;
  }
}

// A full frame paints every cell of the screen, so it clears the terminal
// first only where the terminal has cells beyond them, or when its size is
// not known; whatever the terminal showed before, the frame leaves exactly
// the screen.
TEST(RendererFrames, AFullFrameClearsOnlyWhereItDoesNotCover) {
  struct SizeCase {
    int columns, rows;  // as the renderer is told; 0 x 0 not known
    bool clears;
  };
  const SizeCase cases[] = {{80, 24, false}, {81, 24, true}, {80, 25, true}, {100, 30, true}, {0, 0, true}};
  Screen screen = hiddenCursorScreen();
  screen.placeCursor(2, 3);
  screen.setColour(3);
  screen.print(cp932("→あ") + "abc");
  for (const SizeCase& c : cases) {
    Renderer renderer;
    renderer.setTerminalSize(c.columns, c.rows);
    std::string bytes = renderer.frame(screen);
    EXPECT_EQ(bytes.find("\x1b[2J") != std::string::npos, c.clears) << c.columns << "x" << c.rows;
    // Over what another program left: colours, reverse video, a wide
    // character across columns 79 and 80, text beyond the screen.
    const int modelColumns = std::max(c.columns, Screen::columns), modelRows = std::max(c.rows, 24);
    test::TerminalModel terminal(test::TerminalKind::Utf8Narrow, modelRows, modelColumns);
    for (int row = 1; row <= modelRows; ++row)
      terminal.feed("\x1b[" + std::to_string(row) + ";1H\x1b[1;7;35;42m" + std::string(modelColumns - 2, 'x') + "漢");
    terminal.feed("\x1b[2;78H\x1b[0m");
    terminal.feed(bytes);
    EXPECT_EQ(terminal.differences(screen), "") << c.columns << "x" << c.rows;
    if (c.clears) {
      EXPECT_EQ(terminal.cell(modelRows, modelColumns).character, U' ');
    }
  }
}

TEST(RendererFrames, OnlyWhatChangedIsSent) {
  Renderer renderer;
  Screen screen = hiddenCursorScreen();
  renderer.frame(screen);
  EXPECT_EQ(renderer.frame(screen), "");
  screen.placeCursor(5, 10);
  screen.print("x");
  EXPECT_EQ(visible(renderer.frame(screen)), visible("\x1b[5;10Hx"));
  // Two runs on one row: the gap is skipped with one placement, relative on
  // the row the cursor is on; of the attributes only what changed.
  screen.placeCursor(5, 20);
  screen.print("ab");
  screen.placeCursor(5, 30);
  screen.setColour(3);
  screen.print("c");
  EXPECT_EQ(visible(renderer.frame(screen)), visible("\x1b[9Cab\x1b[8C\x1b[36mc"));
  screen.placeCursor(6, 1);
  screen.print("d");
  EXPECT_EQ(visible(renderer.frame(screen)), visible("\x1b[6Hd"));
  renderer.invalidate();
  EXPECT_EQ(renderer.frame(screen).rfind("\x1b[?25l\x1b[0m\x1b[2J", 0), 0u);
}

struct ColourCase {
  int colour;
  const char* sgr;
};

// From known attributes only the colour that changed is sent.
TEST(RendererFrames, PaletteMapsToAnsiColours) {
  const ColourCase cases[] = {{0, "\x1b[30m"}, {1, "\x1b[34m"}, {2, "\x1b[32m"}, {3, "\x1b[36m"},
                              {4, "\x1b[31m"}, {5, "\x1b[35m"}, {6, "\x1b[33m"}, {7, "\x1b[37m"}};
  for (const ColourCase& c : cases) {
    Renderer renderer;
    Screen screen = hiddenCursorScreen();
    renderer.frame(screen);
    screen.setColour(c.colour == 7 ? 0 : 7);
    screen.print("y");
    screen.setColour(c.colour);
    screen.print("z");
    std::string bytes = renderer.frame(screen);
    EXPECT_NE(bytes.find(std::string(c.sgr) + "z"), std::string::npos) << c.colour << ": " << visible(bytes);
  }
  Renderer renderer;
  Screen screen = hiddenCursorScreen();
  renderer.frame(screen);
  screen.setColour(6, 1);
  screen.print("w");
  EXPECT_NE(renderer.frame(screen).find("\x1b[33;44mw"), std::string::npos);
  screen.setColour(6, 0);
  screen.print("v");
  EXPECT_NE(renderer.frame(screen).find("\x1b[40mv"), std::string::npos);
  // Unknown attributes (after a repaint) are reset first.
  renderer.invalidate();
  EXPECT_NE(renderer.frame(screen).find("\x1b[0;33;44mw"), std::string::npos);
}

struct GlyphCase {
  const char* name;
  std::string cp932;     // the text printed at row 3, column 5
  std::string expected;  // the bytes that must be sent for it
};

void PrintTo(const GlyphCase& c, std::ostream* os) { *os << c.name; }

class RendererGlyphTest : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(RendererGlyphTest, SendsTheCellsExactly) {
  const GlyphCase& c = GetParam();
  Renderer renderer;
  Screen screen = hiddenCursorScreen();
  renderer.frame(screen);
  screen.placeCursor(3, 5);
  screen.print(c.cp932);
  std::string bytes = renderer.frame(screen);
  EXPECT_EQ(visible(bytes), visible(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cells, RendererGlyphTest,
    ::testing::Values(
        GlyphCase{"WideKanaStraight", "\x82\xa0\x82\xa2", "\x1b[3;5H" "あい"},
        GlyphCase{"HalfWidthKatakanaOneCell", "\xb1\xdf", "\x1b[3;5H" "ｱﾟ"},
        // May be drawn one cell wide: over two blanks, then placed absolutely.
        GlyphCase{"ArrowOverBlanks", "\x81\xa8" "a", "\x1b[3;5H  \x1b[5G→\x1b[7Ga"},
        GlyphCase{"CircleGreekCyrillicBox", "\x81\x9b\x83\xbf\x84\x40\x84\x9f",
                  "\x1b[3;5H  \x1b[5G○\x1b[7G  \x1b[7Gα\x1b[9G  \x1b[9GА\x1b[11G  \x1b[2D─"},
        GlyphCase{"ControlBytesArePlaceholders", "\x1b]0;x\x07", "\x1b[3;5H\x1b[7m?\x1b[27m]0;x\x1b[7m?"},
        GlyphCase{"DeleteIsAPlaceholder", "\x7f", "\x1b[3;5H\x1b[7m?"},
        GlyphCase{"PairThatIsNoCharacter", "\x85\x40", "\x1b[3;5H\x1b[7m??"},
        GlyphCase{"LoneLeadByte", "\x82", "\x1b[3;5H\x1b[7m?"},
        GlyphCase{"SingleBytesWithNoGlyph", "\x80\xa0\xfd", "\x1b[3;5H\x1b[7m???"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever a stored text holds, only sequences of the renderer's own reach
// the terminal: every ESC starts a CSI, and no other control byte is sent.
TEST(RendererUntrustedBytes, NoDataByteReachesTheTerminalRaw) {
  Renderer renderer;
  Screen screen = hiddenCursorScreen();
  renderer.frame(screen);
  for (int b = 0; b < 256; ++b) {
    screen.placeCursor(1 + b / 64, 1 + b % 64);
    screen.print(std::string(1, static_cast<char>(b)));
  }
  screen.placeCursor(6, 1);
  screen.print("\x81\x1b\x82\x07\x9f\x9b");  // lead bytes before control bytes
  std::string bytes = renderer.frame(screen);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1b) {
      ASSERT_LT(i + 1, bytes.size());
      EXPECT_EQ(bytes[i + 1], '[') << "at " << i;
    } else {
      EXPECT_FALSE(c < 0x20 || c == 0x7f) << "byte " << int(c) << " at " << i;
    }
    // No C1 control in UTF-8 form either (U+0080..U+009F is C2 80..C2 9F).
    if (c == 0xc2 && i + 1 < bytes.size()) {
      auto d = static_cast<unsigned char>(bytes[i + 1]);
      EXPECT_FALSE(d >= 0x80 && d <= 0x9f) << "C1 at " << i;
    }
  }
}

TEST(RendererDoubleByte, EitherHalfChangedRedrawsTheWhole) {
  Renderer renderer;
  Screen screen = hiddenCursorScreen();
  screen.placeCursor(2, 1);
  screen.print(cp932("あいう"));
  renderer.frame(screen);
  screen.placeCursor(2, 4);
  screen.print("x");  // over the second half of い: its first half turns blank
  EXPECT_EQ(visible(renderer.frame(screen)), visible("\x1b[2;3H x"));
  screen.placeCursor(2, 1);
  screen.print(cp932("か"));
  EXPECT_EQ(visible(renderer.frame(screen)), visible("\x1b[1Gか"));
}

struct CursorCase {
  const char* name;
  bool startVisible;
  int row;
  int column;
  bool visible;
  std::string tail;  // how the frame must end
};

TEST(RendererCursor, StandsWhereTheScreenSays) {
  const CursorCase cases[] = {
      {"Shown", false, 2, 7, true, "\x1b[2;7H\x1b[?25h"},
      {"BehindColumn80ShowsOn80", false, 4, 81, true, "\x1b[4;80H\x1b[?25h"},
      {"Hidden", true, 2, 7, false, "\x1b[?25l"},
  };
  for (const CursorCase& c : cases) {
    Renderer renderer;
    Screen screen;
    screen.placeCursor(std::nullopt, std::nullopt, c.startVisible);
    renderer.frame(screen);
    if (c.column > 80) {
      screen.placeCursor(c.row, 80);
      screen.print("e");
    } else {
      screen.placeCursor(c.row, c.column);
    }
    screen.placeCursor(std::nullopt, std::nullopt, c.visible);
    std::string bytes = renderer.frame(screen);
    ASSERT_GE(bytes.size(), c.tail.size()) << c.name;
    EXPECT_EQ(visible(bytes.substr(bytes.size() - c.tail.size())), visible(c.tail)) << c.name;
  }
}

// The caret moves with no drawing: only the placement is sent.
TEST(RendererCursor, MovingTheCaretSendsOnlyThePlacement) {
  Renderer renderer;
  Screen screen;
  screen.placeCursor(10, 12, true);
  renderer.frame(screen);
  screen.placeCursor(10, 13);
  EXPECT_EQ(visible(renderer.frame(screen)), visible("\x1b[C"));
  // A character typed at the caret is written where the cursor stands and
  // leaves it where the caret goes: the cursor stays shown.
  screen.print("k");
  EXPECT_EQ(visible(renderer.frame(screen)), visible("k"));
  // Drawing elsewhere hides it meanwhile.
  screen.placeCursor(12, 1);
  screen.print("m");
  screen.placeCursor(10, 14);
  EXPECT_EQ(visible(renderer.frame(screen)), visible("\x1b[?25l\x1b[12Hm\x1b[10;14H\x1b[?25h"));
  // So does a character that may be drawn one cell wide: it is placed twice.
  screen.print(cp932("→"));
  EXPECT_EQ(visible(renderer.frame(screen)), visible("\x1b[?25l  \x1b[2D→\x1b[16G\x1b[?25h"));
}

// Changed rows go out so that attributes change least: the rarest first
// when none is in the terminal's, then those in the terminal's; the frame
// ends in the attributes most rows had. (A page-1 Down: the new marker in
// yellow, the old marker's place and the help line in cyan.)
TEST(RendererFrames, ChangedRowsGoOutInTheOrderThatSavesColours) {
  Renderer renderer;
  Screen screen = hiddenCursorScreen();
  renderer.frame(screen);  // ends in white
  screen.setColour(3);
  screen.placeCursor(3, 7);
  screen.print("a");
  screen.placeCursor(23, 1);
  screen.print("b");
  screen.setColour(6);
  screen.placeCursor(4, 7);
  screen.print("c");
  EXPECT_EQ(visible(renderer.frame(screen)), visible("\x1b[4;7H\x1b[33mc\x1b[A\x1b[D\x1b[36ma\x1b[23Hb"));
  // From cyan, the cyan rows first.
  screen.setColour(3);
  screen.placeCursor(5, 7);
  screen.print("d");
  screen.setColour(6);
  screen.placeCursor(2, 7);
  screen.print("e");
  EXPECT_EQ(visible(renderer.frame(screen)), visible("\x1b[5;7Hd\x1b[2;7H\x1b[33me"));
}

// From where the cursor is known to be, the shortest placement that lands:
// relative on its row or column, else absolute.
TEST(RendererCursor, EachPlacementIsTheShortestForm) {
  struct MoveCase {
    int row, column;
    const char* bytes;
  };
  const MoveCase cases[] = {
      {10, 13, "\x1b[D"},   {10, 16, "\x1b[2C"},        {11, 14, "\x1b[B"},    {7, 14, "\x1b[3A"},
      {12, 15, "\x1b[2B\x1b[C"}, {10, 1, "\x1b[1G"}, {12, 1, "\x1b[12H"}, {3, 50, "\x1b[3;50H"},
  };
  for (const MoveCase& c : cases) {
    Renderer renderer;
    Screen screen;
    screen.placeCursor(10, 14, true);
    renderer.frame(screen);
    screen.placeCursor(c.row, c.column);
    EXPECT_EQ(visible(renderer.frame(screen)), visible(c.bytes)) << c.row << ";" << c.column;
  }
}

TEST(RendererShiftJis, SendsCp932BytesAndNeedsNoBlanks) {
  Renderer renderer(true);
  Screen screen = hiddenCursorScreen();
  renderer.frame(screen);
  screen.placeCursor(3, 5);
  screen.print("\x81\xa8\x82\xa0\xb1\x1b");
  EXPECT_EQ(visible(renderer.frame(screen)), visible("\x1b[3;5H\x81\xa8\x82\xa0\xb1\x1b[7m?"));
}

TEST(RendererNotice, TooSmallTerminalGetsTheRequestAndALaterFullFrame) {
  Renderer renderer;
  Screen screen;
  renderer.frame(screen);
  std::string notice = renderer.tooSmallNotice(60, 20);
  EXPECT_NE(notice.find("端末を80桁×24行以上にしてください"), std::string::npos);
  EXPECT_EQ(renderer.frame(screen).rfind("\x1b[?25l\x1b[0m\x1b[2J", 0), 0u);
}

// The notice on a terminal of its own size: the long form wrapped to the
// width while it fits the rows, else the short one; numbers never cut.
struct NoticeCase {
  int columns;
  int rows;
  std::vector<std::string> shown;  // every row, trailing blanks left out
};

TEST(RendererNotice, ReadableOnTheTerminalItIsShownOn) {
  const NoticeCase cases[] = {
      {80, 23, {"端末を80桁×24行以上にしてください", "現在は80桁×23行です", "Ctrl-Cで保存せずに終了します"}},
      {200, 3, {"端末を80桁×24行以上にしてください", "現在は200桁×3行です", "Ctrl-Cで保存せずに終了します"}},
      {20, 5, {"端末を80桁×24行以上", "にしてください", "現在は20桁×5行です", "Ctrl-Cで保存せずに終", "了します"}},
      {33, 24, {"端末を80桁×24行以上にしてくださ", "い", "現在は33桁×24行です", "Ctrl-Cで保存せずに終了します"}},
      {10, 5, {"80×24以上", "現在10×5", "Ctrl-Cで", "保存せずに", "終了"}},
      {79, 2, {"80×24以上", "現在79×2"}},
      // Below the smallest window it is made for: cut, never broken mid-character.
      {7, 3, {"80×24", "以上", "現在7×"}},
      // A run of digits goes to the next line whole rather than split.
      {7, 40, {"端末を", "80桁×", "24行以", "上にし", "てくだ", "さい", "現在は7", "桁×40", "行です", "Ctrl-C", "で保存", "せずに", "終了し", "ます"}},
      // A number wider than the line is cut; one that fits stays whole.
      {2, 200, {"端", "末", "を", "80", "桁", "×", "24", "行", "以", "上", "に", "し", "て", "く",
                "だ", "さ", "い", "現", "在", "は", "2", "桁", "×", "2", "00", "行", "で", "す",
                "Ct", "rl", "-C", "で", "保", "存", "せ", "ず", "に", "終", "了", "し", "ま", "す"}},
  };
  for (test::TerminalKind kind : {test::TerminalKind::Utf8Narrow, test::TerminalKind::Utf8Wide,
                                  test::TerminalKind::ShiftJis}) {
    for (const NoticeCase& c : cases) {
      Renderer renderer(kind == test::TerminalKind::ShiftJis);
      test::TerminalModel terminal(kind, c.rows, c.columns);
      terminal.feed(renderer.tooSmallNotice(c.columns, c.rows));
      std::vector<std::string> shown;
      for (int row = 1; row <= c.rows; ++row) shown.push_back(terminal.rowText(row));
      while (!shown.empty() && shown.back().empty()) shown.pop_back();
      EXPECT_EQ(shown, c.shown) << test::kindName(kind) << " " << c.columns << "x" << c.rows;
      EXPECT_FALSE(terminal.cursorVisible());
    }
  }
}

TEST(RendererWidth, WideCodePoints) {
  struct Row {
    char32_t cp;
    bool wide;
  };
  const Row rows[] = {{U'あ', true}, {U'漢', true}, {U'Ａ', true}, {U'～', true}, {U'　', true}, {U'￥', true},
                      {U'→', false}, {U'○', false}, {U'─', false}, {U'α', false}, {U'Я', false}, {U'①', false},
                      {U'ｱ', false}, {U'a', false}, {U'§', false}};
  for (const Row& r : rows) EXPECT_EQ(isWideCodePoint(r.cp), r.wide) << std::hex << static_cast<unsigned>(r.cp);
}


// Frames replayed into a terminal: whatever the terminal showed before (an
// older frame, the too-small notice, a repaint of the screen the renderer
// keeps) and whatever width it gives the characters that may be drawn
// narrow, each frame leaves exactly its screen on it, and a frame of the
// changes ends where a full frame of the same screen does.
class RendererReplayTest : public ::testing::TestWithParam<test::TerminalKind> {};

// Two terminals show the same: every cell of the first `rows` rows and the cursor.
std::string stateDifference(const test::TerminalModel& a, const test::TerminalModel& b, int rows) {
  for (int row = 1; row <= rows; ++row)
    for (int column = 1; column <= Screen::columns; ++column)
      if (a.cell(row, column) != b.cell(row, column))
        return "row " + std::to_string(row) + " column " + std::to_string(column) + " differs";
  if (a.cursorVisible() != b.cursorVisible()) return "cursor shown in one only";
  if (a.cursorVisible() && (a.cursorRow() != b.cursorRow() || a.cursorColumn() != b.cursorColumn()))
    return "cursor elsewhere";
  return {};
}

TEST_P(RendererReplayTest, EveryFrameLeavesExactlyItsScreen) {
  const test::TerminalKind kind = GetParam();
  const bool shiftJis = kind == test::TerminalKind::ShiftJis;
  for (unsigned seed = 1; seed <= 150; ++seed) {
    std::mt19937 random(seed);
    auto next = [&] { return static_cast<unsigned char>(random()); };
    Renderer renderer(shiftJis);
    test::TerminalModel terminal(kind);
    Screen screen;
    std::vector<Screen> kept;
    Screen given;  // the last screen given to the renderer
    for (int frame = 1; frame <= 8; ++frame) {
      unsigned char what = next();
      if (what < 12) screen.setRows(screen.rows() == 24 ? 25 : 24);  // the full frame after a new size
      if (what >= 12 && what < 20) renderer.invalidate();                 // as after a repaint
      // Now and then an older copy of the screen, whose rows carry old stamps.
      if (what >= 20 && what < 30 && !kept.empty()) screen = kept[next() % kept.size()];
      if (what >= 30 && what < 40) kept.push_back(screen);
      // Mostly small changes, as between two keys; now and then a new page.
      test::changeScreen(screen, next, what % 3 == 0 ? 60 : 1 + what % 6);
      if (what >= 40 && what < 48) {  // a while too small: the screen held, the notice shown
        renderer.hold(screen);
        given = screen;
        terminal.feed(renderer.tooSmallNotice(40, 10));
        test::changeScreen(screen, next, 3);
      }
      if (what >= 48 && what < 56 && renderer.lastScreen() != nullptr) {  // a repaint of the last screen
        renderer.invalidate();
        terminal.feed(renderer.frame(*renderer.lastScreen()));
        ASSERT_EQ(terminal.differences(given), "") << "seed " << seed << " frame " << frame << ": repaint";
      }
      std::string bytes = renderer.frame(screen);
      given = screen;
      // The terminal may get the frame in several reads, cut anywhere.
      for (std::size_t at = 0; at < bytes.size();) {
        std::size_t size = 1 + next() % 512;
        terminal.feed(std::string_view(bytes).substr(at, size));
        at += size;
      }
      std::string wrong = terminal.differences(screen);
      ASSERT_EQ(wrong, "") << "seed " << seed << " frame " << frame << "\n"
                           << terminal.text(screen.rows()) << visible(bytes);

      Renderer fresh(shiftJis);
      test::TerminalModel whole(kind);
      whole.feed(fresh.frame(screen));
      ASSERT_EQ(stateDifference(terminal, whole, screen.rows()), "") << "seed " << seed << " frame " << frame;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, RendererReplayTest,
                         ::testing::Values(test::TerminalKind::Utf8Narrow, test::TerminalKind::Utf8Wide,
                                           test::TerminalKind::ShiftJis),
                         [](const auto& info) { return std::string(test::kindName(info.param)); });

// A screen held after one of another size is kept whole, at its own size,
// for the repaint (25 rows once the editor gives the terminal back).
TEST(RendererRepaint, HoldingAScreenOfAnotherSizeKeepsItsRows) {
  Renderer renderer;
  Screen screen;
  renderer.frame(screen);
  Screen taller(25);
  taller.placeCursor(25, 3);
  taller.print("last row");
  renderer.hold(taller);
  ASSERT_NE(renderer.lastScreen(), nullptr);
  ASSERT_EQ(renderer.lastScreen()->rows(), 25);
  EXPECT_EQ(renderer.lastScreen()->rowText(25), taller.rowText(25));
}

// Holding the screen it already holds keeps it as it is, and the next
// frame of it draws it whole.
TEST(RendererRepaint, HoldingItsOwnCopyKeepsItAndDrawsItWhole) {
  Renderer renderer;
  Screen screen;
  screen.placeCursor(4, 9, true);
  screen.setColour(6);
  screen.print(cp932("→あ") + "x");
  renderer.frame(screen);
  renderer.hold(*renderer.lastScreen());
  ASSERT_NE(renderer.lastScreen(), nullptr);
  EXPECT_EQ(renderer.lastScreen()->rowText(4), screen.rowText(4));
  test::TerminalModel terminal(test::TerminalKind::Utf8Narrow);
  terminal.feed("\x1b[4;9Hjunk");
  std::string bytes = renderer.frame(*renderer.lastScreen());
  EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);  // a full frame
  terminal.feed(bytes);
  EXPECT_EQ(terminal.differences(screen), "");
}

// The renderer's own copy of the last screen repaints it whole: cells and
// the cursor, behind column 80 included, after frames and after a hold.
TEST(RendererRepaint, TheKeptScreenDrawsWhatWasGivenLast) {
  Renderer renderer;
  EXPECT_EQ(renderer.lastScreen(), nullptr);
  Screen screen;
  screen.placeCursor(3, 10);
  screen.print(cp932("→あいう"));
  screen.placeCursor(5, 33, true);
  renderer.frame(screen);
  screen.placeCursor(7, 79);
  screen.setColour(4, 1);
  screen.print("xy");  // the print position ends behind column 80
  for (bool held : {false, true}) {
    if (held) {
      renderer.hold(screen);
    } else {
      renderer.frame(screen);
    }
    ASSERT_NE(renderer.lastScreen(), nullptr);
    renderer.invalidate();
    test::TerminalModel terminal(test::TerminalKind::Utf8Narrow);
    terminal.feed(renderer.frame(*renderer.lastScreen()));
    EXPECT_EQ(terminal.differences(screen), "") << (held ? "held" : "drawn");
    EXPECT_EQ(terminal.cursorRow(), 7);
    EXPECT_EQ(terminal.cursorColumn(), 80);
  }
}

// The model itself must see a frame that is wrong, or the test above proves nothing.
TEST(RendererReplayModel, SeesAWrongCellAColourAndAMisplacedCursor) {
  Screen screen;
  screen.placeCursor(2, 5, true);
  screen.setColour(3);
  screen.print(cp932("→あ"));
  Renderer renderer;
  {
    test::TerminalModel terminal(test::TerminalKind::Utf8Narrow);
    terminal.feed(renderer.frame(screen));
    EXPECT_EQ(terminal.differences(screen), "");
    terminal.feed("\x1b[2;6Hx");  // over the blank half of the arrow
    EXPECT_NE(terminal.differences(screen), "");
  }
  struct Wrong {
    const char* name;
    std::string bytes;
  };
  const Wrong wrongs[] = {
      {"character", "\x1b[1;1Hy"},
      {"colour", "\x1b[0;31;40m\x1b[1;1H "},
      {"reverse", "\x1b[7m\x1b[1;1H "},
      {"cursor", "\x1b[3;3H"},
      {"cursorHidden", "\x1b[?25l"},
      // Drawn straight, the arrow takes one cell in the narrow terminal and
      // あ lands one cell early.
      {"narrowWithoutBlanks", "\x1b[2;5H\x1b[0;36;40m→あ \x1b[2;5H"},
  };
  for (const Wrong& w : wrongs) {
    renderer.invalidate();
    test::TerminalModel terminal(test::TerminalKind::Utf8Narrow);
    terminal.feed(renderer.frame(screen));
    terminal.feed(w.bytes);
    EXPECT_NE(terminal.differences(screen), "") << w.name;
  }
  // In the wide kinds the arrow takes two cells: one blank after it is a fault.
  for (test::TerminalKind kind : {test::TerminalKind::Utf8Wide, test::TerminalKind::ShiftJis}) {
    Renderer own(kind == test::TerminalKind::ShiftJis);
    test::TerminalModel terminal(kind);
    terminal.feed(own.frame(screen));
    EXPECT_EQ(terminal.differences(screen), "") << test::kindName(kind);
    EXPECT_EQ(terminal.cell(2, 5).width, 2) << test::kindName(kind);
    EXPECT_EQ(terminal.cell(2, 5).character, U'→') << test::kindName(kind);
    EXPECT_EQ(terminal.cell(2, 7).character, U'あ') << test::kindName(kind);
  }
}

}  // namespace
}  // namespace kx73
