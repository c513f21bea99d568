// A terminal for tests, benchmarks and fuzz targets: plays a list of key
// texts and records every frame presented. A wait with no keys left throws
// ScriptExhausted instead of hanging; so does a poll loop that keeps finding
// no key (100000 empty polls in a row).
#pragma once

#include <deque>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/terminal.h"

namespace kx73 {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("ScriptedTerminal: the program waited for a key after the last one") {}
};

class ScriptedTerminal : public Terminal {
 public:
  explicit ScriptedTerminal(std::vector<KeyText> keys = {}, bool recordFrames = true);

  void addKeys(const std::vector<KeyText>& keys);
  // Forgets the keys not handed out yet.
  void clearKeys() { keys_.clear(); }
  void enter() override;
  void leave() override;
  void present(const Screen& screen) override;
  std::optional<KeyText> readKey(bool wait) override;
  void forgetShown() override { ++forgets_; }

  const std::vector<Screen>& frames() const { return frames_; }
  // The last presented screen (an empty screen before the first).
  const Screen& lastFrame() const { return last_; }
  int presentCount() const { return presents_; }
  bool entered() const { return entered_; }
  int enterCount() const { return enters_; }
  int leaveCount() const { return leaves_; }
  std::size_t keysLeft() const { return keys_.size(); }
  int forgetCount() const { return forgets_; }

 private:
  std::deque<KeyText> keys_;
  bool record_;
  std::vector<Screen> frames_;
  Screen last_;
  int presents_ = 0;
  bool entered_ = false;
  int enters_ = 0;
  int leaves_ = 0;
  int forgets_ = 0;
  int emptyPolls_ = 0;
};

}  // namespace kx73
