// The whole program in-process: a settings file in a scratch directory given
// as the home directory, runEditor on a scripted terminal, and the bytes it
// saves.
#include "app/run_editor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/keys.h"
#include "support/scripted_terminal.h"
#include "support/screen_text.h"
#include "support/key_script.h"
#include "support/settings_fixture.h"

namespace kx73 {
namespace {

using test::cp932;
using test::repeat;

TEST(HomeDirectory, BackslashAppendedByTheLastCharacter) {
  struct Row {
    std::optional<std::string> value;
    std::string home;
  };
  // An unset and an empty variable both stay empty instead of becoming a lone backslash. A closing
  // slash does not count as the backslash, so "/data/" still gets one.
  const Row rows[] = {
      {std::nullopt, ""},
      {"", ""},
      {"/data/kx73", "/data/kx73\\"},
      {"C:\\KX73\\", "C:\\KX73\\"},
      {"/data/", "/data/\\"},
      // A double-byte character whose trail byte is 0x5C is no backslash.
      {"/data/" + cp932("表"), "/data/" + cp932("表") + "\\"},
      {"/data/" + cp932("表") + "\\", "/data/" + cp932("表") + "\\"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(homeDirectoryFrom(row.value ? row.value->c_str() : nullptr), row.home)
        << (row.value ? *row.value : "(unset)");
  }
}

// The members are initialised in the order they are declared: setup takes its path from directory
// and sample is joined from lines, so each pair has to stay in this order.
class RunEditorTest : public ::testing::Test {
 protected:
  // The checks here do not stop the test, so the status comes back even when one fails. The
  // terminal belongs to the fixture: a second run in the same test goes on with the same object,
  // its frames and its counts.
  int run(const std::vector<KeyText>& keys) {
    terminal.addKeys(keys);
    outcome = runEditor(terminal, setup);
    EXPECT_EQ(terminal.keysLeft(), 0u) << "the program ended before its last key";
    EXPECT_FALSE(terminal.entered()) << "the terminal was not given back";
    return outcome.status;
  }
  // The index counts keys from 0: beforeKey(i) is the screen as it stood when key i was about to
  // be read, so it shows the effect of key i - 1. An index past the last frame throws.
  const Screen& beforeKey(std::size_t i) const { return terminal.frames().at(i); }

  test::ScratchDirectory directory;
  EditorSetup setup{homeDirectoryFrom(directory.path().c_str())};
  EditorOutcome outcome;
  ScriptedTerminal terminal;
  const std::vector<std::string> lines = test::sampleSettingsLines();
  const std::string sample = test::joinLines(lines);
};

TEST_F(RunEditorTest, EscRightAfterStartSavesWhatWasLoaded) {
  directory.write("KX73SP.DTF", sample);
  EXPECT_EQ(run({keys::esc}), 0);
  EXPECT_EQ(directory.read("KX73SP.DTF"), sample);
  EXPECT_EQ(terminal.enterCount(), 1);
  EXPECT_EQ(terminal.leaveCount(), 1);
  // Compared as paths, element by element, so a doubled separator between directory and name makes
  // no difference.
  EXPECT_EQ(std::filesystem::path(outcome.writtenFile), std::filesystem::path(directory.file("KX73SP.DTF")));
  EXPECT_EQ(outcome.signal, 0);
}

TEST_F(RunEditorTest, StartingFromTheDefaultsCreatesTheUserFile) {
  directory.write("KX73.DTF", sample);
  // One step right takes item 1 from 7 round to 1. An edit is made so that the new file can be
  // told from a plain copy of the defaults.
  EXPECT_EQ(run({keys::right, keys::esc}), 0);
  std::vector<std::string> expected = lines;
  expected[1] = "1,2,3,5,4";
  EXPECT_EQ(directory.read("KX73SP.DTF"), test::joinLines(expected));
  EXPECT_EQ(directory.read("KX73.DTF"), sample);
}

TEST_F(RunEditorTest, EditsOnSeveralPagesAreSaved) {
  directory.write("KX73SP.DTF", sample);
  // Text typed into a field needs no Enter: PageDown and Esc keep it as well. PageDown after the
  // COM field lands on page 4, and eight more reach page 12. There Backspace takes the closing
  // backslash off "C:\PILOT\1\", Z follows the 1, and the save puts a backslash back, giving
  // "C:\PILOT\1Z\".
  const std::vector<KeyText> keys =
      std::vector<KeyText>{keys::right} +                                      // item 1: 7 -> 1
      repeat(keys::down, 14) + std::vector<KeyText>{"2", "5", keys::enter} +  // item 15: 25
      std::vector<KeyText>{keys::pageDown} +                                   // page 2
      repeat(keys::down, 6) + std::vector<KeyText>{"X", keys::pageDown} +     // entry 7
      std::vector<KeyText>{cp932("日"), keys::pageDown} +                      // page 3, COM field 1
      repeat(keys::pageDown, 8) +                                              // to page 12
      repeat(keys::down, 5) + std::vector<KeyText>{keys::backspace, "Z", keys::esc};  // pilot field 6
  EXPECT_EQ(run(keys), 0);
  // The indices count the file's lines from 0, and every line not named here must come back
  // unchanged.
  std::vector<std::string> expected = lines;
  expected[1] = "1,2,3,5,4";
  expected[3] = "3,6,25,1,1000,100";
  expected[6] = "\"C:\\KX73\\WPN\\\",\"C:\\KX73\\F10\\\",\"" + cp932("マッチメーカーX") + "\"";
  expected[17] = "\"" + cp932("COM組1日") + "\",\"" + cp932("ﾄﾘｶﾞｰ1") + "\",\"C:\\COM\\1\\\"";
  expected[107] = "\"" + cp932("パイロット1") + "\",\"" + cp932("勝1") + "\",\"" + cp932("勝2") + "\",\"" +
                  cp932("勝3") + "\",\"" + cp932("勝4") + "\",\"C:\\PILOT\\1Z\\\"";
  EXPECT_EQ(directory.read("KX73SP.DTF"), test::joinLines(expected));
}

TEST_F(RunEditorTest, PageUpOnPageOneDrawsPageOneAgain) {
  directory.write("KX73SP.DTF", sample);
  EXPECT_EQ(run({keys::down, keys::pageUp, keys::esc}), 0);
  // Key 0 moved the marker from row 3 to row 4. The arrow is full-width, so two cells are read.
  EXPECT_EQ(test::cellsUtf8(beforeKey(1), 4, 7, 2), "→");
  EXPECT_EQ(test::cellsUtf8(beforeKey(2), 3, 7, 2), "→");
  // Drawn afresh: not even the full-width blank that erases a marker is left.
  EXPECT_EQ(test::cellsUtf8(beforeKey(2), 4, 7, 2), "  ");
  EXPECT_EQ(test::cellsUtf8(beforeKey(2), 1, 25, 22), "【環境設定画面（１）】");
}

TEST_F(RunEditorTest, PageDownOnTheLastPageDrawsItAgain) {
  directory.write("KX73SP.DTF", sample);
  EXPECT_EQ(run(repeat(keys::pageDown, 38) + std::vector<KeyText>{keys::down, keys::pageDown, keys::esc}), 0);
  // Keys 0 to 37 go from page 1 to page 39, key 38 is Down and key 39 the extra PageDown, so the
  // screen before key 40, the Esc, is the one it drew.
  const Screen& again = beforeKey(40);
  EXPECT_EQ(test::cellsUtf8(again, 1, 25, 24), "【環境設定画面（３９）】");
  // Back on the page's first field, set 163.
  EXPECT_EQ(again.printRow(), 3);
  EXPECT_EQ(again.printColumn(), 17);
  EXPECT_EQ(directory.read("KX73SP.DTF"), sample);
}

TEST_F(RunEditorTest, WithoutKx73TheCurrentDirectoryIsUsed) {
  directory.write("KX73.DTF", sample);
  // Empty is what homeDirectoryFrom gives when the variable is unset.
  setup.homeDirectory.clear();
  const auto previous = std::filesystem::current_path();
  // The current directory is shared by the whole process, so it is put back before anything is
  // checked.
  std::filesystem::current_path(directory.path());
  const int status = run({keys::esc});
  std::filesystem::current_path(previous);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(directory.read("KX73SP.DTF"), sample);
  // The full path, though the file was named relative to the current directory.
  EXPECT_EQ(std::filesystem::path(outcome.writtenFile), std::filesystem::path(directory.file("KX73SP.DTF")));
}

TEST_F(RunEditorTest, NoSettingsFileEndsSilently) {
  // No key is scripted because none may be needed: the editor ends without a message to dismiss,
  // yet still enters and leaves the terminal.
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(outcome.writtenFile, "");
  EXPECT_TRUE(directory.names().empty());
  EXPECT_EQ(terminal.leaveCount(), 1);
}

TEST_F(RunEditorTest, TruncatedFileIsReportedAndNothingIsSaved) {
  const std::string truncated = sample.substr(0, 200);
  directory.write("KX73SP.DTF", truncated);
  // The "x" answers the report's prompt. That no key is left afterwards, checked in run, shows
  // that the report did wait for it.
  EXPECT_EQ(run({"x"}), 255);
  EXPECT_EQ(outcome.writtenFile, "");
  const std::string shown = test::screenUtf8(terminal.lastFrame());
  EXPECT_NE(shown.find("ファイルにもうデータがありません"), std::string::npos) << shown;
  EXPECT_NE(shown.find("何かキーを押してください"), std::string::npos) << shown;
  EXPECT_EQ(directory.names(), std::vector<std::string>{"KX73SP.DTF"});
  EXPECT_EQ(directory.read("KX73SP.DTF"), truncated);
}

#ifndef _WIN32  // names as bytes: Windows names are UTF-16 (tests/platform/win/win_files_test.cpp)
// A directory named 表 (0x95 0x5C) in CP932: on a Shift-JIS terminal its
// trail byte is part of the name, on a UTF-8 one every 0x5C is a separator,
// so only the Shift-JIS setup finds the file in it.
TEST_F(RunEditorTest, TheEncodingDecidesHowTheHomeDirectoryIsMapped) {
  const std::string name = "\x95\x5c";
  std::filesystem::create_directory(directory.file(name));
  const std::string inside = directory.file(name) + "/KX73SP.DTF";
  test::writeFileBytes(inside, sample);
  // The name's own 0x5C is a trail byte, so a separator is still appended and the value ends in
  // 0x95 0x5C 0x5C.
  setup.homeDirectory = homeDirectoryFrom(directory.file(name).c_str());
  ASSERT_EQ(setup.homeDirectory.back(), '\\');

  setup.encoding = TerminalEncoding::ShiftJis;
  EXPECT_EQ(run({keys::right, keys::esc}), 0);
  EXPECT_EQ(outcome.writtenFile, inside);
  std::vector<std::string> expected = lines;
  expected[1] = "1,2,3,5,4";
  EXPECT_EQ(test::readFileBytes(inside), test::joinLines(expected));

  setup.encoding = TerminalEncoding::Utf8;
  // No keys, as in a directory without settings: the editor must end by itself, and the file saved
  // by the first run must stay as it was.
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(outcome.writtenFile, "") << "no settings file where the UTF-8 mapping looks";
  EXPECT_EQ(test::readFileBytes(inside), test::joinLines(expected));
}
#endif

// A terminal whose user interrupts the program at the n-th key wait.
class InterruptingTerminal : public ScriptedTerminal {
 public:
  InterruptingTerminal(std::vector<KeyText> keys, int signal) : ScriptedTerminal(std::move(keys)), signal_(signal) {}
  // The scripted keys are handed out first; the interruption comes at the first blocking wait
  // after them. A poll with wait false never throws and goes to the base class.
  std::optional<KeyText> readKey(bool wait) override {
    if (wait && keysLeft() == 0) {
      // The terminal is given back before the throw, so runEditor meets the exception with the
      // screen already left.
      leave();
      throw Interrupted{signal_};
    }
    return ScriptedTerminal::readKey(wait);
  }

 private:
  int signal_;
};

TEST_F(RunEditorTest, InterruptionSavesNothing) {
  directory.write("KX73SP.DTF", sample);
  // SIGINT, SIGTERM and SIGHUP, giving 130, 143 and 129 by the shell's convention of 128 plus the
  // signal. Each round needs a new terminal because its keys are used up. By then item 1 is
  // changed and an X typed on page 2, so there are edits that could have been written.
  for (int signal : {2, 15, 1}) {
    InterruptingTerminal interrupted({keys::right, keys::pageDown, "X"}, signal);
    const EditorOutcome ended = runEditor(interrupted, setup);
    EXPECT_EQ(ended.status, 128 + signal);
    EXPECT_EQ(ended.signal, signal);
    EXPECT_EQ(ended.writtenFile, "");
    EXPECT_FALSE(interrupted.entered());
    EXPECT_EQ(directory.read("KX73SP.DTF"), sample);
    EXPECT_EQ(directory.names(), std::vector<std::string>{"KX73SP.DTF"});
  }
}

TEST_F(RunEditorTest, InterruptionDuringTheFatalReportEndsWithItsStatus) {
  const std::string truncated = sample.substr(0, 200);
  directory.write("KX73SP.DTF", truncated);
  // Without keys the first wait is the one under the error report, so the signal arrives there and
  // its 143 replaces the 255 that the report would end with.
  InterruptingTerminal interrupted({}, 15);
  const EditorOutcome ended = runEditor(interrupted, setup);
  EXPECT_EQ(ended.status, 128 + 15);
  EXPECT_EQ(ended.signal, 15);
  EXPECT_FALSE(interrupted.entered());
  EXPECT_EQ(directory.read("KX73SP.DTF"), truncated);
}

}  // namespace
}  // namespace kx73
