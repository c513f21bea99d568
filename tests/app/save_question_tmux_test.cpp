// The changed-file question in the built editor, in tmux (80x24, C.UTF-8):
// each answer with the file, the rescue copy and the exit status checked,
// and a link to another user's file swapped in while the question waits.
// As root and, where setpriv can run the build as another user, as that user.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/settings_fixture.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace kx73 {
namespace {

namespace fs = std::filesystem;
using test::readFileBytes;
using test::shellQuote;
using test::TempDir;
using test::TmuxSession;
using test::writeFileBytes;

constexpr uid_t nobody = 65534;
const std::string headline = "ファイルが他のプログラムで変更されています";
const std::string theirs = "\"their settings\"\r\n";

class SaveQuestionInTmux : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    if (GetParam()) {
      if (::geteuid() != 0 || std::system("command -v setpriv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs root and setpriv to run the editor as another user";
      asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups env ";
      if (std::system((asUser + "test -x " + shellQuote(KX73CFG_BINARY)).c_str()) != 0)
        GTEST_SKIP() << "the other user cannot run " << KX73CFG_BINARY;
    }
    for (const auto* d : {&dir, &rescue, &there}) ::chmod(d->path().c_str(), 0777);
    ::chmod(there.path().c_str(), 0755);
    writeFileBytes(dir.file("KX73SP.DTF"), sample);
    if (GetParam()) {
      ASSERT_EQ(::chown(dir.path().c_str(), nobody, nobody), 0);
      ASSERT_EQ(::chown(dir.file("KX73SP.DTF").c_str(), nobody, nobody), 0);
    }
    session = std::make_unique<TmuxSession>(
        // "trap :" keeps the shell through a typed Ctrl-C and is not inherited.
        "sh -c " + shellQuote("trap : INT; KX73=" + shellQuote(dir.path()) + " TMPDIR=" + shellQuote(rescue.path()) + " " +
                              asUser + shellQuote(KX73CFG_BINARY) + "; echo status=$?; exec sleep 600"));
    ASSERT_TRUE(shows("【環境設定画面（１）】")) << pane();
  }
  std::string pane() const { return session->text(); }
  bool shows(const std::string& text) const {
    return TmuxSession::waitUntil([&] { return pane().find(text) != std::string::npos; });
  }
  // Steps item 1 up, lets another program rewrite the file, and leaves with
  // ESC: the question, naming the file and what was found.
  void editChangeAndLeave() {
    session->sendKeys({"Right"});
    writeFileBytes(dir.file("KX73SP.DTF"), theirs);
    leaveAndExpectQuestion("読み込んだ後で、ファイルの大きさと更新日時が変わっています");
  }
  void leaveAndExpectQuestion(const std::string& finding) {
    session->sendKeys({"Escape"});
    expectQuestion(finding);
  }
  void expectQuestion(const std::string& finding) {
    ASSERT_TRUE(shows(finding)) << pane();
    const std::vector<std::string> rows = session->rows();
    EXPECT_EQ(rows[0], headline);
    EXPECT_EQ(rows[2], dir.file("KX73SP.DTF"));
    EXPECT_EQ(rows[4], finding);
    EXPECT_EQ(rows[10], "Y・N・R のいずれかのキーを押してください");
  }
  std::string status() const {
    std::string found;
    TmuxSession::waitUntil([&] {
      const std::string text = pane();
      const auto at = text.find("status=");
      if (at == std::string::npos) return false;
      found = text.substr(at + 7, text.find('\n', at) - at - 7);
      return true;
    });
    return found;
  }
  std::vector<std::string> rescued() const { return test::directoryNames(rescue.path()); }
  std::string edited(const std::string& item1) const {
    std::vector<std::string> out = lines;
    out[1] = item1 + ",2,3,5,4";
    return test::joinLines(out);
  }

  TempDir dir, rescue, there;
  std::string asUser;
  const std::vector<std::string> lines = test::sampleSettingsLines();
  const std::string sample = test::joinLines(lines);
  std::unique_ptr<TmuxSession> session;
};

TEST_P(SaveQuestionInTmux, YOverwritesTheChangedFile) {
  editChangeAndLeave();
  session->sendKeys({"x"});  // no answer: the question stays
  session->sendKeys({"y"});
  EXPECT_EQ(status(), "0") << pane();
  EXPECT_TRUE(readFileBytes(dir.file("KX73SP.DTF")) == edited("1"));
  EXPECT_TRUE(rescued().empty());
}

TEST_P(SaveQuestionInTmux, NGoesBackToEditingAndAskesAgainAtTheNextEscape) {
  editChangeAndLeave();
  session->sendKeys({"n"});
  ASSERT_TRUE(shows("【環境設定画面（１）】")) << pane();
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.DTF")), theirs);
  session->sendKeys({"Right"});
  leaveAndExpectQuestion("読み込んだ後で、ファイルの大きさと更新日時が変わっています");
  session->sendKeys({"Y"});
  EXPECT_EQ(status(), "0") << pane();
  // Both steps of item 1: the one before N was kept.
  EXPECT_TRUE(readFileBytes(dir.file("KX73SP.DTF")) == edited("2"));
  EXPECT_TRUE(rescued().empty());
}

TEST_P(SaveQuestionInTmux, RKeepsTheFileAndWritesTheRescueCopy) {
  editChangeAndLeave();
  session->sendKeys({"r"});
  ASSERT_TRUE(shows("編集内容を保存しました: ")) << pane();
  session->sendKeys({"x"});  // the report's key
  EXPECT_EQ(status(), "255") << pane();
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.DTF")), theirs);
  ASSERT_EQ(rescued().size(), 1u);
  const std::string copy = rescue.file(rescued()[0]);
  EXPECT_TRUE(readFileBytes(copy) == edited("1"));
  // The report stays in the scrollback, naming the copy.
  EXPECT_NE(pane().find("編集内容を保存しました: " + copy), std::string::npos) << pane();
}

TEST_P(SaveQuestionInTmux, CtrlCAtTheQuestionWritesTheRescueCopy) {
  editChangeAndLeave();
  session->sendKeys({"C-c"});
  EXPECT_EQ(status(), "255") << pane();
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.DTF")), theirs);
  ASSERT_EQ(rescued().size(), 1u);
  EXPECT_TRUE(readFileBytes(rescue.file(rescued()[0])) == edited("1"));
  EXPECT_NE(pane().find("編集内容を保存しました: " + rescue.file(rescued()[0])), std::string::npos) << pane();
}

// While the question waits, another user puts a symbolic or a hard link to
// root's file in place of KX73SP.DTF: Y asks again, naming the link, and a
// second Y replaces the link; root's file keeps its bytes, mode and owner.
TEST_P(SaveQuestionInTmux, ALinkSwappedInWhileAskedIsAskedAboutAndNeverFollowed) {
  for (const bool symbolic : {true, false}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
    if (!symbolic) {
      // A fresh editor for the second round.
      session.reset();
      writeFileBytes(dir.file("KX73SP.DTF"), sample);
      if (GetParam()) ::chown(dir.file("KX73SP.DTF").c_str(), nobody, nobody);
      for (const auto& name : rescued()) fs::remove(rescue.file(name));
      SetUp();
    }
    const std::string victim = there.file(symbolic ? "victim-s" : "victim-h");
    writeFileBytes(victim, "root's own\n");
    // Writable by the editor's user, as a careless file of root's may be.
    ::chmod(victim.c_str(), GetParam() ? 0666 : 0600);
    editChangeAndLeave();
    fs::remove(dir.file("KX73SP.DTF"));
    if (symbolic) fs::create_symlink(victim, dir.file("KX73SP.DTF"));
    else fs::create_hard_link(victim, dir.file("KX73SP.DTF"));
    session->sendKeys({"y"});
    expectQuestion(symbolic ? "読み込んだ後で、この名前にシンボリックリンクが置かれています"
                            : "読み込んだ後で、別のファイルに置き換えられています");
    session->sendKeys({"y"});
    const bool replaceable = symbolic || !GetParam();
    if (!replaceable) {
      // Root's file cannot be replaced by a file of root's as another user:
      // the link stays, and the edits go to the rescue copy.
      EXPECT_TRUE(shows("編集内容を保存しました: ")) << pane();
      session->sendKeys({"x"});
    }
    EXPECT_EQ(status(), replaceable ? "0" : "255") << pane();
    EXPECT_EQ(readFileBytes(victim), "root's own\n") << "written through the link";
    struct stat st {};
    ASSERT_EQ(::stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, GetParam() ? 0666u : 0600u);
    if (replaceable) {
      EXPECT_FALSE(fs::is_symlink(dir.file("KX73SP.DTF")));
      EXPECT_FALSE(fs::equivalent(dir.file("KX73SP.DTF"), victim));
      EXPECT_TRUE(readFileBytes(dir.file("KX73SP.DTF")) == edited("1"));
    } else {
      EXPECT_EQ(rescued().size(), 1u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AsEitherUser, SaveQuestionInTmux, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Unprivileged" : "ThisUser"; });

}  // namespace
}  // namespace kx73
