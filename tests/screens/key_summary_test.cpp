// The F1 key summary: what it shows on each kind of page, and that the key
// closing it is used up and the page comes back cell for cell.
#include "screens/key_summary.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "support/scripted_terminal.h"
#include "support/screen_text.h"

namespace kx73 {
namespace {

using test::cp932;
using test::rowUtf8;
using test::screenUtf8;

// Opens the summary in the terminal tests and, in one round of them, is also the key that closes
// it.
const KeyText f1 = keys::extended(59);

// A page-like screen: text on every row, the cursor somewhere in a field.
Screen pageScreen() {
  Screen screen;
  for (int row = 1; row <= 24; ++row) {
    // Every row starts with "row " so that leftovers of the page can be found by text, and the
    // colour changes from row to row (row 9 gets 9 % 8 = 1) so that a row put back in its
    // neighbour's colour shows.
    screen.placeCursor(row, 1);
    screen.setColour(row % 8);
    screen.print("row " + std::to_string(row) + cp932(" 環境"));
  }
  // The terminal test below expects this visible cursor back at row 9, column 27 once the summary
  // closes.
  screen.placeCursor(9, 27, true);
  return screen;
}

struct PageRow {
  int page;
  const char* title;
  std::vector<const char*> shown;
  std::vector<const char*> notShown;
};

TEST(KeySummary, ShowsThePagesKeysNumberAndFile) {
  const PageRow rows[] = {
      {1, "Keys of page 1 of 39, main settings", {"step the value up", "emblem"}, {"Home, End", "caret"}},
      {2, "Keys of page 2 of 39, environment", {"Home, End", "previous field"}, {"marker", "emblem"}},
      {7, "Keys of page 7 of 39, COM message sets", {"Backspace, Delete"}, {"marker"}},
      {12, "Keys of page 12 of 39, pilot message sets", {"next field"}, {"step the value"}},
      {39, "Keys of page 39 of 39, pilot message sets", {"Home, End"}, {}},
  };
  for (const PageRow& r : rows) {
    Screen screen = pageScreen();
    drawKeySummary(screen, r.page, "/home/user/arena/KX73SP.DTF");
    const std::string text = screenUtf8(screen);
    // The path already ends in KX73SP.DTF, so the sentence about saving beside it must be missing.
    EXPECT_EQ(text.find("KX73SP.DTF beside it"), std::string::npos);
    EXPECT_NE(text.find(r.title), std::string::npos) << text;
    for (const char* every : {"PgDn, PgUp", "save and quit", "Ctrl-C", "quit without saving", "Ctrl-L",
                              "draw the screen again", "F1", "/home/user/arena/KX73SP.DTF",
                              "Any key returns to the page."})
      EXPECT_NE(text.find(every), std::string::npos) << r.page << ": " << every;
    for (const char* s : r.shown) EXPECT_NE(text.find(s), std::string::npos) << r.page << ": " << s;
    for (const char* s : r.notShown) EXPECT_EQ(text.find(s), std::string::npos) << r.page << ": " << s;
    // The title row and the help line stay; nothing of the body shows through.
    EXPECT_EQ(rowUtf8(screen, 1), rowUtf8(pageScreen(), 1));
    EXPECT_EQ(rowUtf8(screen, 23), rowUtf8(pageScreen(), 23));
    // The marker search also matches inside a longer word: a summary text such as "arrow keys" in
    // rows 3 to 22 would fail here although nothing of the page is left.
    for (int row = 3; row <= 22; ++row) EXPECT_EQ(rowUtf8(screen, row).find("row "), std::string::npos) << row;
    EXPECT_FALSE(screen.cursorVisible());
    EXPECT_EQ(screen.scrollCount(), 0);
  }
}

// Under a ja locale every text of the summary is Japanese (CP932 on the
// screen), the key names aside; the layout is the same and every line stays
// inside the frame.
TEST(KeySummary, InJapaneseEveryTextIsJapaneseAndFits) {
  const PageRow rows[] = {
      {1, "ページ1のキー（全39ページ）：基本設定", {"値を１段階上げる", "エンブレムの文字を編集", "0～9"}, {"カーソルを移動"}},
      {2, "ページ2のキー（全39ページ）：環境設定", {"カーソルを先頭へ、末尾へ", "前の項目へ"}, {"マーカー"}},
      {7, "ページ7のキー（全39ページ）：COMメッセージセット", {"カーソルの前、後ろの文字を削除"}, {"マーカー"}},
      {39, "ページ39のキー（全39ページ）：パイロットメッセージセット", {"次の項目へ", "文字の入力"}, {"値を"}},
  };
  for (const PageRow& r : rows) {
    Screen screen = pageScreen();
    drawKeySummary(screen, r.page, "/data/KX73.DTF", Language::Japanese);
    const std::string text = screenUtf8(screen);
    EXPECT_NE(text.find(r.title), std::string::npos) << text;
    for (const char* every : {"次のページ、前のページ", "保存して終了", "保存せずに終了", "画面を描き直す", "この一覧",
                              "設定ファイル：", "ESCで同じディレクトリのKX73SP.DTFに保存します。",
                              "何かキーを押すとページに戻ります。", "/data/KX73.DTF", "Ctrl-L"})
      EXPECT_NE(text.find(every), std::string::npos) << r.page << ": " << every;
    for (const char* s : r.shown) EXPECT_NE(text.find(s), std::string::npos) << r.page << ": " << s;
    for (const char* s : r.notShown) EXPECT_EQ(text.find(s), std::string::npos) << r.page << ": " << s;
    for (const char* english : {"save and quit", "Keys of page", "Any key", "Settings file"})
      EXPECT_EQ(text.find(english), std::string::npos) << r.page << ": " << english;
    for (int row = 4; row <= 21; ++row) {
      EXPECT_EQ(test::cellsUtf8(screen, row, 1, 1), "|") << row;
      // Four cells from column 77 reach the right border at column 80. The three blanks before it
      // catch a line that runs too long before it overwrites the frame.
      EXPECT_EQ(test::cellsUtf8(screen, row, 77, 4), "   |") << r.page << ": row " << row << " reaches the frame";
    }
    EXPECT_EQ(screen.scrollCount(), 0);
  }
}

TEST(KeySummary, StartedFromTheDefaultsItSaysWhereEscWrites) {
  // The case of the file name does not matter: both spellings of KX73.DTF bring the sentence, and
  // the lower-case kx73sp.dtf further down does not.
  for (const char* path : {"/data/KX73.DTF", "/data/kx73.dtf"}) {
    Screen screen;
    drawKeySummary(screen, 1, path);
    EXPECT_NE(screenUtf8(screen).find("ESC saves the settings as KX73SP.DTF beside it."), std::string::npos) << path;
  }
  Screen screen;
  drawKeySummary(screen, 1, "/data/kx73sp.dtf");
  EXPECT_EQ(screenUtf8(screen).find("beside it"), std::string::npos);
}

TEST(KeySummary, ALongPathKeepsItsEndOnTwoRows) {
  std::string path = "/";
  // In CP932 each 設定/ takes 5 bytes, so the path is 1 + 30 * 5 + 10 = 161 bytes, against the 144
  // that two rows hold.
  for (int i = 0; i < 30; ++i) path += cp932("設定") + "/";
  path += "KX73SP.DTF";  // 161 bytes: more than two rows of 72
  Screen screen;
  drawKeySummary(screen, 2, path);
  std::string first = test::cellsUtf8(screen, 18, 6, 72);
  std::string second = test::cellsUtf8(screen, 19, 6, 72);
  // Blanks behind the path go, so that its end can be compared; a row of blanks alone gives npos +
  // 1 = 0 and is erased whole. The first row keeps its blanks: one may stand where a double-byte
  // character did not fit.
  second.erase(second.find_last_not_of(' ') + 1);
  const std::string rows = first + second;
  EXPECT_EQ(rows.rfind("...", 0), 0u) << rows;
  const std::string end = "設定/KX73SP.DTF";
  EXPECT_EQ(rows.substr(rows.size() - end.size()), end) << rows;
  EXPECT_EQ(rows.find("\xEF\xBF\xBD"), std::string::npos) << "a character was cut: " << rows;
}

class KeySummaryTerminalTest : public ::testing::Test {
 protected:
  // script has to be declared before terminal, because members are built in this order and
  // terminal is constructed from it.
  ScriptedTerminal script;
  KeySummaryTerminal terminal{script};
  Screen screen = pageScreen();
  // Page 12 alone does not make F1 open the summary. Each test sets the file itself, since one of
  // them needs the time before it is known.
  void SetUp() override { terminal.setPage(12); }
};

TEST_F(KeySummaryTerminalTest, F1ShowsTheSummaryAndTheNextKeyOnlyPutsThePageBack) {
  terminal.setSettingsFile("/data/KX73SP.DTF");
  terminal.present(screen);
  // Keys that a page would otherwise act on, and F1 itself, must close the summary without
  // reaching the page or opening it again.
  for (const KeyText& closing : {KeyText("a"), keys::esc, keys::pageDown, f1}) {
    script.addKeys({f1, closing, keys::down});
    const int before = script.presentCount();
    // The closing key never reaches the page; the one after it does.
    EXPECT_EQ(terminal.readKey(true), keys::down);
    // One present for the summary and one for the page put back. The test stops here otherwise,
    // because the next line indexes the last but one frame.
    ASSERT_EQ(script.presentCount(), before + 2);
    const Screen& summary = script.frames()[script.frames().size() - 2];
    EXPECT_NE(screenUtf8(summary).find("Keys of page 12 of 39"), std::string::npos);
    EXPECT_NE(screenUtf8(summary).find("/data/KX73SP.DTF"), std::string::npos);
    // Back cell for cell, colours and cursor included.
    const Screen& back = script.lastFrame();
    for (int row = 1; row <= 24; ++row) {
      EXPECT_EQ(rowUtf8(back, row), rowUtf8(screen, row));
      EXPECT_EQ(test::rowColours(back, row), test::rowColours(screen, row));
    }
    EXPECT_EQ(back.printRow(), 9);
    EXPECT_EQ(back.printColumn(), 27);
    EXPECT_TRUE(back.cursorVisible());
  }
}

TEST_F(KeySummaryTerminalTest, TheLanguageSetIsTheSummarys) {
  terminal.setSettingsFile("/data/KX73SP.DTF");
  terminal.present(screen);
  for (Language language : {Language::Japanese, Language::English}) {
    terminal.setLanguage(language);
    script.addKeys({f1, "\t", keys::down});
    EXPECT_EQ(terminal.readKey(true), keys::down);
    const std::string summary = screenUtf8(script.frames()[script.frames().size() - 2]);
    // Comparing two truth values checks both directions at once: the text is there in its own
    // language and missing in the other.
    EXPECT_EQ(summary.find("ページ12のキー") != std::string::npos, language == Language::Japanese) << summary;
    EXPECT_EQ(summary.find("Keys of page 12") != std::string::npos, language == Language::English) << summary;
  }
}

TEST_F(KeySummaryTerminalTest, OutsideThePagesF1IsAnOrdinaryKey) {
  terminal.present(screen);
  // Before the file is known (a load that fails has no pages).
  script.addKeys({f1});
  EXPECT_EQ(terminal.readKey(true), f1);
  terminal.setSettingsFile("/data/KX73SP.DTF");
  for (int outside : {0, -1, 40}) {
    terminal.setPage(outside);
    script.addKeys({f1});
    EXPECT_EQ(terminal.readKey(true), f1) << outside;
  }
  terminal.setPage(1);
  script.addKeys({keys::enter});
  EXPECT_EQ(terminal.readKey(true), keys::enter);
  // The one present is the test's own call at the top: none of the reads drew a summary.
  EXPECT_EQ(script.presentCount(), 1);
}

TEST_F(KeySummaryTerminalTest, APollAnsweredByF1ReturnsNoKey) {
  terminal.setSettingsFile("/data/KX73SP.DTF");
  terminal.present(screen);
  // F1 opens the summary and x closes it, both within the first poll, which then reports no key; y
  // is left for the second.
  script.addKeys({f1, "x", "y"});
  EXPECT_EQ(terminal.readKey(false), std::nullopt);
  EXPECT_EQ(terminal.readKey(false), "y");
}

}  // namespace
}  // namespace kx73
