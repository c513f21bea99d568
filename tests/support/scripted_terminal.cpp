// A terminal for tests: keys come from a list, frames go into a list. A wait
// after the last key throws, and so does a long run of empty polls, so that
// a program waiting for more keys than the test gave fails instead of hanging.
#include "support/scripted_terminal.h"

namespace kx73 {

namespace {
// Far more empty polls in a row than any program makes between two keys.
constexpr int emptyPollLimit = 100000;
}  // namespace

ScriptedTerminal::ScriptedTerminal(std::vector<KeyText> keys, bool recordFrames)
    : keys_(keys.begin(), keys.end()), record_(recordFrames) {}

void ScriptedTerminal::addKeys(const std::vector<KeyText>& keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }

void ScriptedTerminal::enter() {
  entered_ = true;
  ++enters_;
}

void ScriptedTerminal::leave() {
  entered_ = false;
  ++leaves_;
}

void ScriptedTerminal::present(const Screen& screen) {
  last_ = screen;
  if (record_) frames_.push_back(screen);
  ++presents_;
}

std::optional<KeyText> ScriptedTerminal::readKey(bool wait) {
  if (keys_.empty()) {
    if (wait || ++emptyPolls_ > emptyPollLimit) throw ScriptExhausted();
    return std::nullopt;
  }
  emptyPolls_ = 0;
  KeyText key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace kx73
