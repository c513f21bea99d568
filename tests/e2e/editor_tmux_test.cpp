// The built kx73cfg in a real terminal: tmux at 80x24 in C.UTF-8, keys sent
// with send-keys (Japanese as UTF-8), the screen read with capture-pane, and
// the saved settings file compared byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/screen_text.h"
#include "support/tmux_session.h"
#include "support/settings_fixture.h"

namespace kx73 {
namespace {

using test::cp932;

using test::shellQuote;
using test::TmuxSession;

// The editor in an 80x24 tmux pane of its own. When it ends, the pane's
// shell writes its exit status and the terminal's modes into `scratch`.
class EditorPane {
 public:
  EditorPane(const std::string& settingsDirectory, const test::ScratchDirectory& scratch,
             const std::string& redirection = "")
      : scratch_(scratch),
        session_("sh -c " + shellQuote("KX73=" + shellQuote(settingsDirectory) + " " + shellQuote(KX73CFG_BINARY) +
                                       redirection + "; echo $? > " + shellQuote(scratch.file("status")) +
                                       "; stty -a > " + shellQuote(scratch.file("stty")) + "; exec sleep 600")) {}

  void keys(const std::vector<std::string>& names) { session_.sendKeys(names); }
  void repeatKey(const std::string& name, int times) {
    session_.sendKeys(std::vector<std::string>(static_cast<std::size_t>(times), name));
  }
  void literal(const std::string& utf8) { session_.sendText(utf8); }
  std::string screen() const { return session_.text(); }

  // Waits until the pane shows every text; false after a generous while.
  bool waitFor(const std::vector<std::string>& texts) const {
    return TmuxSession::waitUntil(
        [&] {
          const std::string shown = screen();
          for (const auto& text : texts)
            if (shown.find(text) == std::string::npos) return false;
          return true;
        },
        std::chrono::seconds(15));
  }
  // The editor's exit status, once the pane's shell has written it and the modes.
  std::optional<int> waitForExit() const {
    auto written = [&] {
      if (!scratch_.exists("status") || !scratch_.exists("stty")) return false;
      const std::string status = scratch_.read("status");
      return !status.empty() && status.back() == '\n' && !scratch_.read("stty").empty();
    };
    if (!TmuxSession::waitUntil(written, std::chrono::seconds(15))) return std::nullopt;
    return std::atoi(scratch_.read("status").c_str());
  }
  // The terminal is back in its ordinary state and the editor's screen gone.
  void expectTerminalRestored() const {
    test::expectTerminalRestored(session_, scratch_.read("stty"), "環境設定画面");
  }

 private:
  const test::ScratchDirectory& scratch_;
  TmuxSession session_;
};

class EditorInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }
  test::ScratchDirectory settings;
  test::ScratchDirectory scratch;
  const std::vector<std::string> lines = test::sampleSettingsLines();
  const std::string sample = test::joinLines(lines);
};

TEST_F(EditorInTmux, EditsEveryKindOfPageAndSavesExactBytes) {
  settings.write("KX73SP.DTF", sample);
  EditorPane pane(settings.path(), scratch);
  ASSERT_TRUE(pane.waitFor({"【環境設定画面（１）】", "アナウンサー"})) << pane.screen();

  // Page 1: step colours 1 and 3, type 42 into the turn limit.
  pane.keys({"Right"});
  pane.repeatKey("Down", 2);
  pane.keys({"Left"});
  pane.repeatKey("Down", 12);
  pane.literal("42");
  pane.keys({"Enter", "PageDown"});
  ASSERT_TRUE(pane.waitFor({"【環境設定画面（２）】"})) << pane.screen();

  // Page 2: a directory in entry 3, Japanese text after the match-maker name.
  pane.repeatKey("Down", 2);
  pane.repeatKey("BSpace", 4);
  pane.literal("AK");
  pane.repeatKey("Down", 4);
  pane.literal("日本");
  ASSERT_TRUE(pane.waitFor({"C:\\KX73\\AK\\", "マッチメーカー日本"})) << pane.screen();
  pane.keys({"PageDown"});
  ASSERT_TRUE(pane.waitFor({"【環境設定画面（３）】"})) << pane.screen();

  // Page 3: Japanese in a set name, a directory in the set's third field.
  pane.literal("漢字");
  pane.repeatKey("Down", 2);
  pane.keys({"BSpace"});
  pane.literal("X");
  pane.keys({"PageDown"});
  ASSERT_TRUE(pane.waitFor({"【環境設定画面（４）】"})) << pane.screen();
  pane.repeatKey("PageDown", 8);
  ASSERT_TRUE(pane.waitFor({"【環境設定画面（１２）】"})) << pane.screen();

  // Page 12: katakana into a pilot set name, a directory into its sixth field.
  pane.literal("ア");
  pane.repeatKey("Down", 5);
  pane.literal("D");
  pane.keys({"PageDown"});
  ASSERT_TRUE(pane.waitFor({"【環境設定画面（１３）】"})) << pane.screen();
  pane.repeatKey("PageDown", 26);
  ASSERT_TRUE(pane.waitFor({"【環境設定画面（３９）】", "拡張ﾒｯｾｰｼﾞ 168"})) << pane.screen();
  pane.keys({"Escape"});

  const auto status = pane.waitForExit();
  ASSERT_TRUE(status.has_value()) << pane.screen();
  EXPECT_EQ(*status, 0);

  std::vector<std::string> expected = lines;
  expected[1] = "1,2,2,5,4";
  expected[3] = "3,6,42,1,1000,100";
  expected[5] = "\"C:\\KX73\\MSG\\\",\"C:\\KX73\\DAT\\\",\"C:\\KX73\\AK\\\",\"C:\\KX73\\TXT\\\"";
  expected[6] = "\"C:\\KX73\\WPN\\\",\"C:\\KX73\\F10\\\",\"" + cp932("マッチメーカー日本") + "\"";
  expected[17] = "\"" + cp932("COM組1漢字") + "\",\"" + cp932("ﾄﾘｶﾞｰ1") + "\",\"C:\\COM\\1X\\\"";
  expected[107] = "\"" + cp932("パイロット1ア") + "\",\"" + cp932("勝1") + "\",\"" + cp932("勝2") + "\",\"" +
                  cp932("勝3") + "\",\"" + cp932("勝4") + "\",\"C:\\PILOT\\1\\D\\\"";
  EXPECT_EQ(settings.read("KX73SP.DTF"), test::joinLines(expected));
  EXPECT_EQ(settings.names(), std::vector<std::string>{"KX73SP.DTF"});
  pane.expectTerminalRestored();
}

TEST_F(EditorInTmux, NoSettingsFileEndsAtOnceAndWritesNothing) {
  EditorPane pane(settings.path(), scratch);
  const auto status = pane.waitForExit();
  ASSERT_TRUE(status.has_value()) << pane.screen();
  // Not a success: the shell is told, and the message says where it looked.
  EXPECT_EQ(*status, 1);
  EXPECT_NE(pane.screen().find("kx73cfg: no settings file in " + settings.path()), std::string::npos) << pane.screen();
  EXPECT_TRUE(settings.names().empty());
  pane.expectTerminalRestored();
}

TEST_F(EditorInTmux, TruncatedFileIsReportedAndNothingIsWritten) {
  const std::string truncated = sample.substr(0, sample.size() / 2);
  settings.write("KX73SP.DTF", truncated);
  EditorPane pane(settings.path(), scratch);
  ASSERT_TRUE(pane.waitFor({"ファイルにもうデータがありません", "何かキーを押してください"})) << pane.screen();
  pane.literal("x");
  const auto status = pane.waitForExit();
  ASSERT_TRUE(status.has_value()) << pane.screen();
  EXPECT_EQ(*status, 255);
  EXPECT_EQ(settings.read("KX73SP.DTF"), truncated);
  EXPECT_EQ(settings.names(), std::vector<std::string>{"KX73SP.DTF"});
  pane.expectTerminalRestored();
}

// The screen goes to the terminal itself, not to whatever stderr is: with
// stderr sent away, page 1 is still drawn whole and the editor still saves.
TEST_F(EditorInTmux, PageOneShowsWithStandardErrorSentAway) {
  settings.write("KX73SP.DTF", sample);
  EditorPane pane(settings.path(), scratch, " 2>/dev/null");
  ASSERT_TRUE(pane.waitFor({"【環境設定画面（１）】", "アナウンサー", "ＯＦＦ", "[ESC] SAVE & QUIT"})) << pane.screen();
  pane.keys({"Right", "Escape"});
  const auto status = pane.waitForExit();
  ASSERT_TRUE(status.has_value()) << pane.screen();
  EXPECT_EQ(*status, 0);
  std::vector<std::string> expected = lines;
  expected[1] = "1,2,3,5,4";
  EXPECT_EQ(settings.read("KX73SP.DTF"), test::joinLines(expected));
  pane.expectTerminalRestored();
}

}  // namespace
}  // namespace kx73
