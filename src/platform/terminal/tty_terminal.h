// The real terminal: raw mode, the alternate screen, frames sent as the
// difference from the last one, keys decoded from the bytes the tty sends.
// One at a time may be entered: the signal handlers serve the one that is.
//
// readKey throws Interrupted after giving the terminal back when a signal
// arrived whose default action ends the process (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGUSR1, SIGALRM, the real-time signals and the like; status
// 128 + signal), and when the terminal went away or cannot be read (as
// SIGHUP). A present() that cannot write because the terminal takes
// nothing throws it too, so that such a signal is never kept waiting.
// The crash signals restore the terminal in their handler and go on to
// their default action. SIGTSTP suspends with the terminal given back;
// SIGWINCH and the return from a stop repaint everything. While the
// terminal is smaller than 80 x 24 it shows a notice, and keys typed then
// are dropped: they would edit what nobody can see.
//
// Keys typed but not yet read when the editor gives the terminal back for
// good are discarded, so that they never reach the shell.
//
// A terminal that answers the kitty keyboard protocol's query, sent with the
// set-up, is switched to the protocol's disambiguate mode, so that ESC needs
// no quiet time; the mode is switched off wherever the terminal is given
// back (for good, on a stop, on a crash) and on again after a stop.
#pragma once

#include <memory>

#include "platform/encoding.h"
#include "platform/terminal.h"

namespace kx73 {

class TtyTerminal : public Terminal {
 public:
  explicit TtyTerminal(TerminalEncoding encoding, int inputFd = 0, int outputFd = 1);
  ~TtyTerminal() override;

  void enter() override;
  void leave() override;
  void present(const Screen& screen) override;
  std::optional<KeyText> readKey(bool wait) override;
  bool keyWaiting() override;
  void discardTypedAhead() override;
  void forgetShown() override;

 private:
  bool look(int timeout);
  void collectSignals();
  void actOnSignals();
  [[noreturn]] void interrupt(int signal);
  void takeModes();
  void giveModes();
  void pushKittyMode();
  void suspend();
  void readSize();
  void repaint();
  bool writeAll(std::string_view bytes, int patienceMs);
  bool send(std::string&& bytes);

  struct State;
  std::unique_ptr<State> state_;
};

// Ends the process by `signal` itself, so that whoever waits for it (a
// shell running a loop) sees the death by that signal: the default action
// is put back, the signal unblocked and raised. Should the signal not end
// the process, it exits with 128 + signal.
[[noreturn]] void endBySignal(int signal);

}  // namespace kx73
