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

std::string output(const std::string& command) { return test::runCommand(command); }

// One tmux server of our own, with one 80x24 pane running the editor.
class EditorPane {
 public:
  EditorPane(const std::string& settingsDirectory, const std::string& scratch)
      : socket_("kx73-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++serial_)), scratch_(scratch) {
    const std::string inner = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 KX73=" + shellQuote(settingsDirectory) + " " +
                              shellQuote(KX73CFG_BINARY) + "; echo $? > " + shellQuote(scratch + "/status") +
                              "; stty -a > " + shellQuote(scratch + "/stty") + "; exec sleep 600";
    tmux("-f /dev/null new-session -d -x 80 -y 24 " + shellQuote(inner));
  }
  ~EditorPane() { tmux("kill-server"); }

  void keys(const std::string& names) { tmux("send-keys -t 0 " + names); }
  void repeatKey(const std::string& name, int times) {
    std::string names;
    for (int i = 0; i < times; ++i) names += " " + name;
    keys(names);
  }
  void literal(const std::string& utf8) { tmux("send-keys -t 0 -l " + shellQuote(utf8)); }
  std::string screen() { return output("LC_ALL=C.UTF-8 tmux -L " + socket_ + " capture-pane -p -t 0"); }
  bool alternateScreen() { return output("LC_ALL=C.UTF-8 tmux -L " + socket_ + " display -p -t 0 '#{alternate_on}'") == "1\n"; }

  // Waits until the pane shows every text; false after a generous while.
  bool waitFor(const std::vector<std::string>& texts) {
    for (int i = 0; i < 300; ++i) {
      const std::string shown = screen();
      bool all = true;
      for (const auto& text : texts) all = all && shown.find(text) != std::string::npos;
      if (all) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The editor's exit status, once the pane's shell has written it.
  std::optional<int> waitForExit() {
    for (int i = 0; i < 300; ++i) {
      const std::string status = output("cat " + shellQuote(scratch_ + "/status") + " 2>/dev/null");
      if (!status.empty() && status.back() == '\n' &&
          !output("cat " + shellQuote(scratch_ + "/stty") + " 2>/dev/null").empty()) {
        return std::atoi(status.c_str());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }
  std::string stty() { return output("cat " + shellQuote(scratch_ + "/stty")); }

 private:
  void tmux(const std::string& arguments) {
    std::string command = "LC_ALL=C.UTF-8 LANG=C.UTF-8 tmux -L " + socket_ + " " + arguments + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 && arguments != "kill-server") ADD_FAILURE() << command;
  }

  static inline int serial_ = 0;
  std::string socket_;
  std::string scratch_;
};

// The terminal is back in its ordinary state: line editing and echo on, the
// editor's screen gone.
void expectTerminalRestored(EditorPane& pane) {
  const std::string modes = pane.stty();
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
  EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
  EXPECT_EQ(modes.find("-icanon"), std::string::npos) << modes;
  EXPECT_FALSE(pane.alternateScreen());
  EXPECT_EQ(pane.screen().find("環境設定画面"), std::string::npos);
}

class EditorInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  }
  test::ScratchDirectory settings;
  test::ScratchDirectory scratch;
  const std::vector<std::string> lines = test::sampleSettingsLines();
  const std::string sample = test::joinLines(lines);
};

TEST_F(EditorInTmux, EditsEveryKindOfPageAndSavesExactBytes) {
  settings.write("KX73SP.DTF", sample);
  EditorPane pane(settings.path(), scratch.path());
  ASSERT_TRUE(pane.waitFor({"【環境設定画面（１）】", "アナウンサー"})) << pane.screen();

  // Page 1: step colours 1 and 3, type 42 into the turn limit.
  pane.keys("Right");
  pane.repeatKey("Down", 2);
  pane.keys("Left");
  pane.repeatKey("Down", 12);
  pane.literal("42");
  pane.keys("Enter PageDown");
  ASSERT_TRUE(pane.waitFor({"【環境設定画面（２）】"})) << pane.screen();

  // Page 2: a directory in entry 3, Japanese text after the match-maker name.
  pane.repeatKey("Down", 2);
  pane.repeatKey("BSpace", 4);
  pane.literal("AK");
  pane.repeatKey("Down", 4);
  pane.literal("日本");
  ASSERT_TRUE(pane.waitFor({"C:\\KX73\\AK\\", "マッチメーカー日本"})) << pane.screen();
  pane.keys("PageDown");
  ASSERT_TRUE(pane.waitFor({"【環境設定画面（３）】"})) << pane.screen();

  // Page 3: Japanese in a set name, a directory in the set's third field.
  pane.literal("漢字");
  pane.repeatKey("Down", 2);
  pane.keys("BSpace");
  pane.literal("X");
  pane.keys("PageDown");
  ASSERT_TRUE(pane.waitFor({"【環境設定画面（４）】"})) << pane.screen();
  pane.repeatKey("PageDown", 8);
  ASSERT_TRUE(pane.waitFor({"【環境設定画面（１２）】"})) << pane.screen();

  // Page 12: katakana into a pilot set name, a directory into its sixth field.
  pane.literal("ア");
  pane.repeatKey("Down", 5);
  pane.literal("D");
  pane.keys("PageDown");
  ASSERT_TRUE(pane.waitFor({"【環境設定画面（１３）】"})) << pane.screen();
  pane.repeatKey("PageDown", 26);
  ASSERT_TRUE(pane.waitFor({"【環境設定画面（３９）】", "拡張ﾒｯｾｰｼﾞ 168"})) << pane.screen();
  pane.keys("Escape");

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
  expectTerminalRestored(pane);
}

TEST_F(EditorInTmux, NoSettingsFileEndsAtOnceAndWritesNothing) {
  EditorPane pane(settings.path(), scratch.path());
  const auto status = pane.waitForExit();
  ASSERT_TRUE(status.has_value()) << pane.screen();
  // Not a success: the shell is told, and the message says where it looked.
  EXPECT_EQ(*status, 1);
  EXPECT_NE(pane.screen().find("kx73cfg: no settings file in " + settings.path()), std::string::npos) << pane.screen();
  EXPECT_TRUE(settings.names().empty());
  expectTerminalRestored(pane);
}

TEST_F(EditorInTmux, TruncatedFileIsReportedAndNothingIsWritten) {
  const std::string truncated = sample.substr(0, sample.size() / 2);
  settings.write("KX73SP.DTF", truncated);
  EditorPane pane(settings.path(), scratch.path());
  ASSERT_TRUE(pane.waitFor({"ファイルにもうデータがありません", "何かキーを押してください"})) << pane.screen();
  pane.literal("x");
  const auto status = pane.waitForExit();
  ASSERT_TRUE(status.has_value()) << pane.screen();
  EXPECT_EQ(*status, 255);
  EXPECT_EQ(settings.read("KX73SP.DTF"), truncated);
  EXPECT_EQ(settings.names(), std::vector<std::string>{"KX73SP.DTF"});
  const std::string modes = pane.stty();
  EXPECT_EQ(modes.find("-icanon"), std::string::npos) << modes;
  EXPECT_FALSE(pane.alternateScreen());
}

}  // namespace
}  // namespace kx73
