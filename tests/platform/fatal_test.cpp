// The fatal report: on the screen with one key when the console is active,
// then the terminal given back and both lines on stderr, exit status 255.
#include "platform/fatal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "support/scripted_terminal.h"
#include "support/screen_text.h"
#include "support/stderr_capture.h"

namespace kx73 {
namespace {

using test::rowColours;
using test::rowUtf8;
using test::stderrOf;

std::string padded(std::string utf8, int cells) { return utf8 + std::string(cells, ' '); }

TEST(Fail, ThrowsTheText) {
  try {
    fail(fatalText::diskFull);
    ADD_FAILURE() << "fail returned";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.message, fatalText::diskFull);
  }
}

TEST(FatalTexts, AreTheJapaneseTexts) {
  struct Row {
    std::string_view text;
    const char* utf8;
  };
  const Row rows[] = {
      {fatalText::noMoreData, "ファイルにもうデータがありません"},
      {fatalText::subscriptOutOfRange, "添字が有効範囲にありません"},
      {fatalText::diskFull, "ディスクの空き容量が不足です"},
      {fatalText::cannotRead, "ファイルを読み込めません"},
      {fatalText::cannotWrite, "ファイルに書き込めません"},
      {fatalText::pressAnyKey, "何かキーを押してください"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.text, test::cp932(row.utf8)) << row.utf8;
}

TEST(ReportFatal, OnTheScreenWaitsForOneKeyAndGivesTheTerminalBack) {
  ScriptedTerminal terminal({"x", "y"});
  Console console(terminal);
  console.takeScreen();
  console.setColour(Colour::Cyan);
  console.printText("page body");
  int status = 0;
  std::string err = stderrOf([&] { status = reportFatal(&console, FatalError{fatalText::diskFull}, TerminalEncoding::Utf8); });
  EXPECT_EQ(status, 255);
  EXPECT_EQ(terminal.keysLeft(), 1u) << "exactly one key";
  EXPECT_FALSE(console.active());
  EXPECT_EQ(terminal.leaveCount(), 1);
  // What the user saw while the program waited for the key.
  const Screen& shown = terminal.lastFrame();
  EXPECT_EQ(rowUtf8(shown, 1), padded("ディスクの空き容量が不足です", 80 - 28));
  EXPECT_EQ(rowUtf8(shown, 2), padded("何かキーを押してください", 80 - 24));
  EXPECT_EQ(rowColours(shown, 1).substr(0, 28), std::string(28, '7'));
  for (int row = 3; row <= 24; ++row) EXPECT_EQ(rowUtf8(shown, row), std::string(80, ' ')) << row;
  EXPECT_EQ(err, "ディスクの空き容量が不足です\n");
}

TEST(ReportFatal, WithoutATerminalItDoesNotWait) {
  ScriptedTerminal terminal({"x"});
  Console inactive(terminal);
  for (Console* console : {static_cast<Console*>(nullptr), &inactive}) {
    int status = 0;
    std::string err = stderrOf([&] { status = reportFatal(console, FatalError{fatalText::noMoreData}, TerminalEncoding::Utf8); });
    EXPECT_EQ(status, 255);
    EXPECT_EQ(err, "ファイルにもうデータがありません\n");
  }
  EXPECT_EQ(terminal.keysLeft(), 1u);
  EXPECT_EQ(terminal.enterCount(), 0);
}

// A Shift-JIS terminal reads the CP932 bytes as they are.
TEST(ReportFatal, ShiftJisTerminalGetsTheBytesUnconverted) {
  std::string err = stderrOf([&] { reportFatal(nullptr, FatalError{fatalText::diskFull}, TerminalEncoding::ShiftJis); });
  EXPECT_EQ(err, Text(fatalText::diskFull) + "\n");
}

// A key wait ended by a signal: the lines still reach stderr, and the
// interruption goes on to the caller, which ends with its status.
TEST(ReportFatal, InterruptedWait) {
  struct InterruptingTerminal : ScriptedTerminal {
    std::optional<KeyText> readKey(bool) override { throw Interrupted{2}; }
  } terminal;
  Console console(terminal);
  console.takeScreen();
  bool interrupted = false;
  std::string err = stderrOf([&] {
    try {
      reportFatal(&console, FatalError{fatalText::cannotWrite}, TerminalEncoding::Utf8);
    } catch (const Interrupted& signal) {
      interrupted = signal.status() == 130;
    }
  });
  EXPECT_TRUE(interrupted);
  EXPECT_EQ(err, "ファイルに書き込めません\n");
}

}  // namespace
}  // namespace kx73
