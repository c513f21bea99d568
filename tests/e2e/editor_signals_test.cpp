// The built editor ended by signals in a real terminal (tmux, 80x24,
// C.UTF-8): whatever ends it, the terminal's modes come back, the editor's
// screen goes, the exit status is 128 + the signal, and the settings file is
// left byte for byte as it was, with no other file beside it.
#include <signal.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/settings_fixture.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace kx73 {
namespace {

using test::TmuxSession;

struct SignalCase {
  const char* name;
  int signal;
  bool fromKeyboard;  // Ctrl-C typed in the pane rather than a kill
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class EditorSignalTest : public ::testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }
  std::string pane() const { return session_->text(); }
  // The editor: the one child of the pane's shell.
  pid_t editorPid() {
    std::string shell = session_->format("#{pane_pid}");
    std::string children = test::readFileBytes("/proc/" + shell + "/task/" + shell + "/children");
    return children.empty() ? 0 : static_cast<pid_t>(std::stoi(children));
  }

  test::ScratchDirectory settings;
  std::unique_ptr<TmuxSession> session_;
};

TEST_P(EditorSignalTest, EndsWithTheTerminalRestoredAndTheFileUntouched) {
  const SignalCase& c = GetParam();
  const std::string sample = test::joinLines(test::sampleSettingsLines());
  settings.write("KX73SP.DTF", sample);
  session_ = std::make_unique<TmuxSession>(test::thenStatusAndModes(
      "KX73=" + test::shellQuote(settings.path()) + " " + test::shellQuote(KX73CFG_BINARY)));
  ASSERT_TRUE(TmuxSession::waitUntil([&] { return pane().find("【環境設定画面（１）】") != std::string::npos; })) << pane();
  // A change not yet saved: colour item 1 stepped, then a page further.
  session_->sendKeys({"Right", "PageDown"});
  ASSERT_TRUE(TmuxSession::waitUntil([&] { return pane().find("【環境設定画面（２）】") != std::string::npos; })) << pane();
  pid_t pid = editorPid();
  ASSERT_GT(pid, 0);
  const std::string text = test::endAndWaitForModes(*session_, pid, c.signal, c.fromKeyboard);
  EXPECT_NE(text.find("status=" + std::to_string(128 + c.signal)), std::string::npos) << text;
  test::expectTerminalRestored(*session_, text, "環境設定画面");
  EXPECT_EQ(settings.read("KX73SP.DTF"), sample);
  EXPECT_EQ(settings.names(), std::vector<std::string>{"KX73SP.DTF"});
}

INSTANTIATE_TEST_SUITE_P(Signals, EditorSignalTest,
                         ::testing::Values(SignalCase{"CtrlC", SIGINT, true}, SignalCase{"Sigint", SIGINT, false},
                                           SignalCase{"Sigterm", SIGTERM, false}, SignalCase{"Sighup", SIGHUP, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kx73
