// The built editor on the tty backend in a real terminal (tmux, 80x24,
// C.UTF-8): keys that a terminal sends as escape sequences, split across
// reads or carrying modifiers, never act as ESC or as the plain key.
#include <pty.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/settings_fixture.h"
#include "support/terminal_model.h"
#include "support/tmux_session.h"

namespace kx73 {
namespace {

using test::TmuxSession;

ino_t inodeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The editor on a pseudo-terminal of the test's own, for what a terminal
// emulator cannot time: the test types straight into the master side,
// stops and continues the editor, and replays its output into a model.
class EditorOnPty {
 public:
  // escDelayMs: the editor's ESC time (ESCDELAY); 0 keeps its default.
  explicit EditorOnPty(const std::string& settingsDirectory, int escDelayMs = 0) {
    struct winsize size {};
    size.ws_col = 80;
    size.ws_row = 24;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      close(master_);
      setenv("KX73", settingsDirectory.c_str(), 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      setenv("TERM", "xterm", 1);
      if (escDelayMs > 0) setenv("ESCDELAY", std::to_string(escDelayMs).c_str(), 1);
      execl(KX73CFG_BINARY, KX73CFG_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
    reader_ = std::thread([this] {
      char buffer[65536];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard<std::mutex> lock(mutex_);
        model_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      }
    });
  }
  ~EditorOnPty() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  std::string screen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return model_.text(24);
  }
  bool waitFor(const std::string& text) {
    return TmuxSession::waitUntil([&] { return screen().find(text) != std::string::npos; });
  }
  void type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  // How many bytes the editor has read so far, from any file.
  long bytesRead() { return ioCount("rchar:"); }
  // How many write calls it has made so far.
  long writeCalls() { return ioCount("syscw:"); }
  bool running() { return status_ < 0 && waitpid(pid_, &status_, WNOHANG) == 0; }
  // The wait status once it has ended (within a generous while), else -1.
  int ended() {
    TmuxSession::waitUntil([&] { return !running(); });
    return status_;
  }

 private:
  long ioCount(const std::string& field) {
    std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
    std::string name;
    long value = -1;
    while (io >> name >> value) {
      if (name == field) return value;
    }
    return -1;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  test::TerminalModel model_{test::TerminalKind::Utf8Narrow};
  std::thread reader_;
};

// A burst of keys, and behind it a PgDn whose second half comes only while
// the editor is busy (stopped, here, for longer than the ESC time, just
// after it read the first half). One PgDn, no ESC: page 2, nothing saved.
// The ESC time is made long enough that the stop always comes inside it on
// a loaded machine; the stop itself lasts longer still.
TEST(EditorBusy, SequenceSplitBehindABurstIsOneKey) {
  test::ScratchDirectory settings;
  settings.write("KX73SP.DTF", test::joinLines(test::sampleSettingsLines()));
  const ino_t loaded = inodeOf(settings.file("KX73SP.DTF"));
  constexpr int escDelayMs = 500;
  EditorOnPty editor(settings.path(), escDelayMs);
  ASSERT_TRUE(editor.started());
  ASSERT_TRUE(editor.waitFor("【環境設定画面（１）】")) << editor.screen();
  std::string burst;
  for (int i = 0; i < 100; ++i) burst += "\x1b[B\x1b[A";
  const long before = editor.bytesRead();
  ASSERT_GE(before, 0) << "no /proc/PID/io";
  editor.type(burst + "\x1b[6");
  ASSERT_TRUE(TmuxSession::waitUntil([&] { return editor.bytesRead() >= before + static_cast<long>(burst.size()) + 3; }));
  kill(editor.pid(), SIGSTOP);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  editor.type("~");
  std::this_thread::sleep_for(std::chrono::milliseconds(escDelayMs + 200));
  kill(editor.pid(), SIGCONT);
  ASSERT_TRUE(editor.waitFor("【環境設定画面（２）】")) << editor.screen();
  EXPECT_TRUE(editor.running());
  EXPECT_EQ(inodeOf(settings.file("KX73SP.DTF")), loaded);
}

// What a terminal sends unasked while a field has the caret (replies,
// strings, mouse reports, 8-bit C1 forms), each in two writes: nothing of
// it reaches the field. A typed Z and Backspace behind them show that all
// was read; the page is then as it was, and the save writes the field as
// loaded.
TEST(EditorUnaskedBytes, LeaveTheFieldUnchanged) {
  test::ScratchDirectory settings;
  settings.write("KX73SP.DTF", test::joinLines(test::sampleSettingsLines()));
  EditorOnPty editor(settings.path(), 500);
  ASSERT_TRUE(editor.started());
  ASSERT_TRUE(editor.waitFor("【環境設定画面（１）】")) << editor.screen();
  editor.type("\x1b[6~");
  ASSERT_TRUE(editor.waitFor("【環境設定画面（２）】")) << editor.screen();
  const std::string page2 = editor.screen();
  ASSERT_NE(page2.find("[C:\\KX73\\MSG\\ "), std::string::npos) << page2;
  const std::vector<std::pair<std::string, std::string>> unasked = {
      {"\x1b]11;rgb:00", "00/0000/0000\x1b\\"},  // OSC, ended by ST
      {"\x1b]11;rgb:00", "00/0000/0000\x07"},    // OSC, ended by BEL
      {"\x1bP1$r", "0m\x1b\\"},                  // DCS
      {"\x1b_Gi=31;", "OK\x1b\\"},               // APC
      {"\x1b^pr", "ivacy\x1b\\"},                // PM
      {"\x1bXst", "ring\x1b\\"},                 // SOS
      {"\x1b[M", " !!"},                         // X10 mouse report
      {"\x1b[<0;12;", "5M"},                     // SGR mouse report
      {"\x1b[?62;", "22c"},                      // DA reply
      {"\x1b[12;", "40R"},                       // cursor report
      {"\x1b[I", "\x1b[O"},                      // focus events
      {"\x9b?62;", "22c"},                       // DA reply with an 8-bit CSI
      {"\x9d" "11;rgb:", "0/0/0\x9c"},           // OSC with 8-bit introducer and ST
      {"\xc2\x9b" "?1;", "2c"},                  // CSI as U+009B
  };
  for (const auto& [first, second] : unasked) {
    editor.type(first);
    editor.type(second);
  }
  editor.type("Z");
  ASSERT_TRUE(editor.waitFor("[C:\\KX73\\MSG\\Z ")) << editor.screen();
  editor.type("\x7f");
  ASSERT_TRUE(TmuxSession::waitUntil([&] { return editor.screen() == page2; })) << editor.screen();
  editor.type("\x1b");
  ASSERT_TRUE(WIFEXITED(editor.ended()));
  EXPECT_EQ(settings.read("KX73SP.DTF"), test::joinLines(test::sampleSettingsLines()));
}

// A terminal another program left in keypad application mode sends the
// keypad as ESC O p .. y and friends: they type their characters into a
// page-1 entry and into a field, and keypad Enter (ESC O M) ends the entry.
TEST(EditorUnaskedBytes, ApplicationKeypadTypes) {
  test::ScratchDirectory settings;
  std::vector<std::string> lines = test::sampleSettingsLines();
  settings.write("KX73SP.DTF", test::joinLines(lines));
  EditorOnPty editor(settings.path(), 500);
  ASSERT_TRUE(editor.started());
  ASSERT_TRUE(editor.waitFor("【環境設定画面（１）】")) << editor.screen();
  // Item 15 (turns, 20 in the sample): keypad 4, 2, Enter.
  std::string down;
  for (int i = 1; i < 15; ++i) down += "\x1bOB";
  editor.type(down + "\x1bOt\x1bOr\x1bOM");
  ASSERT_TRUE(editor.waitFor("４２")) << editor.screen();
  editor.type("\x1b[6~");
  ASSERT_TRUE(editor.waitFor("【環境設定画面（２）】")) << editor.screen();
  editor.type("\x1bOq\x1bOk\x1bOn\x1bOj");
  ASSERT_TRUE(editor.waitFor("[C:\\KX73\\MSG\\1+.* ")) << editor.screen();
  editor.type("\x1b");
  ASSERT_TRUE(WIFEXITED(editor.ended()));
  const std::string saved = settings.read("KX73SP.DTF");
  EXPECT_NE(saved.find("\"C:\\KX73\\MSG\\1+.*\""), std::string::npos) << saved;
  // The turns are the third item of line 4.
  std::string turns = lines[3];
  const std::size_t from = turns.find(',', turns.find(',') + 1) + 1;
  turns.replace(from, turns.find(',', from) - from, "42");
  EXPECT_NE(saved.find("\r\n" + turns + "\r\n"), std::string::npos) << turns;
}

class EditorKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    settings_.write("KX73SP.DTF", test::joinLines(test::sampleSettingsLines()));
    loaded_ = inode();
    // The shell around it keeps the exit status, which tmux may not report.
    // A long ESC time: on a loaded machine the two bytes of an Alt key can
    // reach the editor further apart than the usual 25 ms, and what is
    // tested here is the keys, not that time.
    session_ = std::make_unique<TmuxSession>(
        "sh -c " + test::shellQuote("ESCDELAY=500 KX73=" + test::shellQuote(settings_.path()) + " " + test::shellQuote(KX73CFG_BINARY) +
                                    "; echo $? > " + test::shellQuote(scratch_.file("status"))));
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
  test::ScratchDirectory scratch_;
  ino_t loaded_ = 0;
  std::unique_ptr<TmuxSession> session_;
};

// Keys that come together are all acted on before the screen is drawn:
// one frame for the burst, not one per key.
TEST(EditorBusy, ABurstOfKeysIsDrawnOnce) {
  test::ScratchDirectory settings;
  settings.write("KX73SP.DTF", test::joinLines(test::sampleSettingsLines()));
  EditorOnPty editor(settings.path());
  ASSERT_TRUE(editor.started());
  ASSERT_TRUE(editor.waitFor("【環境設定画面（１）】")) << editor.screen();
  const std::string first = editor.screen();
  std::string burst;
  for (int i = 0; i < 60; ++i) burst += "\x1b[B\x1b[A\x1b[B";
  const long before = editor.writeCalls();
  ASSERT_GE(before, 0) << "no /proc/PID/io";
  editor.type(burst);
  ASSERT_TRUE(TmuxSession::waitUntil([&] { return editor.screen() != first; })) << editor.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The terminal may hand the burst over in more than one read.
  EXPECT_LE(editor.writeCalls() - before, 3);
  EXPECT_TRUE(editor.running());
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
  ASSERT_TRUE(TmuxSession::waitUntil([&] { return session_->dead(); })) << screen();
  EXPECT_EQ(scratch_.read("status"), "0\n") << screen();
  EXPECT_NE(inode(), loaded_);
}

}  // namespace
}  // namespace kx73

namespace kx73 {
namespace {

// Ctrl-C in the editor stops a shell loop over it: the editor dies of
// SIGINT, as the shell expects of a program it interrupted.
TEST(EditorInALoop, CtrlCStopsTheLoop) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  test::ScratchDirectory settings;
  settings.write("KX73SP.DTF", test::joinLines(test::sampleSettingsLines()));
  TmuxSession session("bash -c " + test::shellQuote("for i in 1 2; do KX73=" + test::shellQuote(settings.path()) + " " +
                                                    test::shellQuote(KX73CFG_BINARY) + "; echo next=$?; done; echo loop-ended"));
  auto rows = [&] {
    std::string text;
    for (const std::string& r : session.rows()) text += r + "\n";
    return text;
  };
  ASSERT_TRUE(TmuxSession::waitUntil([&] { return rows().find("【環境設定画面（１）】") != std::string::npos; })) << rows();
  session.sendKeys({"C-c"});
  ASSERT_TRUE(TmuxSession::waitUntil([&] { return session.dead(); })) << rows();
  EXPECT_EQ(rows().find("next="), std::string::npos) << rows();
  EXPECT_EQ(rows().find("loop-ended"), std::string::npos) << rows();
}

}  // namespace
}  // namespace kx73
