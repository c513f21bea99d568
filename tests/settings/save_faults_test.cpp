// Saves that go wrong from outside: a save killed at any moment, a save
// whose writes fail in the running editor, and hostile settings files given
// to the editor. The settings file is afterwards always the old bytes or
// the new ones, and a failure never writes anything.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/encoding.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "settings/settings_file.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

extern char** environ;

namespace kx73 {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using test::directoryNames;
using test::readFileBytes;
using test::shellQuote;
using test::TempDir;
using test::TmuxSession;
using test::writeFileBytes;

std::string sampleBytes() { return readFileBytes(KX73_SOURCE_DIR "/examples/KX73.DTF"); }

pid_t startSave(const std::string& source, const std::string& dosTarget) {
  const char* argv[] = {KX73_SAVE_HELPER, source.c_str(), dosTarget.c_str(), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, KX73_SAVE_HELPER, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// The editor in a pane of its own, under a shell that keeps its exit status
// in `statusFile` (tmux does not always collect it from a pane it watches).
std::unique_ptr<TmuxSession> editorPane(const std::string& settingsDir, const std::string& statusFile,
                                        const std::string& limits = "") {
  const std::string script = limits + "KX73=" + shellQuote(settingsDir) + " " + shellQuote(KX73CFG_BINARY) +
                             "; echo $? > " + shellQuote(statusFile);
  return std::make_unique<TmuxSession>("sh -c " + shellQuote(script));
}

// The exit status the shell wrote, once it has.
std::string exitStatus(const std::string& statusFile) {
  std::string status;
  TmuxSession::waitUntil([&] {
    try {
      status = readFileBytes(statusFile);
    } catch (const std::exception&) {
      return false;
    }
    return !status.empty() && status.back() == '\n';
  });
  return status.empty() ? status : status.substr(0, status.size() - 1);
}

bool isTempName(const std::string& name) { return name.rfind(std::string(tempFilePrefix), 0) == 0; }

// The save killed with SIGKILL at moments spread over its whole length, from
// before it starts to after its end.
TEST(SaveFaults, KilledAtAnyMomentLeavesTheOldOrTheNewBytes) {
  TempDir dir;
  const std::string oldBytes = sampleBytes();
  std::string newBytes;
  std::mt19937 random(73);
  newBytes.resize(2u << 20);
  for (auto& b : newBytes) b = static_cast<char>('A' + random() % 26);
  const std::string source = dir.file("source.bin");
  writeFileBytes(source, newBytes);
  const std::string target = dir.dosPrefix() + "KX73SP.DTF";

  // How long a whole save takes here, to spread the kills over it.
  writeFileBytes(dir.file("KX73SP.DTF"), oldBytes);
  const auto begin = Clock::now();
  ASSERT_EQ(waitFor(startSave(source, target)), 0);
  const auto whole = Clock::now() - begin;

  constexpr int repeats = 300;
  int sawOld = 0, sawNew = 0, leftTemp = 0;
  for (int i = 0; i < repeats; ++i) {
    writeFileBytes(dir.file("KX73SP.DTF"), oldBytes);
    const auto delay = whole * (1.1 * i / repeats) + std::chrono::microseconds(random() % 200);
    pid_t pid = startSave(source, target);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    waitFor(pid);
    const std::string now = readFileBytes(dir.file("KX73SP.DTF"));
    if (now == oldBytes) {
      ++sawOld;
    } else if (now == newBytes) {
      ++sawNew;
    } else {
      FAIL() << "a mixture of " << now.size() << " bytes after a kill at " << i;
    }
    for (const auto& name : directoryNames(dir.path())) leftTemp += isTempName(name);
  }
  std::printf("kills: %d, old bytes %d, new bytes %d, temporary files left behind %d (a whole save: %lld us)\n",
              repeats, sawOld, sawNew, leftTemp,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(whole).count()));
  // The kills landed both before and after the rename.
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);

  // The next save that runs to its end clears what the killed ones left.
  ASSERT_EQ(waitFor(startSave(source, target)), 0);
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.DTF")), newBytes);
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"KX73SP.DTF", "source.bin"}));
}

// The editor in a real terminal, its file size limited: ESC saves, the
// writes fail, and the fatal report ends it with 255.
TEST(SaveFaults, WritesThatFailInTheEditor) {
  if (!TmuxSession::available()) GTEST_SKIP() << "no tmux";
  TempDir dir;
  const std::string oldBytes = sampleBytes();
  writeFileBytes(dir.file("KX73SP.DTF"), oldBytes);
  TempDir scratch;
  // The limit holds for every file the editor writes, the rescue copy too.
  auto editor = editorPane(dir.path(), scratch.file("status"), "ulimit -f 2; TMPDIR=" + shellQuote(scratch.path()) + " ");
  TmuxSession& pane = *editor;
  ASSERT_TRUE(pane.showsSoon("SAVE & QUIT")) << "page 1 was not shown";
  pane.sendKeys({"Escape"});
  ASSERT_TRUE(pane.showsSoon("ディスクの空き容量が不足です"));
  const auto rows = pane.rows();
  EXPECT_EQ(rows[0], "ディスクの空き容量が不足です");
  EXPECT_EQ(rows[1], "何かキーを押してください");
  EXPECT_EQ(rows[2], "編集内容の控えも書き込めません");
  EXPECT_FALSE(fs::exists(scratch.file("status"))) << "the report waits for a key";
  pane.sendKeys({"x"});
  EXPECT_EQ(exitStatus(scratch.file("status")), "255");
  // The lines stay in the scrollback once the terminal is given back.
  EXPECT_TRUE(pane.showsSoon("編集内容の控えも書き込めません"));
  EXPECT_EQ(directoryNames(scratch.path()), std::vector<std::string>{"status"});
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.DTF")), oldBytes);
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"KX73SP.DTF"});
}

// In a real terminal: a settings file no save can write is noticed before
// page 1; the edits made anyway end in a rescue copy, named on the screen
// and, once the terminal is given back, in the scrollback.
TEST(SaveFaults, AnUnsavableFileInTheEditorEndsInARescueCopy) {
  if (!TmuxSession::available()) GTEST_SKIP() << "no tmux";
  TempDir dir, scratch, rescue;
  writeFileBytes(dir.file("KX73.DTF"), sampleBytes());
  fs::create_directory(dir.file("KX73SP.DTF"));
  auto editor = editorPane(dir.path(), scratch.file("status"), "TMPDIR=" + shellQuote(rescue.path()) + " ");
  TmuxSession& pane = *editor;
  ASSERT_TRUE(pane.showsSoon("ファイルに書き込めません。編集内容は終了時に別のファイルへ保存されます"));
  EXPECT_EQ(pane.rows()[1], "何かキーを押してください");
  pane.sendKeys({"x"});
  ASSERT_TRUE(pane.showsSoon("SAVE & QUIT")) << "page 1 did not follow the notice";
  pane.sendKeys({"Right", "Escape"});
  ASSERT_TRUE(pane.showsSoon("編集内容を保存しました: "));
  const auto names = directoryNames(rescue.path());
  ASSERT_EQ(names.size(), 1u);
  const std::string copy = rescue.file(names[0]);
  EXPECT_EQ(pane.rows()[0], "ファイルに書き込めません");
  EXPECT_EQ(pane.rows()[2], "編集内容を保存しました: " + copy);
  pane.sendKeys({"x"});
  EXPECT_EQ(exitStatus(scratch.file("status")), "255");
  EXPECT_TRUE(pane.showsSoon("編集内容を保存しました: " + copy)) << "not in the scrollback";
  // The copy is what the save would have written: item 1 stepped from 7 to 1.
  SettingsStore store;
  readSettings(sampleBytes(), store);
  store.MainItems[1] = "1";
  EXPECT_TRUE(readFileBytes(copy) == writeSettings(store)) << "not the edits";
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"KX73.DTF", "KX73SP.DTF"}));
}

// In a real terminal, as an unprivileged user: their own file in a
// directory they may not write is saved in place, with no notice and no
// backup left behind.
TEST(SaveFaults, AUsersFileInADirectoryTheyCannotWriteIsSavedInPlace) {
  if (!TmuxSession::available()) GTEST_SKIP() << "no tmux";
  if (::geteuid() != 0 || std::system("command -v setpriv >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs root and setpriv to run the editor as another user";
  TempDir dir, scratch, rescue;
  for (const auto* d : {&dir, &scratch, &rescue}) ::chmod(d->path().c_str(), 0777);
  ::chmod(dir.path().c_str(), 0755);  // root's: no new file for the user
  writeFileBytes(dir.file("KX73SP.DTF"), sampleBytes());
  ASSERT_EQ(::chown(dir.file("KX73SP.DTF").c_str(), 65534, 65534), 0);
  struct stat before {};
  ::stat(dir.file("KX73SP.DTF").c_str(), &before);
  const std::string asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups env ";
  // A build inside a directory only its owner may enter (a mktemp -d
  // checkout, say) cannot be run by the other user at all.
  if (std::system((asUser + "test -x " + shellQuote(KX73CFG_BINARY)).c_str()) != 0)
    GTEST_SKIP() << "the other user cannot run " << KX73CFG_BINARY;
  auto editor = editorPane(dir.path(), scratch.file("status"), "TMPDIR=" + shellQuote(rescue.path()) + " " + asUser);
  TmuxSession& pane = *editor;
  ASSERT_TRUE(TmuxSession::waitUntil([&] {
    for (const auto& row : pane.rows())
      if (row.find("SAVE & QUIT") != std::string::npos) return true;
    return false;
  })) << "page 1 was not shown: " << pane.rows()[0];
  pane.sendKeys({"Right", "Escape"});
  EXPECT_EQ(exitStatus(scratch.file("status")), "0");
  SettingsStore store;
  readSettings(sampleBytes(), store);
  store.MainItems[1] = "1";
  EXPECT_TRUE(readFileBytes(dir.file("KX73SP.DTF")) == writeSettings(store)) << "not saved";
  struct stat after {};
  ::stat(dir.file("KX73SP.DTF").c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino) << "not rewritten in place";
  EXPECT_EQ(after.st_uid, 65534u);
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"KX73SP.DTF"});
  EXPECT_TRUE(directoryNames(rescue.path()).empty()) << "the backup was left behind";
}

// Settings files the editor cannot load: each ends in the fatal report, the
// directory as it was.
TEST(SaveFaults, HostileFilesInTheEditorWriteNothing) {
  if (!TmuxSession::available()) GTEST_SKIP() << "no tmux";
  const std::string sample = sampleBytes();
  std::string randomBytes;
  std::mt19937 random(2024);
  for (int i = 0; i < 3000; ++i) randomBytes += static_cast<char>(random());
  struct Row {
    const char* name;
    std::string bytes;
    const char* report;  // UTF-8
  };
  const Row rows[] = {
      {"cut short", sample.substr(0, sample.size() / 2), "ファイルにもうデータがありません"},
      {"0x1A early", sample.substr(0, 300) + "\x1a" + sample.substr(300), "ファイルにもうデータがありません"},
      {"empty", "", "ファイルにもうデータがありません"},
      {"entry count below the page's", "\"H\",36,37,270,1008\r\n" + sample, "添字が有効範囲にありません"},
      {"negative main count", "\"H\",-1,38,0,0\r\n", "添字が有効範囲にありません"},
      {"too many pilot fields", "\"H\",36,38,0,1009\r\n" + sample, "添字が有効範囲にありません"},
      {"20 MB of one unterminated text", "\"" + std::string(20u << 20, 'x'), "ファイルにもうデータがありません"},
      {"random binary", randomBytes, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // What the reader itself says of the bytes decides what the editor must show.
    Text expected;
    try {
      SettingsStore store;
      readSettings(row.bytes, store);
    } catch (const FatalError& error) {
      expected = error.message;
    }
    ASSERT_FALSE(expected.empty()) << "these bytes load";
    if (row.report) {
      EXPECT_EQ(expected, test::cp932(row.report));
    }
    TempDir dir, scratch;
    writeFileBytes(dir.file("kx73.dtf"), row.bytes);
    auto editor = editorPane(dir.path(), scratch.file("status"));
    TmuxSession& pane = *editor;
    const std::string report = cp932ToUtf8(expected);
    ASSERT_TRUE(TmuxSession::waitUntil([&] { return pane.rows()[0] == report; })) << pane.rows()[0];
    EXPECT_EQ(pane.rows()[1], "何かキーを押してください");
    pane.sendKeys({"Enter"});
    EXPECT_EQ(exitStatus(scratch.file("status")), "255");
    EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"kx73.dtf"});
    EXPECT_EQ(readFileBytes(dir.file("kx73.dtf")), row.bytes);
  }
}

}  // namespace
}  // namespace kx73
