// Ctrl-L, as in every full-screen terminal program: the whole screen drawn
// again, for when another program (wall, a kernel message, a background
// job) wrote over it. It sits right above the backend, below the key
// summary and the console, so that it serves every page, the key summary,
// the notices and the question alike, and nothing above it ever sees the key.
#pragma once

#include "platform/terminal.h"

namespace kx73 {

class RedrawKeyTerminal : public Terminal {
 public:
  explicit RedrawKeyTerminal(Terminal& terminal) : terminal_(terminal) {}

  void enter() override { terminal_.enter(); }
  void leave() override;
  // Whoever presents keeps that screen alive while it waits for a key (the
  // console its own, the key summary its panel), so the one presented last
  // is the one drawn again, as it then is: the console may have changed it
  // without presenting when a key was already waiting.
  void present(const Screen& screen) override;
  std::optional<KeyText> readKey(bool wait) override;
  bool keyWaiting() override { return terminal_.keyWaiting(); }
  void discardTypedAhead() override { terminal_.discardTypedAhead(); }
  void forgetShown() override { terminal_.forgetShown(); }

 private:
  Terminal& terminal_;
  const Screen* shown_ = nullptr;
};

}  // namespace kx73
