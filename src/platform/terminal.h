// The backend seam under the console: something that can take and give back
// a display, present a Screen, and deliver key texts.
#pragma once

#include <optional>
#include <string>

#include "platform/screen.h"

namespace kx73 {

// A key text: one byte for an ordinary key; "\0" and a code for an extended
// key; lead and trail byte for a double-byte character.
using KeyText = std::string;

// Thrown out of a key wait (or a present) when a signal ends the program
// (SIGINT, SIGTERM, SIGHUP and the others whose default action ends a
// process) or the terminal went away. The terminal has already been given
// back; nothing may be saved.
struct Interrupted {
  int signal;
  // The exit status of a program ended by the signal.
  int status() const { return 128 + signal; }
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Take the display (raw mode, the editor's own screen) / give it back as it was.
  virtual void enter() = 0;
  virtual void leave() = 0;
  // Show the screen as it now is.
  virtual void present(const Screen& screen) = 0;
  // The next key text. With wait false, returns at once (nullopt when no key
  // waits); with wait true, blocks until a key arrives, never spinning.
  virtual std::optional<KeyText> readKey(bool wait) = 0;
  // True when readKey would give a key at once, so that drawing the screen
  // now would only show a state the next key changes. A backend that cannot
  // tell says false: the screen is then presented before every key wait.
  virtual bool keyWaiting() { return false; }
  // Drops every key typed before now, read or not, so that a question is
  // answered only by a key pressed after it was shown.
  virtual void discardTypedAhead() {}
  // Forgets what the terminal shows, so that the next present() draws the
  // whole screen afresh: another program wrote over it (Ctrl-L).
  virtual void forgetShown() {}
};

}  // namespace kx73
