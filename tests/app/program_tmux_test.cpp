// The built editor in tmux (80x24, C.UTF-8): F1 over pages 1, 2 and 12
// comes and goes leaving every cell, colour and the cursor as they were,
// and the keys after it act as before; Home and End in a field; the line
// that names the file written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_text.h"
#include "support/settings_fixture.h"
#include "support/tmux_session.h"

namespace kx73 {
namespace {

using test::cp932;
using test::TmuxSession;

class EditorKeysInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    settings.write("KX73SP.DTF", sample);
    session = std::make_unique<TmuxSession>(
        "sh -c " + test::shellQuote("KX73=" + test::shellQuote(settings.path()) + " " +
                                    test::shellQuote(KX73CFG_BINARY) + "; echo status=$?; exec sleep 600"));
    ASSERT_TRUE(shows("【環境設定画面（１）】")) << pane();
  }
  std::string pane() const {
    std::string text;
    for (const std::string& r : session->rows()) text += r + "\n";
    return text;
  }
  bool shows(const std::string& text) const {
    return TmuxSession::waitUntil([&] { return pane().find(text) != std::string::npos; });
  }
  bool gone(const std::string& text) const {
    return TmuxSession::waitUntil([&] { return pane().find(text) == std::string::npos; });
  }
  // Every cell with its colours, and where the cursor stands when shown.
  std::string state() const {
    std::string text;
    for (const std::string& r : session->rows(true)) text += r + "\n";
    // A hidden cursor has no place anyone can see.
    return text + session->format("#{?cursor_flag,cursor #{cursor_x}/#{cursor_y},hidden}");
  }
  // F1, then `closing`: the pane before and after must be the same.
  void summaryRoundTrip(int page, const std::string& closing) {
    // Let the last key's frame arrive before the pane is read.
    ASSERT_TRUE(TmuxSession::waitUntil([&] {
      const std::string a = state();
      return a == state();
    }));
    const std::string before = state();
    session->sendKeys({"F1"});
    ASSERT_TRUE(shows("Keys of page " + std::to_string(page) + " of 39")) << pane();
    EXPECT_NE(pane().find(settings.file("KX73SP.DTF")), std::string::npos) << pane();
    session->sendKeys({closing});
    ASSERT_TRUE(gone("Keys of page")) << pane();
    ASSERT_TRUE(TmuxSession::waitUntil([&] { return state() == before; })) << state() << "\n---\n" << before;
  }

  test::ScratchDirectory settings;
  const std::vector<std::string> lines = test::sampleSettingsLines();
  const std::string sample = test::joinLines(lines);
  std::unique_ptr<TmuxSession> session;
};

TEST_F(EditorKeysInTmux, F1OverPagesOneTwoAndTwelveLeavesThemAsTheyWere) {
  // Page 1, the marker on item 3: the summary, closed by Escape, saves nothing.
  session->sendKeys({"Down", "Down"});
  summaryRoundTrip(1, "Escape");
  session->sendKeys({"Right"});  // item 3 (colour 3) steps up as ever
  // Page 2, the caret inside entry 3.
  session->sendKeys({"PageDown"});
  ASSERT_TRUE(shows("【環境設定画面（２）】")) << pane();
  session->sendKeys({"Down", "Down", "Left", "Left"});
  summaryRoundTrip(2, "x");
  session->sendText("Q");
  // Page 12, the caret in the second pilot field.
  session->sendKeys({"PageDown"});
  ASSERT_TRUE(shows("【環境設定画面（３）】")) << pane();
  for (int i = 0; i < 9; ++i) session->sendKeys({"PageDown"});
  ASSERT_TRUE(shows("【環境設定画面（１２）】")) << pane();
  session->sendKeys({"Down"});
  summaryRoundTrip(12, "PageDown");
  session->sendText("W");
  session->sendKeys({"Escape"});
  ASSERT_TRUE(shows("status=0")) << pane();

  std::vector<std::string> expected = lines;
  expected[1] = "7,2,4,5,4";
  expected[5] = "\"C:\\KX73\\MSG\\\",\"C:\\KX73\\DAT\\\",\"C:\\KX73\\DAQ1\\\",\"C:\\KX73\\TXT\\\"";
  expected[107] = "\"" + cp932("パイロット1") + "\",\"" + cp932("勝1W") + "\",\"" + cp932("勝2") + "\",\"" +
                  cp932("勝3") + "\",\"" + cp932("勝4") + "\",\"C:\\PILOT\\1\\\"";
  EXPECT_EQ(settings.read("KX73SP.DTF"), test::joinLines(expected));
  // The line after the editor's screen names the file written, in full.
  EXPECT_NE(pane().find("kx73cfg: saved " + settings.file("KX73SP.DTF")), std::string::npos) << pane();
}

TEST_F(EditorKeysInTmux, HomeAndEndMoveTheCaretToTheEndsOfTheText) {
  session->sendKeys({"PageDown"});
  ASSERT_TRUE(shows("【環境設定画面（２）】")) << pane();
  for (int i = 0; i < 6; ++i) session->sendKeys({"Down"});  // entry 7, the match maker
  session->sendKeys({"Home"});
  session->sendText("A");
  ASSERT_TRUE(shows("[Aマッチメーカー")) << pane();
  session->sendKeys({"End"});
  session->sendText("Z");
  ASSERT_TRUE(shows("[Aマッチメーカー" "Z")) << pane();
  session->sendKeys({"Escape"});
  ASSERT_TRUE(shows("status=0")) << pane();
  std::vector<std::string> expected = lines;
  expected[6] = "\"C:\\KX73\\WPN\\\",\"C:\\KX73\\F10\\\",\"" + cp932("Aマッチメーカー" "Z") + "\"";
  EXPECT_EQ(settings.read("KX73SP.DTF"), test::joinLines(expected));
}

}  // namespace
}  // namespace kx73
