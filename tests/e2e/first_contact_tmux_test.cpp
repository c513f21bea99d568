// The built kx73cfg in tmux (80x24, UTF-8): Ctrl-L puts back whatever
// another program wrote over the screen, on a page, in a field, in the key
// summary and at the changed-file question; the summary closes on Tab and
// on Ctrl+A without doing anything else; under a ja locale it is Japanese.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/settings_fixture.h"
#include "support/tmux_session.h"

namespace kx73 {
namespace {

using test::shellQuote;
using test::TmuxSession;

// The editor on a scratch KX73SP.DTF (the sample), in a pane whose shell
// writes the editor's exit status to `status` once it ends.
class EditorPane {
 public:
  explicit EditorPane(const std::string& environment = "")
      : written_((directory_.write("KX73SP.DTF", test::joinLines(test::sampleSettingsLines())), true)),
        session_("sh -c " + shellQuote("cd " + shellQuote(directory_.path()) + " && " + environment +
                                       " TMPDIR=" + shellQuote(directory_.path()) + " " +
                                       shellQuote(KX73CFG_BINARY) + "; echo $? > status; exec sleep 600")) {}

  const TmuxSession& session() const { return session_; }
  const test::ScratchDirectory& directory() const { return directory_; }
  void keys(const std::vector<std::string>& names) const { session_.sendKeys(names); }

  // The whole pane, colours included, and where its cursor is.
  std::string look() const {
    std::string out;
    for (const std::string& row : session_.rows(true)) out += row + "\n";
    // A hidden cursor may stand anywhere.
    const std::string cursor = session_.format("#{cursor_flag},#{cursor_x},#{cursor_y}");
    return out + (cursor.rfind("1,", 0) == 0 ? cursor : "hidden");
  }
  bool showsSoon(const std::string& utf8) const { return session_.showsSoon(utf8); }
  bool looksSoon(const std::string& expected) const {
    return TmuxSession::waitUntil([&] { return look() == expected; });
  }
  // Bytes written straight to the pane's terminal, as `wall` or a
  // background job would: they land on the editor's screen.
  void writeToTerminal(const std::string& bytes) const {
    const std::string tty = session_.format("#{pane_tty}");
    const int fd = ::open(tty.c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(fd, 0) << tty;
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  int exitStatus() const {
    EXPECT_TRUE(TmuxSession::waitUntil([&] { return directory_.exists("status") && !directory_.read("status").empty(); }));
    return directory_.exists("status") ? std::atoi(directory_.read("status").c_str()) : -1;
  }

 private:
  // In this order: the settings are there before the session starts the editor.
  test::ScratchDirectory directory_;
  bool written_;
  TmuxSession session_;
};

class FirstContactInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

// What another program might write: a broadcast line, a clear, a colour
// left on, the cursor moved and hidden.
const std::string foreign =
    "\r\nBroadcast message from root@arena (pts/3): going down\r\n\x1b[2J\x1b[7;9H\x1b[41;33mjunk here\x1b[?25l";

TEST_F(FirstContactInTmux, CtrlLPutsTheScreenBackAfterAnotherProgramWroteOverIt) {
  struct Row {
    const char* where;
    std::vector<std::string> keys;  // from page 1 to the place
    const char* shown;              // a text of the place
  };
  const Row rows[] = {
      {"page 1", {"Down", "Down"}, "環境設定画面（１）"},
      {"a field of page 2", {"NPage", "Down", "Down", "Left"}, "環境設定画面（２）"},
      {"the key summary", {"NPage", "F1"}, "Any key returns to the page."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.where);
    const EditorPane pane;
    ASSERT_TRUE(pane.showsSoon("環境設定画面（１）"));
    pane.keys(row.keys);
    ASSERT_TRUE(pane.showsSoon(row.shown));
    std::string before = pane.look();
    // Settled: the same twice in a row.
    ASSERT_TRUE(TmuxSession::waitUntil([&] {
      const std::string again = pane.look();
      const bool same = again == before;
      before = again;
      return same;
    }));
    pane.writeToTerminal(foreign);
    ASSERT_TRUE(pane.showsSoon("junk here"));
    EXPECT_NE(pane.look(), before);
    pane.keys({"C-l"});
    EXPECT_TRUE(pane.looksSoon(before)) << pane.look() << "\n--- expected ---\n" << before;
    // The key did nothing else: the summary is still open, the field as it was.
    pane.keys({"Escape"});
    if (std::string(row.where) == "the key summary") {
      ASSERT_TRUE(TmuxSession::waitUntil([&] { return pane.look().find("Any key returns") == std::string::npos; }));
      pane.keys({"Escape"});
    }
    EXPECT_EQ(pane.exitStatus(), 0);
    EXPECT_EQ(pane.directory().read("KX73SP.DTF"), test::joinLines(test::sampleSettingsLines()));
  }
}

TEST_F(FirstContactInTmux, CtrlLPutsTheChangedFileQuestionBack) {
  const EditorPane pane;
  ASSERT_TRUE(pane.showsSoon("環境設定画面（１）"));
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, pane.directory().file("KX73SP.DTF").c_str(), times, 0), 0);
  pane.keys({"Escape"});
  ASSERT_TRUE(pane.showsSoon("ファイルが他のプログラムで変更されています"));
  ASSERT_TRUE(pane.showsSoon("のいずれかのキーを押してください"));
  const std::string before = pane.look();
  pane.writeToTerminal(foreign);
  ASSERT_TRUE(pane.showsSoon("junk here"));
  pane.keys({"C-l"});
  EXPECT_TRUE(pane.looksSoon(before)) << pane.look() << "\n--- expected ---\n" << before;
  // Still asking: Ctrl-L is no answer.
  pane.keys({"y"});
  EXPECT_EQ(pane.exitStatus(), 0);
  EXPECT_EQ(pane.directory().read("KX73SP.DTF"), test::joinLines(test::sampleSettingsLines()));
}

// Any key closes the summary, and only closes it: Tab and Ctrl+A in a field
// neither type nor move anything.
TEST_F(FirstContactInTmux, TabAndCtrlACloseTheKeySummaryAndDoNothingElse) {
  const EditorPane pane;
  ASSERT_TRUE(pane.showsSoon("環境設定画面（１）"));
  pane.keys({"NPage", "Down"});
  ASSERT_TRUE(pane.showsSoon("環境設定画面（２）"));
  ASSERT_TRUE(TmuxSession::waitUntil([&] { return pane.session().format("#{cursor_y}") == "3"; }));
  const std::string page = pane.look();
  for (const char* closing : {"Tab", "C-a"}) {
    SCOPED_TRACE(closing);
    pane.keys({"F1"});
    ASSERT_TRUE(pane.showsSoon("Any key returns to the page."));
    pane.keys({closing});
    EXPECT_TRUE(pane.looksSoon(page)) << pane.look();
  }
  pane.keys({"Escape"});
  EXPECT_EQ(pane.exitStatus(), 0);
  EXPECT_EQ(pane.directory().read("KX73SP.DTF"), test::joinLines(test::sampleSettingsLines()));
}

TEST_F(FirstContactInTmux, TheKeySummaryIsJapaneseUnderAJaLocale) {
  const EditorPane pane("LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8");
  ASSERT_TRUE(pane.showsSoon("環境設定画面（１）"));
  pane.keys({"F1"});
  EXPECT_TRUE(pane.showsSoon("ページ1のキー（全39ページ）：基本設定"));
  EXPECT_TRUE(pane.showsSoon("何かキーを押すとページに戻ります。"));
  EXPECT_TRUE(pane.showsSoon("画面を描き直す"));
  EXPECT_TRUE(pane.showsSoon(pane.directory().file("KX73SP.DTF")));
  EXPECT_EQ(pane.look().find("Any key"), std::string::npos);
  pane.keys({"Tab", "Escape"});
  EXPECT_EQ(pane.exitStatus(), 0);
}

}  // namespace
}  // namespace kx73
