// The tty backend on a pseudo-terminal: modes taken and given back, frames
// written, keys read, and what signals and a vanished terminal do.
#include "platform/terminal/tty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <tuple>

#include "platform/keys.h"

namespace kx73 {
namespace {

class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    struct winsize size {};
    size.ws_col = 80;
    size.ws_row = 24;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    close(slave_);
  }

  // Everything the terminal wrote so far.
  std::string output() {
    std::string out;
    char buffer[65536];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) break;
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  void type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void resize(int columns, int rows) {
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  bool restored() {
    struct termios now {};
    tcgetattr(slave_, &now);
    return now.c_lflag == original_.c_lflag && now.c_iflag == original_.c_iflag;
  }

  int master_ = -1;
  int slave_ = -1;
  struct termios original_ {};
};

TEST_F(PtyTest, EnterTakesRawModeAndLeaveGivesEverythingBack) {
  TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
  terminal.enter();
  struct termios raw {};
  tcgetattr(slave_, &raw);
  EXPECT_FALSE(raw.c_lflag & ICANON);
  EXPECT_FALSE(raw.c_lflag & ECHO);
  EXPECT_TRUE(raw.c_lflag & ISIG);  // Ctrl-C and Ctrl-Z still signal
  EXPECT_FALSE(raw.c_iflag & ICRNL);
  // The set-up goes out with the first frame.
  EXPECT_EQ(output(), "");
  terminal.present(Screen());
  std::string entered = output();
  EXPECT_EQ(entered.rfind("\x1b[?1049h", 0), 0u);
  EXPECT_NE(entered.find("\x1b[?2004h"), std::string::npos);
  terminal.leave();
  EXPECT_TRUE(restored());
  std::string left = output();
  for (const char* sequence : {"\x1b[?1049l", "\x1b[?2004l", "\x1b[?25h", "\x1b[0m", "\x1b[?7h"}) {
    EXPECT_NE(left.find(sequence), std::string::npos) << sequence + 1;
  }
  terminal.leave();  // a second time: nothing more
  EXPECT_EQ(output(), "");
  // Given back before anything was drawn: the terminal was never switched.
  terminal.enter();
  terminal.leave();
  EXPECT_EQ(output(), "");
  EXPECT_TRUE(restored());
}

TEST_F(PtyTest, DestructorGivesTheTerminalBack) {
  {
    TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
    terminal.enter();
  }
  EXPECT_TRUE(restored());
}

TEST_F(PtyTest, PresentWritesOnlyChanges) {
  TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
  Screen screen;
  terminal.present(screen);  // not entered: nothing
  terminal.enter();
  output();
  screen.print("hello");
  terminal.present(screen);
  // The set-up and the whole frame; the alternate screen comes cleared and
  // the frame covers all of this 80 x 24 terminal, so no clear.
  std::string first = output();
  EXPECT_EQ(first.rfind("\x1b[?1049h", 0), 0u);
  EXPECT_EQ(first.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(first.find("hello"), std::string::npos);
  terminal.present(screen);
  EXPECT_EQ(output(), "");
  screen.placeCursor(1, 1);
  screen.print("j");
  terminal.present(screen);
  std::string change = output();
  EXPECT_NE(change.find("j"), std::string::npos);
  EXPECT_LT(change.size(), 40u);
  terminal.leave();
}

struct TypedCase {
  const char* name;
  std::string bytes;
  KeyText key;
};

TEST_F(PtyTest, ReadsKeysTyped) {
  const TypedCase cases[] = {{"Up", "\x1b[A", keys::up},
                             {"PageDown", "\x1b[6~", keys::pageDown},
                             {"Delete", "\x1b[3~", keys::del},
                             {"Backspace", "\x7f", keys::backspace},
                             {"Enter", "\r", keys::enter},
                             {"Kanji", "漢", "\x8a\xbf"},
                             {"Digit", "5", "5"}};
  TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
  terminal.enter();
  for (const TypedCase& c : cases) {
    type(c.bytes);
    EXPECT_EQ(terminal.readKey(true), c.key) << c.name;
  }
  EXPECT_EQ(terminal.readKey(false), std::nullopt);
  terminal.leave();
}

TEST_F(PtyTest, LoneEscArrivesAfterItsQuietTime) {
  TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
  terminal.enter();
  type("\x1b");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(terminal.readKey(true), keys::esc);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
  terminal.leave();
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Two halves of one key typed apart, inside the ESC time: one key, whether
// the reader waited for them or only came to look after both had come.
struct HalvesCase {
  const char* name;
  std::string first, second;
  KeyText key;
};

TEST_F(PtyTest, HalvesTypedApartAreOneKey) {
  const HalvesCase cases[] = {{"AltA", "\x1b", "a", keys::extended(30)},
                              {"PageDown", "\x1b[6", "~", keys::pageDown},
                              {"CtrlLeft", "\x1b[1;", "5D", keys::extended(115)},
                              {"Kanji", "\xe6\xbc", "\xa2", "\x8a\xbf"}};
  // An ESC time long enough that a loaded machine still types the second
  // half inside it; the busy case then waits longer still.
  constexpr int escDelayMs = 300;
  setenv("ESCDELAY", std::to_string(escDelayMs).c_str(), 1);
  TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
  unsetenv("ESCDELAY");
  terminal.enter();
  for (const HalvesCase& c : cases) {
    // Waiting in the key wait while the second half comes.
    type(c.first);
    std::thread later([&] {
      pause(10);
      type(c.second);
    });
    EXPECT_EQ(terminal.readKey(true), c.key) << c.name;
    later.join();
    // The editor busy with a key before them: both halves are in by the
    // time it looks again, long after the ESC time.
    type("x" + c.first);
    EXPECT_EQ(terminal.readKey(false), "x") << c.name;
    pause(5);
    type(c.second);
    pause(escDelayMs + 100);
    EXPECT_EQ(terminal.readKey(false), c.key) << c.name;
    EXPECT_EQ(terminal.readKey(false), std::nullopt) << c.name;
  }
  terminal.leave();
}

// A key is waiting when one is decoded or complete on the terminal; a lone
// ESC is not a key until its time is up.
TEST_F(PtyTest, KeyWaitingOnlyForACompleteKey) {
  TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
  terminal.enter();
  EXPECT_FALSE(terminal.keyWaiting());
  type("ab");
  pollfd arrived{slave_, POLLIN, 0};
  ASSERT_EQ(poll(&arrived, 1, 5000), 1);
  EXPECT_TRUE(terminal.keyWaiting());
  EXPECT_EQ(terminal.readKey(false), "a");
  EXPECT_TRUE(terminal.keyWaiting());
  EXPECT_EQ(terminal.readKey(false), "b");
  EXPECT_FALSE(terminal.keyWaiting());
  type("\x1b");
  ASSERT_EQ(poll(&arrived, 1, 5000), 1);
  EXPECT_FALSE(terminal.keyWaiting());
  EXPECT_EQ(terminal.readKey(true), keys::esc);
  terminal.leave();
}

struct SignalCase {
  int signal;
  int status;
};

TEST_F(PtyTest, InterruptingSignalsGiveTheTerminalBackAndThrow) {
  const SignalCase cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}, {SIGQUIT, 131}};
  for (const SignalCase& c : cases) {
    TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
    terminal.enter();
    raise(c.signal);
    try {
      terminal.readKey(true);
      ADD_FAILURE() << "no interruption for signal " << c.signal;
    } catch (const Interrupted& interrupted) {
      EXPECT_EQ(interrupted.signal, c.signal);
      EXPECT_EQ(interrupted.status(), c.status);
    }
    EXPECT_TRUE(restored()) << c.signal;
    // The program's own handlers are gone with the terminal.
    struct sigaction now {};
    sigaction(c.signal, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << c.signal;
  }
}

// Continued after a stop it did not see coming, the terminal takes its
// modes again; keys read before the stop, or typed while stopped, survive.
TEST_F(PtyTest, ContinueKeepsKeysTypedAhead) {
  TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
  terminal.enter();
  Screen screen;
  screen.print("page");
  terminal.present(screen);
  type("ab\x1b[");
  EXPECT_EQ(terminal.readKey(true), "a");
  output();
  // A shell that ran while we were stopped left its own modes.
  tcsetattr(slave_, TCSANOW, &original_);
  type("B");
  raise(SIGCONT);
  EXPECT_EQ(terminal.readKey(true), "b");
  EXPECT_EQ(terminal.readKey(true), keys::down);
  struct termios raw {};
  tcgetattr(slave_, &raw);
  EXPECT_FALSE(raw.c_lflag & ICANON);
  std::string repaint = output();
  EXPECT_NE(repaint.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(repaint.find("page"), std::string::npos);
  terminal.leave();
}

// Keys typed into the editor that it never read are gone when it ends, so
// that they never reach the next reader of the terminal (the shell).
TEST_F(PtyTest, UnreadKeysAreDiscardedAtTheEnd) {
  TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
  terminal.enter();
  type("ls\r");
  pollfd arrived{slave_, POLLIN, 0};
  ASSERT_EQ(poll(&arrived, 1, 5000), 1);
  terminal.leave();
  EXPECT_EQ(poll(&arrived, 1, 0), 0);
}

// Keys typed ahead, read into the decoder or still on the terminal, are
// gone once discarded; the next key typed is the next one read.
TEST_F(PtyTest, DiscardTypedAheadDropsReadAndUnreadKeys) {
  TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
  terminal.enter();
  type("Yy");
  pollfd arrived{slave_, POLLIN, 0};
  ASSERT_EQ(poll(&arrived, 1, 5000), 1);
  ASSERT_TRUE(terminal.keyWaiting());  // both read into the decoder
  type("\x1b[6");                      // and a sequence begun, unread
  ASSERT_EQ(poll(&arrived, 1, 5000), 1);
  terminal.discardTypedAhead();
  EXPECT_FALSE(terminal.keyWaiting());
  type("n");
  EXPECT_EQ(terminal.readKey(true), "n");
  terminal.leave();
}

// A terminal that takes no output (nobody reads the master) blocks every
// write; SIGTERM must still end the program, with the modes given back.
TEST_F(PtyTest, SignalEndsTheProgramWhileOutputIsBlocked) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
      terminal.enter();
      Screen a;
      Screen b;
      for (int row = 1; row <= 24; ++row) {
        a.placeCursor(row, 1);
        a.print(std::string(80, 'a'));
        b.placeCursor(row, 1);
        b.print(std::string(80, 'b'));
      }
      for (int i = 0; i < 100000; ++i) terminal.present(i % 2 ? a : b);
    } catch (const Interrupted& interrupted) {
      endBySignal(interrupted.signal);
    }
    _exit(3);
  }
  // Long enough for the child to fill what the terminal buffers.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(kill(child, SIGTERM), 0);
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 500 && ended == 0; ++i) {
    ended = waitpid(child, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "still blocked after SIGTERM";
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(restored());
}

TEST_F(PtyTest, VanishedTerminalEndsTheWaitLikeAHangUp) {
  TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
  terminal.enter();
  close(master_);
  master_ = -1;
  try {
    terminal.readKey(true);
    ADD_FAILURE() << "no interruption";
  } catch (const Interrupted& interrupted) {
    EXPECT_EQ(interrupted.signal, SIGHUP);
    EXPECT_EQ(interrupted.status(), 129);
  }
}

// The kitty keyboard protocol: the query goes out with the set-up, in the
// write of the first frame, and nothing else changes in a terminal that
// does not answer it.
TEST_F(PtyTest, KittyProtocolOnlyWhereTheTerminalAnswers) {
  TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
  terminal.enter();
  terminal.present(Screen());
  const std::string setUp = output();
  ASSERT_EQ(setUp.rfind("\x1b[?1049h", 0), 0u) << setUp;
  EXPECT_NE(setUp.find("\x1b[?u"), std::string::npos);
  type("a\x1b");
  EXPECT_EQ(terminal.readKey(true), "a");
  EXPECT_EQ(terminal.readKey(true), keys::esc);  // after its quiet time
  terminal.leave();
  const std::string all = setUp + output();
  EXPECT_EQ(all.find("\x1b[>"), std::string::npos);
  EXPECT_EQ(all.find("\x1b[<u"), std::string::npos);
}

// A terminal that answers gets the disambiguate mode, and its ESC (CSI 27 u)
// is a key at once; the mode is popped before the alternate screen is left.
TEST_F(PtyTest, KittyProtocolPushedWhenTheTerminalAnswers) {
  TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
  terminal.enter();
  terminal.present(Screen());
  output();
  type("\x1b[?0u");
  EXPECT_EQ(terminal.readKey(false), std::nullopt);
  EXPECT_EQ(output(), "\x1b[>1u");
  type("\x1b[?1u");  // a second answer pushes nothing more
  EXPECT_EQ(terminal.readKey(false), std::nullopt);
  EXPECT_EQ(output(), "");
  type("\x1b[27u\x1b[P");
  EXPECT_EQ(terminal.readKey(false), keys::esc);
  EXPECT_EQ(terminal.readKey(false), keys::extended(59));  // F1 in the protocol
  terminal.leave();
  const std::string left = output();
  const std::size_t pop = left.find("\x1b[<u");
  ASSERT_NE(pop, std::string::npos) << left;
  EXPECT_LT(pop, left.find("\x1b[?1049l"));
  EXPECT_EQ(left.find("\x1b[<u", pop + 1), std::string::npos);
}

// An answer read before the set-up went out: the mode belongs to the
// alternate screen, so it goes behind the set-up, never in front of it.
TEST_F(PtyTest, KittyModePushedBehindTheSetUp) {
  TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
  terminal.enter();
  type("\x1b[?0u");
  EXPECT_EQ(terminal.readKey(false), std::nullopt);
  EXPECT_EQ(output(), "");
  terminal.present(Screen());
  const std::string first = output();
  ASSERT_EQ(first.rfind("\x1b[?1049h", 0), 0u) << first;
  EXPECT_NE(first.find("\x1b[>1u"), std::string::npos);
  terminal.leave();
  EXPECT_NE(output().find("\x1b[<u"), std::string::npos);
}

// In the protocol's mode the tty's own signal characters take the signal
// paths, whichever keys they are: Ctrl-C is a key like any other where it
// raises nothing, and a key set to interrupt interrupts.
TEST_F(PtyTest, KittyKeysTakeTheTtysOwnSignalCharacters) {
  struct termios modes = original_;
  modes.c_cc[VINTR] = 0x18;  // Ctrl-X
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &modes), 0);
  TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
  terminal.enter();
  terminal.present(Screen());
  type("\x1b[?0u");
  EXPECT_EQ(terminal.readKey(false), std::nullopt);
  output();
  type("\x1b[99;5u\x1b[92;133u");
  EXPECT_EQ(terminal.readKey(false), "\x03");
  EXPECT_EQ(terminal.readKey(false), "\x1c");
  type("\x1b[120;69u");  // Ctrl-X, with Caps Lock on
  try {
    while (terminal.readKey(false)) {
    }
    ADD_FAILURE() << "no interruption";
  } catch (const Interrupted& interrupted) {
    EXPECT_EQ(interrupted.signal, SIGINT);
  }
  EXPECT_NE(output().find("\x1b[<u"), std::string::npos);
}

// Every way out, in a child of its own on the pty, with and without a
// terminal that answers the query: where the mode was pushed it is popped
// before the screen is given back, and a stop pushes it again on resume;
// where there was no answer it is never pushed. In the protocol's mode
// Ctrl-C and Ctrl-Z come as keys, so they are typed as such; elsewhere
// the line discipline would raise their signals, as "s" makes the child do.
struct WayOut {
  const char* name;
  const char* legacy;    // what a terminal without the protocol sends
  const char* protocol;  // what one in the protocol's mode sends
  int signal;            // what the child raises on "s"; how it ends or stops
};

const WayOut waysOut[] = {
    {"Esc", "\x1b", "\x1b[27u", 0},
    {"CtrlC", "s", "\x1b[99;5u", SIGINT},
    {"CtrlZ", "s", "\x1b[122;5u", SIGTSTP},
    {"CtrlBackslash", "s", "\x1b[92;5u", SIGQUIT},
    {"Sigint", "s", "s", SIGINT},
    {"Sigterm", "s", "s", SIGTERM},
    {"Sighup", "s", "s", SIGHUP},
    {"Sigquit", "s", "s", SIGQUIT},
    {"Suspend", "s", "s", SIGTSTP},
    {"Crash", "s", "s", SIGSEGV},
    {"Bus", "s", "s", SIGBUS},
    {"Abort", "s", "s", SIGABRT},
};

class KittyWayOutTest : public PtyTest, public ::testing::WithParamInterface<std::tuple<WayOut, bool>> {
 protected:
  // Output until `what` shows, or what came in a while.
  std::string outputUntil(const char* what) {
    std::string written;
    for (int i = 0; i < 100 && written.find(what) == std::string::npos; ++i) written += output();
    return written;
  }
};

TEST_P(KittyWayOutTest, PopsTheModeWherePushed) {
  const auto& [way, answers] = GetParam();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A process group of its own in this session, so that SIGTSTP stops it.
    setpgid(0, 0);
    alarm(20);  // a way out that does not end the child fails by SIGALRM, not a hang
    try {
      TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
      terminal.enter();
      terminal.present(Screen());
      for (;;) {
        std::optional<KeyText> key = terminal.readKey(true);
        if (key == "s") raise(way.signal);
        if (key == keys::esc) break;
      }
      terminal.leave();
    } catch (const Interrupted& interrupted) {
      endBySignal(interrupted.signal);
    }
    _exit(0);
  }
  std::string written = outputUntil("\x1b[?u");
  ASSERT_NE(written.find("\x1b[?u"), std::string::npos);
  if (answers) {
    type("\x1b[?0u");
    written += outputUntil("\x1b[>1u");
    ASSERT_NE(written.find("\x1b[>1u"), std::string::npos);
  }
  std::string before = written;
  type(answers ? way.protocol : way.legacy);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  written = output();
  // Given back (the crash handler writes the same), popped first where pushed.
  const std::size_t back = written.find("\x1b[0m\x1b[?25h\x1b[?2004l");
  ASSERT_NE(back, std::string::npos) << written;
  if (answers) {
    EXPECT_EQ(written.rfind("\x1b[<u", back), back - 4) << written;
  } else {
    EXPECT_EQ((before + written).find("\x1b[>"), std::string::npos);
    EXPECT_EQ(written.find("\x1b[<u"), std::string::npos);
  }
  if (way.signal == SIGTSTP) {
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    // Continued: the set-up and, where the terminal answered, the mode
    // behind it; popped once more at the end.
    kill(child, SIGCONT);
    written = outputUntil(answers ? "\x1b[>1u" : "\x1b[?u");
    const std::size_t setUp = written.find("\x1b[?1049h");
    ASSERT_NE(setUp, std::string::npos) << written;
    const std::size_t push = written.find("\x1b[>1u");
    if (answers) {
      ASSERT_NE(push, std::string::npos) << written;
      EXPECT_GT(push, setUp);
    } else {
      EXPECT_EQ(push, std::string::npos);
    }
    type(answers ? "\x1b[27u" : "\x1b");
    ASSERT_EQ(waitpid(child, &status, 0), child);
    written = output();
    EXPECT_EQ(written.find("\x1b[<u") != std::string::npos, answers) << written;
    EXPECT_NE(written.find("\x1b[?1049l"), std::string::npos);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  } else if (way.signal == 0) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == way.signal) << status;
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, KittyWayOutTest, ::testing::Combine(::testing::ValuesIn(waysOut), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Answered" : "NoAnswer");
                         });

TEST_F(PtyTest, ResizeRepaintsAndASmallTerminalGetsANotice) {
  TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
  terminal.enter();
  Screen screen;
  screen.print("page");
  terminal.present(screen);
  output();
  resize(60, 20);
  raise(SIGWINCH);
  EXPECT_EQ(terminal.readKey(false), std::nullopt);
  std::string notice = output();
  EXPECT_NE(notice.find("端末を80桁×24行以上にしてください"), std::string::npos);
  EXPECT_EQ(notice.find("page"), std::string::npos);
  terminal.present(screen);  // still too small: nothing new
  EXPECT_EQ(output(), "");
  type("x\x1b[B");  // typed unseen: dropped
  pollfd arrived{slave_, POLLIN, 0};
  ASSERT_EQ(poll(&arrived, 1, 5000), 1);
  EXPECT_EQ(terminal.readKey(false), std::nullopt);
  resize(100, 30);
  raise(SIGWINCH);
  EXPECT_EQ(terminal.readKey(false), std::nullopt);
  std::string repaint = output();
  EXPECT_NE(repaint.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(repaint.find("page"), std::string::npos);
  type("y");
  EXPECT_EQ(terminal.readKey(true), "y");
  terminal.leave();
}

// A stop the editor never saw (SIGSTOP, or its SIGWINCH went to another
// program meanwhile): the size is read again when it continues.
TEST_F(PtyTest, SizeReadAgainWhenContinuedAfterAStopItDidNotSee) {
  TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
  terminal.enter();
  Screen screen;
  screen.print("page");
  terminal.present(screen);
  output();
  resize(60, 20);  // no SIGWINCH reaches the editor
  raise(SIGCONT);
  EXPECT_EQ(terminal.readKey(false), std::nullopt);
  std::string small = output();
  EXPECT_NE(small.find("端末を80桁×24行以上にしてください"), std::string::npos);
  EXPECT_EQ(small.find("page"), std::string::npos);
  resize(80, 24);
  raise(SIGCONT);
  EXPECT_EQ(terminal.readKey(false), std::nullopt);
  EXPECT_NE(output().find("page"), std::string::npos);
  terminal.leave();
}

// A terminal that reports no size (0 x 0, as some serial lines and pipes
// behind a pty do) is taken as 80 x 24: the page, not the notice.
TEST_F(PtyTest, TerminalWithoutASizeShowsThePage) {
  resize(0, 0);
  TtyTerminal terminal(TerminalEncoding::Utf8, slave_, slave_);
  terminal.enter();
  Screen screen;
  screen.print("page");
  terminal.present(screen);
  std::string shown = output();
  EXPECT_NE(shown.find("page"), std::string::npos);
  EXPECT_EQ(shown.find("端末を80桁"), std::string::npos);
  terminal.leave();
}

}  // namespace
}  // namespace kx73
