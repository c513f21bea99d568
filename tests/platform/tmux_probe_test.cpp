// The tty backend in a real terminal emulator: the probe program runs in
// tmux at 80x24 (C.UTF-8); capture-pane shows where each cell landed, keys
// typed with send-keys come back decoded in the probe's log, and signals
// leave the terminal as it was.
#include <signal.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace kx73 {
namespace {

using test::TmuxSession;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The probe in its own tmux session, writing its log into a temporary file.
class ProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    char path[] = "/tmp/kx73-probe-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    log_ = path;
    start(test::shellQuote(KX73_PROBE_BINARY) + " " + test::shellQuote(log_));
    ASSERT_TRUE(TmuxSession::waitUntil([&] { return logHas("ready"); })) << test::readFileBytes(log_);
    ASSERT_TRUE(TmuxSession::waitUntil([&] { return row(1) == "PROBE"; }));
  }
  void TearDown() override {
    session_.reset();
    if (!log_.empty()) std::remove(log_.c_str());
  }

  // Runs the probe as the pane's own process.
  virtual void start(const std::string& probe) { session_ = std::make_unique<TmuxSession>(probe); }

  bool logHas(const std::string& line) {
    for (const std::string& l : lines(test::readFileBytes(log_))) {
      if (l == line) return true;
    }
    return false;
  }
  std::vector<std::string> keysLogged() {
    std::vector<std::string> keys;
    for (const std::string& l : lines(test::readFileBytes(log_))) {
      if (l.rfind("key ", 0) == 0) keys.push_back(l.substr(4));
    }
    return keys;
  }
  // Waits until `count` keys are in the log, then returns them all.
  std::vector<std::string> waitForKeys(std::size_t count) {
    TmuxSession::waitUntil([&] { return keysLogged().size() >= count; });
    return keysLogged();
  }
  std::string row(int n) {
    auto rows = session_->rows();
    return n <= static_cast<int>(rows.size()) ? rows[n - 1] : std::string();
  }
  pid_t probePid() {
    auto l = lines(test::readFileBytes(log_));
    return l.empty() ? 0 : static_cast<pid_t>(std::stoi(l[0].substr(4)));
  }
  std::string stty() { return test::runCommand("stty -a -F " + session_->format("#{pane_tty}") + " 2>&1"); }

  std::string log_;
  std::unique_ptr<TmuxSession> session_;
};

// Each cell where the screen put it: ambiguous characters take their two
// cells (tmux draws them one wide, so a blank follows), half-width katakana
// one, placeholders stand in for control bytes and non-characters, the
// column-80 rule holds, and writing the last cell scrolls nothing.
TEST_F(ProbeTest, EveryCellWhereItBelongs) {
  struct Row {
    int row;
    std::string text;
  };
  const Row expected[] = {
      {1, "PROBE"},
      {2, "→ ○ ─ α β А Б |"},
      {3, "ｱｲｳｴｵあいう|"},
      {4, "C0C1C2C3C4C5C6C7"},
      {5, "A?]0;PWNED?B??C"},
      {6, "D??E?"},
      {7, std::string(78, ' ') + "x"},
      {8, "あ"},
      {9, ""},
      {24, std::string(78, ' ') + "終"},
  };
  auto rows = session_->rows();
  ASSERT_EQ(rows.size(), 24u);
  for (const Row& r : expected) EXPECT_EQ(rows[r.row - 1], r.text) << "row " << r.row;
}

TEST_F(ProbeTest, ColoursOnBlackAndPlaceholdersInReverse) {
  auto rows = session_->rows(true);
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_NE(rows[0].find("\x1b[40m"), std::string::npos) << rows[0];
  const char* ansi = "04261537";
  for (int colour = 0; colour < 8; ++colour) {
    std::string run = std::string("\x1b[3") + ansi[colour] + "mC" + std::to_string(colour);
    EXPECT_NE(rows[3].find(run), std::string::npos) << "colour " << colour << " in " << rows[3];
  }
  EXPECT_NE(rows[4].find("\x1b[7m?"), std::string::npos) << rows[4];
  EXPECT_NE(rows[5].find("\x1b[7m??"), std::string::npos) << rows[5];
}

TEST_F(ProbeTest, TitleUnchangedAndCursorWhereTheScreenSays) {
  std::string title = session_->format("#{pane_title}");
  EXPECT_EQ(title.find("PWNED"), std::string::npos);
  EXPECT_TRUE(title == session_->format("#{host}") || title == session_->format("#{host_short}")) << title;
  EXPECT_EQ(session_->format("#{cursor_x},#{cursor_y},#{cursor_flag}"), "9,22,1");
}

TEST_F(ProbeTest, KeysTypedDecodeToKeyTexts) {
  struct Typed {
    std::vector<std::string> names;  // tmux key names, or text when `text`
    bool text;
    std::vector<std::string> keys;   // as logged, hex
  };
  const Typed typed[] = {
      {{"Up", "Down", "Left", "Right"}, false, {"0048", "0050", "004b", "004d"}},
      {{"PPage", "NPage", "DC", "BSpace", "Enter"}, false, {"0049", "0051", "0053", "08", "0d"}},
      {{"Home", "End", "IC", "F1", "F5", "F12"}, false, {"0047", "004f", "0052", "003b", "003f", "0086"}},
      {{"S-Up", "C-Left", "M-a", "F11", "M-Up", "C-NPage", "M-1"}, false, {"0073", "001e", "0085", "0098", "0076", "0078"}},
      {{"Escape"}, false, {"1b"}},
      {{"あア漢ｱ〜"}, true, {"82a0", "8341", "8abf", "b1", "8160"}},
      {{"7 z"}, true, {"37", "20", "7a"}},
  };
  std::vector<std::string> all;
  for (const Typed& t : typed) {
    if (t.text) {
      session_->sendText(t.names[0]);
    } else {
      session_->sendKeys(t.names);
    }
    all.insert(all.end(), t.keys.begin(), t.keys.end());
    // One group at a time, so that a lone ESC is not followed at once by the next key.
    EXPECT_EQ(waitForKeys(all.size()), all);
  }
  EXPECT_NE(row(22).find("key " + std::to_string(all.size()) + ": 7a"), std::string::npos) << row(22);
  session_->sendKeys({"Q"});
  EXPECT_TRUE(TmuxSession::waitUntil([&] { return logHas("done"); }));
}

TEST_F(ProbeTest, PasteArrivesAsTypedCharactersWithoutLineBreaks) {
  session_->paste("ab\ncあ\r\n");
  EXPECT_EQ(waitForKeys(4), (std::vector<std::string>{"61", "62", "63", "82a0"}));
}

TEST_F(ProbeTest, SmallTerminalGetsANoticeUntilResized) {
  session_->resize(60, 20);
  EXPECT_TRUE(TmuxSession::waitUntil([&] { return row(1).find("端末を80桁×24行以上にしてください") != std::string::npos; }))
      << row(1);
  session_->resize(100, 30);
  EXPECT_TRUE(TmuxSession::waitUntil([&] { return row(1) == "PROBE"; })) << row(1);
  EXPECT_EQ(row(2), "→ ○ ─ α β А Б |");
  EXPECT_EQ(row(25), "");
}

// The probe started from a job-control shell, as a user would.
class ProbeFromShellTest : public ProbeTest {
 protected:
  void start(const std::string& probe) override {
    session_ = std::make_unique<TmuxSession>("env PS1='$ ' sh -i");
    session_->sendText(probe);
    session_->sendKeys({"Enter"});
  }
};

// Ctrl-Z gives the terminal back while stopped; fg takes it again and repaints.
TEST_F(ProbeFromShellTest, SuspendAndResume) {
  pid_t pid = probePid();
  ASSERT_GT(pid, 0);
  session_->sendKeys({"C-z"});
  auto stopped = [&] {
    std::string stat = test::readFileBytes("/proc/" + std::to_string(pid) + "/stat");
    std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
  };
  ASSERT_TRUE(TmuxSession::waitUntil(stopped));
  std::string modes = stty();
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
  EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
  EXPECT_NE(row(1), "PROBE");  // the terminal's own screen is back
  session_->sendText("fg");
  session_->sendKeys({"Enter"});
  ASSERT_TRUE(TmuxSession::waitUntil([&] { return row(1) == "PROBE"; })) << row(1);
  EXPECT_EQ(row(3), "ｱｲｳｴｵあいう|");
  EXPECT_NE(stty().find("-icanon"), std::string::npos);
  session_->sendKeys({"Up"});
  EXPECT_EQ(waitForKeys(1), std::vector<std::string>{"0048"});
}

struct SignalCase {
  const char* name;
  int signal;
  bool fromKeyboard;  // Ctrl-C typed, not a kill
  int status;         // exit status as the shell reports it
  bool graceful;      // ended through Interrupted, not by the signal itself
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

// The probe under a shell that afterwards shows its exit status and the
// terminal's modes in the pane. The shell survives the Ctrl-C typed to its
// child ("trap :" is not inherited).
class ProbeSignalTest : public ProbeTest, public ::testing::WithParamInterface<SignalCase> {
 protected:
  void start(const std::string& probe) override {
    session_ = std::make_unique<TmuxSession>(test::thenStatusAndModes(probe));
  }
};

// However the program is ended, the terminal is as it was before.
TEST_P(ProbeSignalTest, TerminalRestored) {
  const SignalCase& c = GetParam();
  pid_t pid = probePid();
  ASSERT_GT(pid, 0);
  const std::string text = test::endAndWaitForModes(*session_, pid, c.signal, c.fromKeyboard);
  EXPECT_NE(text.find("status=" + std::to_string(c.status)), std::string::npos) << text;
  EXPECT_EQ(logHas("interrupted " + std::to_string(c.signal)), c.graceful) << test::readFileBytes(log_);
  test::expectTerminalRestored(*session_, text, "PROBE");
  EXPECT_EQ(session_->format("#{wrap_flag} #{cursor_flag}"), "1 1") << "auto-wrap and cursor";
}

INSTANTIATE_TEST_SUITE_P(Signals, ProbeSignalTest,
                         ::testing::Values(SignalCase{"CtrlC", SIGINT, true, 130, true}, SignalCase{"Sigint", SIGINT, false, 130, true},
                                           SignalCase{"Sigterm", SIGTERM, false, 143, true},
                                           SignalCase{"Sighup", SIGHUP, false, 129, true},
                                           SignalCase{"Sigquit", SIGQUIT, false, 128 + SIGQUIT, true},
                                           SignalCase{"Sigusr1", SIGUSR1, false, 128 + SIGUSR1, true},
                                           SignalCase{"Sigusr2", SIGUSR2, false, 128 + SIGUSR2, true},
                                           SignalCase{"Sigalrm", SIGALRM, false, 128 + SIGALRM, true},
                                           SignalCase{"Sigpipe", SIGPIPE, false, 128 + SIGPIPE, true},
                                           SignalCase{"Sigvtalrm", SIGVTALRM, false, 128 + SIGVTALRM, true},
                                           SignalCase{"Sigprof", SIGPROF, false, 128 + SIGPROF, true},
                                           SignalCase{"Sigxcpu", SIGXCPU, false, 128 + SIGXCPU, true},
                                           SignalCase{"Sigpwr", SIGPWR, false, 128 + SIGPWR, true},
                                           SignalCase{"Sigstkflt", SIGSTKFLT, false, 128 + SIGSTKFLT, true},
                                           SignalCase{"FirstRealTime", 34, false, 128 + 34, true},
                                           SignalCase{"LastRealTime", 64, false, 128 + 64, true},
                                           SignalCase{"Segv", SIGSEGV, false, 139, false},
                                           SignalCase{"Abrt", SIGABRT, false, 134, false},
                                           SignalCase{"Sigtrap", SIGTRAP, false, 128 + SIGTRAP, false},
                                           SignalCase{"Sigsys", SIGSYS, false, 128 + SIGSYS, false},
                                           SignalCase{"Sigxfsz", SIGXFSZ, false, 128 + SIGXFSZ, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A shell loop over the program stops after Ctrl-C, because the program
// dies of SIGINT as the shell itself would (it does not just exit 130).
class ProbeLoopTest : public ProbeTest {
 protected:
  void start(const std::string& probe) override {
    session_ = std::make_unique<TmuxSession>(
        "bash -c " + test::shellQuote("for i in 1 2; do " + probe + "; echo next=$?; done; echo loop-ended"));
  }
};

TEST_F(ProbeLoopTest, ShellLoopStopsAfterCtrlC) {
  session_->sendKeys({"C-c"});
  ASSERT_TRUE(TmuxSession::waitUntil([&] { return session_->dead(); })) << row(1);
  for (const std::string& r : session_->rows()) {
    EXPECT_EQ(r.find("next="), std::string::npos) << r;
    EXPECT_EQ(r.find("loop-ended"), std::string::npos) << r;
  }
  EXPECT_TRUE(logHas("interrupted 2")) << test::readFileBytes(log_);
}

}  // namespace
}  // namespace kx73
