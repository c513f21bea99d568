// Bytes from the terminal to key texts. Pure: the caller feeds what it read
// with the time it read it, and asks for keys at a given time; nothing here
// reads a clock or a file.
//
// ESC starts a sequence or an Alt key, so a prefix that more bytes could
// still extend (ESC, ESC [ 5, the first byte of a UTF-8 character) waits
// `escDelayMs`, counted from the time its first byte was read. Bytes that
// come within that time belong to it; a byte that comes later, or a call of
// next() after the time is up, settles it on its own (a lone ESC is then
// the ESC key). Bytes the caller found already waiting when it looked
// always belong to the prefix, however late the caller got round to
// reading them: they may have come at once. So the caller must read what
// the terminal holds before it asks for a key.
//
// A string the terminal sends (OSC, DCS ...: replies, reports) is dropped
// as it comes, up to its end, without keeping its bytes; one whose end
// never comes ends after `stringQuietMs` without bytes, as a paste does.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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
    int stringQuietMs = 250;       // a string (OSC, DCS ...) whose end never comes ends after this quiet
    bool kittyProtocol = false;    // keys come by the kitty keyboard protocol: CSI P is F1, not st's Delete
  };

  KeyDecoder() : KeyDecoder(Options{}) {}
  explicit KeyDecoder(Options options);

  // Bytes read at `nowMs` (any steady clock, in milliseconds; never going
  // back). `waiting`: they were already there when the caller looked, so
  // they may have come at any time since its last look.
  void feed(std::string_view bytes, std::int64_t nowMs, bool waiting = false);
  // The next key complete at `nowMs`, or nullopt. The caller has fed all it
  // could read by then.
  std::optional<KeyText> next(std::int64_t nowMs);
  // A key is decoded and waiting: next() gives it whatever the time.
  bool hasKey() const { return !keys_.empty(); }
  // Forgets the keys decoded and the prefix still undecided; a paste under
  // way stays one.
  void discardKeys();
  // The terminal was told to send keys by the kitty keyboard protocol, or
  // no longer.
  void setKittyProtocol(bool on) { options_.kittyProtocol = on; }
  // The flags the terminal reported for the kitty keyboard protocol, once
  // since the last call: it answered the query, so it speaks the protocol.
  std::optional<int> takeKeyboardFlags() { return std::exchange(keyboardFlags_, std::nullopt); }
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
  Step decodeKey(bool timedOut);
  Step decodePasted(bool timedOut);
  Step decodeString(bool timedOut);
  void emit(KeyText key);
  void consume(std::size_t n) { rest_.remove_prefix(n); }
  bool timedOut(std::int64_t nowMs) const { return nowMs - pendingSince_ >= options_.escDelayMs; }

  Options options_;
  std::string buffer_;     // an undecided prefix, between calls
  std::string_view rest_;  // the undecoded part of buffer_, while decoding
  std::deque<KeyText> keys_;
  std::int64_t pendingSince_ = 0;  // when the first byte of buffer_ was read
  std::int64_t lastInput_ = 0;
  bool inPaste_ = false;
  bool inLongSequence_ = false;  // dropping the rest of an overlong sequence
  bool inString_ = false;        // dropping a string up to its end
  unsigned char stringLead_ = 0; // the lead byte of a UTF-8 character inside the string
  int stringOwed_ = 0;           // its continuation bytes still to come
  std::optional<int> keyboardFlags_;
  std::size_t pasted_ = 0;
};

}  // namespace kx73
