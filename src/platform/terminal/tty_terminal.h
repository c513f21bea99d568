// The real terminal: raw mode, the alternate screen, frames sent as the
// difference from the last one, keys decoded from the bytes the tty sends.
// One at a time may be entered: the signal handlers serve the one that is.
//
// readKey throws Interrupted after giving the terminal back when SIGINT,
// SIGTERM, SIGHUP or SIGQUIT arrived (status 128 + signal), and when the
// terminal went away (as SIGHUP). SIGTSTP suspends with the terminal given
// back; SIGWINCH and the return from a stop repaint everything. While the
// terminal is smaller than 80 x 24 it shows a notice, and keys typed then
// are dropped: they would edit what nobody can see.
#pragma once

#include <memory>

#include "platform/terminal.h"

namespace kx73 {

class TtyTerminal : public Terminal {
 public:
  TtyTerminal(int inputFd = 0, int outputFd = 1);
  ~TtyTerminal() override;

  void enter() override;
  void leave() override;
  void present(const Screen& screen) override;
  std::optional<KeyText> readKey(bool wait) override;

 private:
  void look(int timeout);
  void handleSignals();
  void suspend();
  void readSize();
  void repaint();

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kx73
