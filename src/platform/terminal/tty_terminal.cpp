// The real terminal. Everything the editor changes in the terminal is taken
// in enter() and given back in leave(): the termios modes, the alternate
// screen (1049), bracketed paste (2004), auto-wrap (7) and the cursor.
//
// Signal handlers only write the signal's number into a self-pipe (or, for
// the fatal ones, restore the terminal with write() and tcsetattr() and let
// the signal go on); the key wait polls the tty and the pipe together and
// acts on what the pipe says. Waiting never spins: poll(2) sleeps until a
// byte, a signal, or the end of an ESC's quiet time.
#include "platform/terminal/tty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/encoding.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/renderer.h"

namespace kx73 {

namespace {

constexpr char enterSequence[] = "\x1b[?1049h\x1b[?2004h\x1b[?7l";
constexpr char leaveSequence[] = "\x1b[0m\x1b[?25h\x1b[?2004l\x1b[?7h\x1b[?1049l";

// What the signal handlers may touch.
volatile sig_atomic_t handlerActive = 0;
volatile sig_atomic_t signalRelayed = 0;  // the pipe holds a signal not yet acted on
int handlerInput = -1;
int handlerOutput = -1;
int handlerPipe = -1;
struct termios handlerSaved;

constexpr int relayed[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr int fatal[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};

void relaySignal(int sig) {
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(sig);
  [[maybe_unused]] ssize_t n = write(handlerPipe, &byte, 1);
  signalRelayed = 1;
  errno = saved;
}

// Runs once (SA_RESETHAND): gives the terminal back, then the signal is
// raised again and takes its default course once this returns.
void restoreOnFatal(int sig) {
  if (handlerActive) {
    [[maybe_unused]] ssize_t n = write(handlerOutput, leaveSequence, sizeof leaveSequence - 1);
    tcsetattr(handlerInput, TCSADRAIN, &handlerSaved);
  }
  raise(sig);
}

std::int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Sends all of `bytes`, through partial writes and interruptions. A terminal
// that has gone away (EIO) takes nothing more.
void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, -1);
    } else {
      return;
    }
  }
}

}  // namespace

struct TtyTerminal::State {
  int input;
  int output;
  int pipe[2] = {-1, -1};
  bool entered = false;
  struct termios saved {};
  Renderer renderer;
  KeyDecoder decoder;
  std::optional<Screen> last;  // the last screen presented, for repaints
  int columns = 80;
  int rows = 24;
  bool noticeShown = false;
  std::int64_t lastLook = 0;  // when the terminal was last found empty or read
  char readBuffer[16384];
  struct sigaction oldRelayed[std::size(relayed)];
  struct sigaction oldFatal[std::size(fatal)];

  bool fits() const { return columns >= Screen::columns && rows >= 24; }
};

TtyTerminal::TtyTerminal(int inputFd, int outputFd) : state_(std::make_unique<State>()) {
  state_->input = inputFd;
  state_->output = outputFd;
  if (::pipe2(state_->pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe2");
  }
}

TtyTerminal::~TtyTerminal() {
  leave();
  ::close(state_->pipe[0]);
  ::close(state_->pipe[1]);
}

void TtyTerminal::enter() {
  State& s = *state_;
  if (s.entered) return;
  if (tcgetattr(s.input, &s.saved) != 0) throw std::runtime_error("kx73cfg: standard input is not a terminal");
  std::setlocale(LC_CTYPE, "");
  bool shiftJis = localeIsShiftJis();
  s.renderer = Renderer(shiftJis);
  KeyDecoder::Options options;
  options.shiftJis = shiftJis;
  options.erase = s.saved.c_cc[VERASE];
  options.escDelayMs = KeyDecoder::escDelayFrom(std::getenv("ESCDELAY"));
  s.decoder = KeyDecoder(options);

  handlerInput = s.input;
  handlerOutput = s.output;
  handlerPipe = s.pipe[1];
  handlerSaved = s.saved;
  handlerActive = 1;
  struct sigaction relay {};
  relay.sa_handler = relaySignal;
  sigemptyset(&relay.sa_mask);
  relay.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(relayed); ++i) sigaction(relayed[i], &relay, &s.oldRelayed[i]);
  struct sigaction restore {};
  restore.sa_handler = restoreOnFatal;
  sigemptyset(&restore.sa_mask);
  restore.sa_flags = SA_RESETHAND;
  for (std::size_t i = 0; i < std::size(fatal); ++i) sigaction(fatal[i], &restore, &s.oldFatal[i]);

  // Raw input, but Ctrl-C and Ctrl-Z still raise their signals.
  struct termios raw = s.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(s.input, TCSADRAIN, &raw);
  writeAll(s.output, enterSequence);
  s.entered = true;
  s.noticeShown = false;
  s.lastLook = nowMs();
  readSize();
  s.renderer.invalidate();
}

void TtyTerminal::leave() {
  State& s = *state_;
  if (!s.entered) return;
  writeAll(s.output, leaveSequence);
  tcsetattr(s.input, TCSADRAIN, &s.saved);
  handlerActive = 0;
  for (std::size_t i = 0; i < std::size(fatal); ++i) sigaction(fatal[i], &s.oldFatal[i], nullptr);
  for (std::size_t i = 0; i < std::size(relayed); ++i) sigaction(relayed[i], &s.oldRelayed[i], nullptr);
  s.entered = false;
}

void TtyTerminal::present(const Screen& screen) {
  State& s = *state_;
  s.last = screen;
  if (!s.entered) return;
  if (!s.fits()) {
    if (!s.noticeShown) writeAll(s.output, s.renderer.tooSmallNotice(s.columns, s.rows));
    s.noticeShown = true;
    return;
  }
  if (s.noticeShown) s.renderer.invalidate();
  s.noticeShown = false;
  std::string bytes = s.renderer.frame(screen);
  if (!bytes.empty()) writeAll(s.output, bytes);
}

// Keys come from the decoder's queue without a system call while it holds
// any; only then is the terminal looked at. Whatever is waiting there is
// read before the decoder may settle an ESC by its time, so a sequence
// whose second half came while the editor was busy stays one key.
std::optional<KeyText> TtyTerminal::readKey(bool wait) {
  State& s = *state_;
  for (;;) {
    if (signalRelayed) handleSignals();
    if (!s.decoder.hasKey()) {
      look(wait ? s.decoder.timeoutMs(nowMs()) : 0);
      if (signalRelayed) handleSignals();
    }
    std::optional<KeyText> key = s.decoder.next(nowMs());
    if (!key) {
      if (!wait) return std::nullopt;
      continue;
    }
    // Keys typed while the notice hides the screen would edit unseen.
    if (s.entered && !s.fits()) continue;
    return key;
  }
}

// One poll of the terminal and the signal pipe, up to `timeout` ms (-1:
// until something comes), and a read of what the terminal holds. Bytes
// that were already waiting may have come at any time since the last
// look, so they are given that time: they belong to a sequence begun then.
void TtyTerminal::look(int timeout) {
  State& s = *state_;
  pollfd fds[2] = {{s.input, POLLIN, 0}, {s.pipe[0], POLLIN, 0}};
  int n = ::poll(fds, 2, timeout);
  std::int64_t after = nowMs();
  if (n < 0) {
    if (errno == EINTR) return;
    throw std::system_error(errno, std::generic_category(), "poll");
  }
  if (fds[1].revents & POLLIN) signalRelayed = 1;
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
    // Found at once: waiting since the last look; found while the poll
    // slept: just come.
    std::int64_t arrived = timeout == 0 ? s.lastLook : after;
    for (;;) {
      ssize_t got = (fds[0].revents & POLLNVAL) ? 0 : ::read(s.input, s.readBuffer, sizeof s.readBuffer);
      if (got > 0) {
        s.decoder.feed(std::string_view(s.readBuffer, static_cast<std::size_t>(got)), arrived);
        if (static_cast<std::size_t>(got) < sizeof s.readBuffer) break;
        pollfd more{s.input, POLLIN, 0};  // a full read: the rest too, without blocking
        if (::poll(&more, 1, 0) <= 0) break;
      } else if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
        break;
      } else {
        // The terminal is gone (end of file, EIO after a hang-up, a closed
        // descriptor): as after a hang-up, never a loop on a dead terminal.
        leave();
        throw Interrupted{SIGHUP, 128 + SIGHUP};
      }
    }
  }
  s.lastLook = after;
}

// Acts on the signals the handlers relayed since the last look.
void TtyTerminal::handleSignals() {
  State& s = *state_;
  unsigned char signals[64];
  for (;;) {
    signalRelayed = 0;
    ssize_t n = ::read(s.pipe[0], signals, sizeof signals);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      int sig = signals[i];
      switch (sig) {
        case SIGWINCH:
          readSize();
          repaint();
          break;
        case SIGTSTP:
          suspend();
          break;
        case SIGCONT:
          // Continued after a stop we did not see coming: take the terminal again.
          if (s.entered) {
            leave();
            enter();
            repaint();
          }
          break;
        default:
          leave();
          throw Interrupted{sig, 128 + sig};
      }
    }
  }
}

// Ctrl-Z: the terminal as it was while stopped; raw mode, a fresh size and
// the whole screen again after fg.
void TtyTerminal::suspend() {
  State& s = *state_;
  if (!s.entered) return;
  leave();
  struct sigaction stop {};
  struct sigaction old {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &old);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigset_t before;
  sigprocmask(SIG_UNBLOCK, &set, &before);
  raise(SIGTSTP);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &old, nullptr);
  enter();
  // The SIGCONT that woke us is already answered.
  repaint();
}

void TtyTerminal::readSize() {
  State& s = *state_;
  struct winsize size {};
  if (ioctl(s.output, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    s.columns = size.ws_col;
    s.rows = size.ws_row;
  } else {
    s.columns = 80;
    s.rows = 24;
  }
}

void TtyTerminal::repaint() {
  State& s = *state_;
  s.renderer.invalidate();
  s.noticeShown = false;
  if (s.last) present(*s.last);
}

}  // namespace kx73
