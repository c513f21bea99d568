// The real terminal. Set up once when made (encoding, key decoder, a
// non-blocking way to write); everything the editor changes in the
// terminal is taken in enter() and given back in leave(): the termios
// modes, the alternate screen (1049), bracketed paste (2004), auto-wrap (7)
// and the cursor. A stop (Ctrl-Z, or one we did not see coming) gives back
// and takes again only the modes; the decoder and the keys typed ahead stay.
//
// Signal handlers only write the signal's number into a self-pipe and set a
// flag (or, for the crash signals, restore the terminal with write() and
// tcsetattr() and let the signal go on); the key wait polls the tty and the
// pipe together and acts on what the pipe says. Waiting never spins:
// poll(2) sleeps until a byte, a signal, or the end of an ESC's quiet time.
// Output goes through a descriptor of its own in non-blocking mode, so that
// a terminal that takes nothing never holds a signal up.
#include "platform/terminal/tty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <bitset>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/renderer.h"

namespace kx73 {

namespace {

// Room for every signal number the editor handles; a portable bound, as
// systems differ in how many signals they have (Linux 64, others fewer).
constexpr int signalSlots = 128;

// What the terminal is set up with. It goes out in front of the first frame,
// in the same write, so that the terminal switches screens and draws the
// page at once; a terminal the editor gives back before drawing anything
// was never switched. The alternate screen comes cleared. It ends with the
// kitty keyboard protocol's query (CSI ? u): only a terminal that speaks the
// protocol answers, and nothing waits for the answer.
constexpr char enterSequence[] = "\x1b[?1049h\x1b[?2004h\x1b[?7l\x1b[?u";
constexpr char leaveSequence[] = "\x1b[0m\x1b[?25h\x1b[?2004l\x1b[?7h\x1b[?1049l";
// The protocol's disambiguate mode, pushed once the terminal has answered:
// ESC then comes as CSI 27 u and needs no quiet time. Popped before the
// alternate screen is left, whose mode stack it is on.
constexpr char kittyPush[] = "\x1b[>1u";
constexpr char leaveWithKittyPop[] = "\x1b[<u\x1b[0m\x1b[?25h\x1b[?2004l\x1b[?7h\x1b[?1049l";
// How long the terminal may take to accept the sequence that gives it
// back before we give up on it: it may have stopped reading for good.
constexpr int leavePatienceMs = 100;

// What the signal handlers may touch.
volatile sig_atomic_t handlerActive = 0;
volatile sig_atomic_t handlerSetUp = 0;  // the set-up reached the terminal: it needs giving back
volatile sig_atomic_t signalRelayed = 0;  // the pipe holds a signal not yet collected
int handlerInput = -1;
int handlerOutput = -1;
int handlerPipe = -1;
volatile sig_atomic_t handlerKittyPushed = 0;
struct termios handlerSaved;

// Relayed through the pipe and acted on in the key wait.
constexpr int controlSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
constexpr int endingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,
                                 SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPWR
                                 SIGPWR,
#endif
#ifdef SIGSTKFLT
                                 SIGSTKFLT,
#endif
};
// Raised by what the program itself does: the terminal is restored in the
// handler and the signal takes its default course.
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGXFSZ};

bool isControlSignal(int sig) { return sig == SIGWINCH || sig == SIGTSTP || sig == SIGCONT; }

// Calls `each` for every signal relayed through the pipe.
template <typename F>
void forEachRelayed(F each) {
  for (int sig : controlSignals) each(sig);
  for (int sig : endingSignals) each(sig);
#ifdef SIGRTMIN  // real-time signals end a process too; macOS has none
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) each(sig);
#endif
}

void relaySignal(int sig) {
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(sig);
  [[maybe_unused]] ssize_t n = write(handlerPipe, &byte, 1);
  signalRelayed = 1;
  errno = saved;
}

// Runs once (SA_RESETHAND): gives the terminal back, then the signal is
// raised again and takes its default course once this returns.
void restoreOnCrash(int sig) {
  if (handlerActive) {
    if (handlerSetUp) {
      [[maybe_unused]] ssize_t n = handlerKittyPushed ? write(handlerOutput, leaveWithKittyPop, sizeof leaveWithKittyPop - 1)
                                                      : write(handlerOutput, leaveSequence, sizeof leaveSequence - 1);
    }
    tcsetattr(handlerInput, TCSANOW, &handlerSaved);
  }
  raise(sig);
}

std::int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A descriptor of its own for the terminal behind `fd`, non-blocking, so
// that the shell's descriptor keeps its flags; `fd` itself when the
// terminal cannot be opened again.
int nonBlockingWriter(int fd) {
  int own = -1;
  char name[256];  // the name in a buffer of our own: ttyname's would be allocated
  if (ttyname_r(fd, name, sizeof name) == 0) own = ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (own >= 0 && isatty(own)) return own;
  if (own >= 0) ::close(own);
  return fd;
}

}  // namespace

struct TtyTerminal::State {
  int input;
  int output;
  int writer;  // output, or a non-blocking descriptor of the same terminal
  int pipe[2] = {-1, -1};
  bool entered = false;
  // The set-up bytes not yet sent: they go in front of the next frame.
  std::string setUp;
  struct termios saved {};
  Renderer renderer;
  KeyDecoder decoder;
  int columns = 80;
  int rows = 24;
  bool noticeShown = false;
  bool kittyAnswered = false;  // the terminal speaks the kitty keyboard protocol
  bool kittyPushed = false;    // and its disambiguate mode is on
  // The signal the terminal's settings give a one-byte key, when they
  // raise signals; 0 for any other key.
  int signalOfKey(const KeyText& key) const {
    if (key.size() != 1 || !(saved.c_lflag & ISIG)) return 0;
    const cc_t b = static_cast<unsigned char>(key[0]);
    if (b == _POSIX_VDISABLE) return 0;
    if (b == saved.c_cc[VINTR]) return SIGINT;
    if (b == saved.c_cc[VQUIT]) return SIGQUIT;
    if (b == saved.c_cc[VSUSP]) return SIGTSTP;
    return 0;
  }
  std::bitset<signalSlots> pending;   // signals collected from the pipe, not yet acted on
  // Each handler as it was, for the signals whose handler was replaced.
  struct sigaction old[signalSlots];
  std::bitset<signalSlots> replaced;
  char readBuffer[16384];

  explicit State(bool shiftJis) : renderer(shiftJis) {}

  bool fits() const { return columns >= Screen::columns && rows >= 24; }
  int endingPending() const {
    for (std::size_t sig = 1; sig < pending.size(); ++sig) {
      if (pending[sig] && !isControlSignal(static_cast<int>(sig))) return static_cast<int>(sig);
    }
    return 0;
  }
};

// Default-initialised, not value-initialised: the 16 KB read buffer is
// written before it is read, and the saved handlers are read only where
// they were saved; zeroing them cost a fortieth of the start-up's
// instructions.
TtyTerminal::TtyTerminal(TerminalEncoding encoding, int inputFd, int outputFd)
    : state_(new State(encoding == TerminalEncoding::ShiftJis)) {
  State& s = *state_;
  s.input = inputFd;
  s.output = outputFd;
  if (::pipe(s.pipe) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  // A new pipe has no flags but its access mode, which F_SETFL leaves as it is.
  for (int end : s.pipe) {
    ::fcntl(end, F_SETFL, O_NONBLOCK);
    ::fcntl(end, F_SETFD, FD_CLOEXEC);
  }
  const bool shiftJis = encoding == TerminalEncoding::ShiftJis;
  KeyDecoder::Options options;
  options.shiftJis = shiftJis;
  struct termios modes {};
  if (tcgetattr(s.input, &modes) == 0) options.erase = modes.c_cc[VERASE];
  options.escDelayMs = KeyDecoder::escDelayFrom(std::getenv("ESCDELAY"));
  s.decoder = KeyDecoder(options);
  s.writer = nonBlockingWriter(s.output);
}

TtyTerminal::~TtyTerminal() {
  leave();
  ::close(state_->pipe[0]);
  ::close(state_->pipe[1]);
  if (state_->writer != state_->output) ::close(state_->writer);
}

void TtyTerminal::enter() {
  State& s = *state_;
  if (s.entered) return;
  if (tcgetattr(s.input, &s.saved) != 0) throw std::runtime_error("standard input is not a terminal");
  handlerInput = s.input;
  handlerOutput = s.writer;
  handlerPipe = s.pipe[1];
  handlerSaved = s.saved;
  handlerActive = 1;
  struct sigaction relay {};
  relay.sa_handler = relaySignal;
  sigemptyset(&relay.sa_mask);
  relay.sa_flags = SA_RESTART;
  forEachRelayed([&](int sig) { s.replaced[sig] = sigaction(sig, &relay, &s.old[sig]) == 0; });
  struct sigaction restore {};
  restore.sa_handler = restoreOnCrash;
  sigemptyset(&restore.sa_mask);
  restore.sa_flags = SA_RESETHAND;
  for (int sig : crashSignals) s.replaced[sig] = sigaction(sig, &restore, &s.old[sig]) == 0;
  s.entered = true;
  s.noticeShown = false;
  takeModes();
  readSize();
  s.renderer.invalidate();
}

// For good: the modes, the handlers, and the keys nobody will read.
void TtyTerminal::leave() {
  State& s = *state_;
  if (!s.entered) return;
  giveModes();
  tcflush(s.input, TCIFLUSH);
  handlerActive = 0;
  for (int sig : crashSignals)
    if (s.replaced[sig]) sigaction(sig, &s.old[sig], nullptr);
  forEachRelayed([&](int sig) {
    if (s.replaced[sig]) sigaction(sig, &s.old[sig], nullptr);
  });
  s.replaced.reset();
  s.entered = false;
}

// Raw input, but Ctrl-C and Ctrl-Z still raise their signals; the editor's
// screen without auto-wrap, bracketed paste on.
void TtyTerminal::takeModes() {
  State& s = *state_;
  struct termios raw = s.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(s.input, TCSANOW, &raw);
  s.setUp = enterSequence;
  // Back from a stop: the mode again, if the terminal had answered.
  if (s.kittyAnswered) pushKittyMode();
}

// Only what was set up is given back: a terminal that never got the set-up
// is left as it is.
void TtyTerminal::giveModes() {
  State& s = *state_;
  if (s.setUp.empty()) writeAll(s.kittyPushed ? leaveWithKittyPop : leaveSequence, leavePatienceMs);
  s.setUp.clear();
  s.kittyPushed = false;
  s.decoder.setKittyProtocol(false);
  handlerSetUp = 0;
  handlerKittyPushed = 0;
  tcsetattr(s.input, TCSANOW, &s.saved);
}

// Sends a frame (or the notice), behind the set-up when that is still to go.
bool TtyTerminal::send(std::string&& bytes) {
  State& s = *state_;
  if (!s.setUp.empty()) {
    handlerSetUp = 1;
    s.setUp.clear();
  }
  return writeAll(bytes, -1);
}

// The terminal answered the query: keys by the protocol from now on. Marked
// before it is sent, so that a crash in between pops it (a pop with nothing
// pushed leaves the terminal's flags at none, as they were). The mode is on
// the alternate screen's stack: while the set-up is still to go, it goes
// behind it.
void TtyTerminal::pushKittyMode() {
  State& s = *state_;
  s.kittyAnswered = true;
  if (!s.entered || s.kittyPushed) return;
  s.kittyPushed = true;
  handlerKittyPushed = 1;
  s.decoder.setKittyProtocol(true);
  if (!s.setUp.empty()) {
    s.setUp += kittyPush;
    return;
  }
  if (!writeAll(kittyPush, -1)) {
    if (int sig = s.endingPending()) interrupt(sig);
  }
}

void TtyTerminal::present(const Screen& screen) {
  State& s = *state_;
  if (!s.entered || !s.fits()) s.renderer.hold(screen);  // kept for the repaint
  if (!s.entered) return;
  if (!s.fits()) {
    if (!s.noticeShown && !send(s.setUp + s.renderer.tooSmallNotice(s.columns, s.rows))) {
      if (int sig = s.endingPending()) interrupt(sig);
    }
    s.noticeShown = true;
    return;
  }
  if (s.noticeShown) s.renderer.invalidate();
  s.noticeShown = false;
  std::string bytes = s.setUp;
  s.renderer.appendFrame(bytes, screen);
  if (!bytes.empty() && !send(std::move(bytes))) {
    // Not all of it reached the terminal: the next frame draws everything.
    s.renderer.invalidate();
    if (int sig = s.endingPending()) interrupt(sig);
  }
}

// Keys come from the decoder's queue without a system call while it holds
// any; only then is the terminal looked at. Whatever is waiting there is
// read before the decoder may settle an ESC by its time, so a sequence
// whose second half came while the editor was busy stays one key.
std::optional<KeyText> TtyTerminal::readKey(bool wait) {
  State& s = *state_;
  for (;;) {
    if (signalRelayed || s.pending.any()) actOnSignals();
    if (!s.decoder.hasKey()) {
      // Interrupted before it could look: nothing may be settled by time yet.
      if (!look(wait ? s.decoder.timeoutMs(nowMs()) : 0)) continue;
      if (signalRelayed) actOnSignals();
    }
    std::optional<KeyText> key = s.decoder.next(nowMs());
    if (!key) {
      if (!wait) return std::nullopt;
      continue;
    }
    // In the protocol's mode the terminal sends Ctrl-C, Ctrl-\ and Ctrl-Z as
    // keys instead of letting the line discipline raise their signals: they
    // are acted on as those signals, so that every way out stays the same.
    if (int sig = s.kittyPushed ? s.signalOfKey(*key) : 0) {
      s.pending.set(static_cast<std::size_t>(sig));
      continue;
    }
    // Keys typed while the notice hides the screen would edit unseen.
    if (s.entered && !s.fits()) continue;
    return key;
  }
}

// A key decoded, or one complete in what the terminal holds now. The look
// is the one readKey would make; what it reads stays in the decoder.
bool TtyTerminal::keyWaiting() {
  State& s = *state_;
  if (s.decoder.hasKey()) return true;
  if (!s.entered) return false;
  look(0);
  return s.decoder.hasKey();
}

void TtyTerminal::discardTypedAhead() {
  State& s = *state_;
  if (s.entered) tcflush(s.input, TCIFLUSH);
  s.decoder.discardKeys();
}

// One poll of the terminal and the signal pipe, up to `timeout` ms (-1:
// until something comes), and a read of what the terminal holds; false
// when a signal cut the poll short.
bool TtyTerminal::look(int timeout) {
  State& s = *state_;
  pollfd fds[2] = {{s.input, POLLIN, 0}, {s.pipe[0], POLLIN, 0}};
  int n = ::poll(fds, 2, timeout);
  std::int64_t after = nowMs();
  if (n < 0) {
    if (errno == EINTR) return false;
    throw std::system_error(errno, std::generic_category(), "poll");
  }
  if (fds[1].revents & POLLIN) signalRelayed = 1;
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
    // Whatever a poll finds belongs to the sequence begun before it, however
    // late the poll returns: a stop or a busy machine can hold the editor
    // past the ESC time while the rest is already waiting. An ESC is settled
    // by its time only when a poll finds nothing.
    for (;;) {
      ssize_t got = (fds[0].revents & POLLNVAL) ? 0 : ::read(s.input, s.readBuffer, sizeof s.readBuffer);
      if (got > 0) {
        s.decoder.feed(std::string_view(s.readBuffer, static_cast<std::size_t>(got)), after, /*waiting=*/true);
        if (s.decoder.takeKeyboardFlags()) pushKittyMode();
        if (static_cast<std::size_t>(got) < sizeof s.readBuffer) break;
        pollfd more{s.input, POLLIN, 0};  // a full read: the rest too, without blocking
        if (::poll(&more, 1, 0) <= 0) break;
      } else if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
        break;
      } else {
        // The terminal is gone (end of file, EIO after a hang-up, a closed
        // descriptor): as after a hang-up, never a loop on a dead terminal.
        interrupt(SIGHUP);
      }
    }
  }
  return true;
}

// Sends all of `bytes` through partial writes and interruptions, waiting
// for the terminal to take them for at most `patienceMs` (-1: as long as it
// takes). Stops early, false, when the terminal is gone or an ending signal
// came meanwhile: that signal must not wait for a terminal that reads nothing.
bool TtyTerminal::writeAll(std::string_view bytes, int patienceMs) {
  State& s = *state_;
  std::int64_t giveUp = patienceMs < 0 ? -1 : nowMs() + patienceMs;
  while (!bytes.empty()) {
    ssize_t n = ::write(s.writer, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    if (signalRelayed) collectSignals();
    if (s.endingPending()) return false;
    int wait = -1;
    if (giveUp >= 0) {
      wait = static_cast<int>(giveUp - nowMs());
      if (wait <= 0) return false;
    }
    pollfd fds[2] = {{s.writer, POLLOUT, 0}, {s.pipe[0], POLLIN, 0}};
    if (::poll(fds, 2, wait) > 0 && (fds[1].revents & POLLIN)) signalRelayed = 1;
  }
  return true;
}

// Takes the signals the handlers relayed out of the pipe.
void TtyTerminal::collectSignals() {
  State& s = *state_;
  unsigned char signals[64];
  for (;;) {
    signalRelayed = 0;
    ssize_t n = ::read(s.pipe[0], signals, sizeof signals);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) s.pending.set(signals[i] % s.pending.size());
    if (n < static_cast<ssize_t>(sizeof signals)) return;
  }
}

// Acts on the signals collected: an ending one first, then the others.
void TtyTerminal::actOnSignals() {
  State& s = *state_;
  for (;;) {
    collectSignals();
    if (int sig = s.endingPending()) interrupt(sig);
    if (s.pending[SIGWINCH]) {
      s.pending.reset(SIGWINCH);
      readSize();
      repaint();
    } else if (s.pending[SIGTSTP]) {
      s.pending.reset(SIGTSTP);
      suspend();
    } else if (s.pending[SIGCONT]) {
      s.pending.reset(SIGCONT);
      // Continued after a stop we did not see coming: the modes again.
      if (s.entered) {
        takeModes();
        readSize();
        repaint();
      }
    } else {
      return;
    }
  }
}

// Gives the terminal back for good and ends the key wait.
void TtyTerminal::interrupt(int signal) {
  state_->pending.reset();
  leave();
  throw Interrupted{signal};
}

// Ctrl-Z: the terminal as it was while stopped; raw mode, a fresh size and
// the whole screen again after fg.
void TtyTerminal::suspend() {
  State& s = *state_;
  if (!s.entered) return;
  giveModes();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  struct sigaction oldStop {};
  struct sigaction oldCont {};
  sigaction(SIGTSTP, &byDefault, &oldStop);
  sigaction(SIGCONT, &byDefault, &oldCont);  // the SIGCONT that wakes us is answered here
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigset_t before;
  sigprocmask(SIG_UNBLOCK, &set, &before);
  raise(SIGTSTP);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &oldStop, nullptr);
  sigaction(SIGCONT, &oldCont, nullptr);
  // The modes the shell left us with are the ones to give back at the end.
  if (tcgetattr(s.input, &s.saved) == 0) handlerSaved = s.saved;
  takeModes();
  readSize();
  repaint();
}

void TtyTerminal::readSize() {
  State& s = *state_;
  struct winsize size {};
  if (ioctl(s.output, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    s.columns = size.ws_col;
    s.rows = size.ws_row;
    s.renderer.setTerminalSize(s.columns, s.rows);
  } else {
    s.columns = 80;
    s.rows = 24;
    s.renderer.setTerminalSize(0, 0);  // not known: a full frame clears first
  }
}

void TtyTerminal::forgetShown() {
  State& s = *state_;
  s.renderer.invalidate();
  s.noticeShown = false;
}

void TtyTerminal::repaint() {
  forgetShown();
  if (const Screen* last = state_->renderer.lastScreen()) present(*last);
}

void endBySignal(int signal) {
  std::fflush(nullptr);
  if (signal > 0 && signal < signalSlots) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
  }
  _exit(128 + signal);
}

}  // namespace kx73
