// The real terminal: raw mode, the alternate screen, frames sent as the
// difference from the last one, keys decoded from the bytes the tty sends.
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
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kx73
