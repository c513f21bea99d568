// The built editor on the tty backend in a real terminal (tmux, 80x24,
// C.UTF-8): keys that a terminal sends as escape sequences, split across
// reads or carrying modifiers, never act as ESC or as the plain key.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/settings_fixture.h"
#include "support/tmux_session.h"

namespace kx73 {
namespace {

using test::TmuxSession;

class EditorKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    settings_.write("KX73SP.DTF", test::joinLines(test::sampleSettingsLines()));
    loaded_ = inode();
    session_ = std::make_unique<TmuxSession>("KX73=" + test::shellQuote(settings_.path()) + " " +
                                             test::shellQuote(KX73CFG_BINARY));
    ASSERT_TRUE(waitFor("【環境設定画面（１）】")) << screen();
  }

  std::string screen() {
    std::string text;
    for (const std::string& r : session_->rows()) text += r + "\n";
    return text;
  }
  bool waitFor(const std::string& text) {
    return TmuxSession::waitUntil([&] { return screen().find(text) != std::string::npos; });
  }
  // The screen once it has stopped changing for a while.
  std::string settled() {
    std::string last = screen();
    for (int i = 0; i < 50; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      std::string now = screen();
      if (now == last) return now;
      last = now;
    }
    return last;
  }
  void hex(const std::string& bytes) {
    std::string arguments = "send-keys -t probe -H";
    char byte[4];
    for (unsigned char c : bytes) {
      std::snprintf(byte, sizeof byte, " %02x", c);
      arguments += byte;
    }
    session_->tmux(arguments);
  }
  // A save replaces the file: its inode tells whether one happened.
  ino_t inode() {
    struct stat st {};
    return stat(settings_.file("KX73SP.DTF").c_str(), &st) == 0 ? st.st_ino : 0;
  }

  test::ScratchDirectory settings_;
  ino_t loaded_ = 0;
  std::unique_ptr<TmuxSession> session_;
};

// A burst of keys keeps the editor busy; the PgDn after it comes in two
// writes a few milliseconds apart. One PgDn, no ESC: page 2, nothing saved.
TEST_F(EditorKeysTest, SequenceSplitBehindABurstIsOneKey) {
  std::vector<std::string> burst;
  for (int i = 0; i < 200; ++i) burst.push_back(i % 2 ? "Up" : "Down");
  session_->sendKeys(burst);
  hex("\x1b[6");
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  hex("~");
  ASSERT_TRUE(waitFor("【環境設定画面（２）】")) << screen();
  settled();
  EXPECT_FALSE(session_->dead());
  EXPECT_EQ(inode(), loaded_);
  EXPECT_NE(screen().find("【環境設定画面（２）】"), std::string::npos) << screen();
}

// Alt, Ctrl and Shift keys that the pages have no use for change nothing on
// page 1 and in a page-2 field, and never end the editor; a lone ESC still saves.
TEST_F(EditorKeysTest, ModifiedKeysChangeNothingAndEscStillSaves) {
  const std::string page1 = settled();
  const std::vector<std::vector<std::string>> modified = {
      {"M-a"}, {"M-A"}, {"M-1"}, {"C-Left"}, {"C-Right"}, {"S-Up"}, {"M-Down"}, {"C-PPage"}, {"C-NPage"},
      {"M-NPage"}, {"S-Left"}, {"C-Home"}, {"M-End"}, {"F11"}, {"F12"}, {"M-F1"}, {"C-DC"}, {"M-Enter"}};
  for (const auto& keys : modified) session_->sendKeys(keys);
  EXPECT_EQ(settled(), page1);
  EXPECT_FALSE(session_->dead());

  session_->sendKeys({"NPage"});
  ASSERT_TRUE(waitFor("【環境設定画面（２）】")) << screen();
  const std::string page2 = settled();
  for (const auto& keys : modified) session_->sendKeys(keys);
  EXPECT_EQ(settled(), page2);
  session_->sendText("Q");
  ASSERT_TRUE(TmuxSession::waitUntil([&] { return screen() != page2; })) << screen();
  EXPECT_EQ(screen().find("aQ"), std::string::npos) << screen();
  EXPECT_FALSE(session_->dead());
  EXPECT_EQ(inode(), loaded_);

  session_->sendKeys({"Escape"});
  ASSERT_TRUE(TmuxSession::waitUntil([&] { return session_->dead() && !session_->format("#{pane_dead_status}").empty(); }))
      << screen();
  EXPECT_EQ(session_->format("#{pane_dead_status}"), "0");
  EXPECT_NE(inode(), loaded_);
}

}  // namespace
}  // namespace kx73
