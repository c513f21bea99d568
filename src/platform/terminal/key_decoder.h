// Bytes from the terminal to key texts. Pure: the caller feeds what it read
// with the time it read it, and asks for keys at a given time; nothing here
// reads a clock or a file. A lone ESC becomes the ESC key only after
// `escDelayMs` of quiet, because it may be the start of a sequence.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal.h"

namespace kx73 {

class KeyDecoder {
 public:
  struct Options {
    int escDelayMs = 25;
    bool shiftJis = false;         // the terminal sends CP932 bytes, not UTF-8
    unsigned char erase = 0x7f;    // the tty's VERASE byte: also Backspace
    std::size_t pasteLimit = 4096; // characters kept from one bracketed paste
    int pasteQuietMs = 1000;       // a paste whose end never comes ends after this quiet
  };

  KeyDecoder() : KeyDecoder(Options{}) {}
  explicit KeyDecoder(Options options);

  // Bytes read at `nowMs` (any steady clock, in milliseconds).
  void feed(std::string_view bytes, std::int64_t nowMs);
  // The next key complete at `nowMs`, or nullopt.
  std::optional<KeyText> next(std::int64_t nowMs);
  // Milliseconds from `nowMs` until an undecided prefix is settled by its
  // timeout; -1 when nothing waits on time.
  int timeoutMs(std::int64_t nowMs) const;

  // The ESC delay from the ESCDELAY environment value (milliseconds, as in
  // ncurses), or the default when it is unset or not a number.
  static int escDelayFrom(const char* value, int fallback = 25);

 private:
  enum class Step { Done, NeedMore };
  // Decodes from the front of the buffer; `timedOut` settles undecided prefixes.
  void decode(bool timedOut);
  void decodeRest(bool timedOut);
  Step decodeEscape(bool timedOut);
  Step decodeCsi(bool timedOut);
  Step decodeText(bool timedOut);
  void emit(KeyText key);
  void consume(std::size_t n) { rest_.remove_prefix(n); }

  Options options_;
  std::string buffer_;
  std::string_view rest_;  // the undecoded part of buffer_, while decoding
  std::deque<KeyText> keys_;
  std::int64_t lastInput_ = 0;
  bool inPaste_ = false;
  std::size_t pasted_ = 0;
};

}  // namespace kx73
