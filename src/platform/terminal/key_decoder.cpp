// Key decoding. The buffer holds bytes not yet turned into keys; decoding
// takes complete keys off its front and stops at a prefix that more bytes
// could still extend (ESC, ESC [ 5, the first byte of a UTF-8 character),
// unless that prefix has waited out its quiet time.
//
// Sequences: CSI (ESC [) and SS3 (ESC O) cursor and editing keys, with or
// without modifier parameters; the linux console's ESC [ [ A..E for F1..F5.
// Keys the pages never read still decode to their extended codes; sequences
// nobody asked for (focus, mouse, replies) are dropped whole.
#include "platform/terminal/key_decoder.h"

#include <charconv>
#include <cstdlib>
#include <vector>

#include "platform/encoding.h"
#include "platform/keys.h"
#include "platform/text.h"

namespace kx73 {

namespace {

const std::string pasteEnd = "\x1b[201~";
constexpr std::size_t longestSequence = 32;

bool isControl(unsigned char b) { return b < 0x20 || b == 0x7f; }

// F1..F10 are 59..68, F11 and F12 133 and 134.
KeyText functionKey(int n) {
  if (n >= 1 && n <= 10) return keys::extended(static_cast<unsigned char>(58 + n));
  if (n == 11) return keys::extended(133);
  if (n == 12) return keys::extended(134);
  return {};
}

// The cursor keys, Home, End and F1..F4 by the letter that ends their CSI or
// SS3 sequence; empty for any other letter.
KeyText letterKey(char c) {
  switch (c) {
    case 'A': return keys::up;
    case 'B': return keys::down;
    case 'C': return keys::right;
    case 'D': return keys::left;
    case 'H': return keys::home;
    case 'F': return keys::end;
    case 'P': return functionKey(1);
    case 'Q': return functionKey(2);
    case 'R': return functionKey(3);
    case 'S': return functionKey(4);
    default: return {};
  }
}

// The key of a CSI sequence ending in `final` after numeric `params`; empty when none.
KeyText csiKey(char final, const std::vector<int>& params) {
  if (final != '~') return letterKey(final);
  switch (params.empty() ? 0 : params[0]) {
    case 1: case 7: return keys::home;
    case 2: return keys::insert;
    case 3: return keys::del;
    case 4: case 8: return keys::end;
    case 5: return keys::pageUp;
    case 6: return keys::pageDown;
    case 11: case 12: case 13: case 14: case 15: return functionKey(params[0] - 10);
    case 17: case 18: case 19: case 20: case 21: return functionKey(params[0] - 11);
    case 23: case 24: return functionKey(params[0] - 12);
    default: return {};
  }
}

// The key of ESC O `c`: cursor keys, F1..F4, and the keypad in application mode.
KeyText ss3Key(char c) {
  if (KeyText key = letterKey(c); !key.empty()) return key;
  switch (c) {
    case 'M': return keys::enter;
    case 'j': return "*";
    case 'k': return "+";
    case 'm': return "-";
    case 'n': return ".";
    case 'o': return "/";
    case 'X': return "=";
    default: break;
  }
  if (c >= 'p' && c <= 'y') return std::string(1, static_cast<char>('0' + (c - 'p')));
  return {};
}

}  // namespace

KeyDecoder::KeyDecoder(Options options) : options_(options) {}

int KeyDecoder::escDelayFrom(const char* value, int fallback) {
  if (value == nullptr || *value == '\0') return fallback;
  int n = 0;
  std::string_view text(value);
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc{} || end != text.data() + text.size() || n < 0 || n > 10000) return fallback;
  return n;
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs) {
  if (inPaste_ && nowMs - lastInput_ >= options_.pasteQuietMs) inPaste_ = false;
  buffer_.append(bytes);
  lastInput_ = nowMs;
}

std::optional<KeyText> KeyDecoder::next(std::int64_t nowMs) {
  std::int64_t quiet = nowMs - lastInput_;
  if (inPaste_ && quiet >= options_.pasteQuietMs) inPaste_ = false;
  if (keys_.empty()) decode(quiet >= options_.escDelayMs);
  if (keys_.empty()) return std::nullopt;
  KeyText key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

int KeyDecoder::timeoutMs(std::int64_t nowMs) const {
  std::int64_t due;
  if (!buffer_.empty()) {
    due = lastInput_ + options_.escDelayMs;
  } else if (inPaste_) {
    due = lastInput_ + options_.pasteQuietMs;
  } else {
    return -1;
  }
  return due <= nowMs ? 0 : static_cast<int>(due - nowMs);
}

void KeyDecoder::emit(KeyText key) {
  if (!inPaste_) {
    keys_.push_back(std::move(key));
  } else if (pasted_ < options_.pasteLimit) {
    keys_.push_back(std::move(key));
    ++pasted_;
  }
}

// Decodes over a view of the buffer, then drops what was consumed at once.
void KeyDecoder::decode(bool timedOut) {
  rest_ = buffer_;
  decodeRest(timedOut);
  buffer_.erase(0, buffer_.size() - rest_.size());
  rest_ = {};
}

void KeyDecoder::decodeRest(bool timedOut) {
  while (!rest_.empty()) {
    auto b = static_cast<unsigned char>(rest_[0]);
    if (inPaste_) {
      // Pasted text arrives as typed characters; line breaks and every other
      // control byte are dropped, and only the end marker ends it.
      if (b == 0x1b) {
        if (rest_.compare(0, pasteEnd.size(), pasteEnd) == 0) {
          consume(pasteEnd.size());
          inPaste_ = false;
          continue;
        }
        if (!timedOut && pasteEnd.compare(0, rest_.size(), rest_) == 0) return;
        consume(1);
        continue;
      }
      if (isControl(b)) {
        consume(1);
        continue;
      }
      if (decodeText(timedOut) == Step::NeedMore) return;
      continue;
    }
    if (b == 0x1b) {
      if (decodeEscape(timedOut) == Step::NeedMore) return;
    } else if (b == '\r' || b == '\n') {
      consume(1);
      emit(keys::enter);
    } else if (b == 0x7f || b == 0x08 || (b == options_.erase && isControl(b) && b != 0)) {
      consume(1);
      emit(keys::backspace);
    } else if (isControl(b)) {
      consume(1);  // Tab and the other control keys mean nothing to the pages
    } else if (decodeText(timedOut) == Step::NeedMore) {
      return;
    }
  }
}

KeyDecoder::Step KeyDecoder::decodeEscape(bool timedOut) {
  if (rest_.size() == 1) {
    if (!timedOut) return Step::NeedMore;
    consume(1);
    emit(keys::esc);
    return Step::Done;
  }
  char second = rest_[1];
  if (second == '[') return decodeCsi(timedOut);
  if (second == 'O') {
    if (rest_.size() < 3) {
      if (!timedOut) return Step::NeedMore;
      consume(1);
      emit(keys::esc);  // ESC, then O as typed
      return Step::Done;
    }
    KeyText key = ss3Key(rest_[2]);
    consume(3);
    if (!key.empty()) emit(std::move(key));
    return Step::Done;
  }
  // ESC before anything else is the ESC key; what follows is decoded on its own.
  consume(1);
  emit(keys::esc);
  return Step::Done;
}

KeyDecoder::Step KeyDecoder::decodeCsi(bool timedOut) {
  // The linux console's F1..F5: ESC [ [ A..E.
  if (rest_.size() >= 3 && rest_[2] == '[') {
    if (rest_.size() < 4) {
      if (!timedOut) return Step::NeedMore;
      consume(1);
      emit(keys::esc);
      return Step::Done;
    }
    char c = rest_[3];
    consume(4);
    if (c >= 'A' && c <= 'E') emit(functionKey(c - 'A' + 1));
    return Step::Done;
  }
  std::size_t i = 2;
  while (i < rest_.size() && i < longestSequence) {
    auto c = static_cast<unsigned char>(rest_[i]);
    if (c >= 0x40 && c <= 0x7e) break;            // final byte
    if (c < 0x20 || c > 0x3f) {                   // no CSI byte: a broken sequence
      consume(i);
      return Step::Done;
    }
    ++i;
  }
  if (i >= longestSequence) {
    consume(i);
    return Step::Done;
  }
  if (i == rest_.size()) {
    if (!timedOut) return Step::NeedMore;
    consume(1);  // never completed: ESC, then the rest as typed
    emit(keys::esc);
    return Step::Done;
  }
  const std::string body(rest_.substr(2, i - 2));
  char final = rest_[i];
  consume(i + 1);
  // Private forms (ESC [ ? ..., ESC [ < ...) are replies and mouse reports.
  if (!body.empty() && body[0] >= 0x3c) return Step::Done;
  std::vector<int> params;
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t semi = body.find(';', start);
    std::string_view part = std::string_view(body).substr(start, semi == std::string::npos ? body.size() - start : semi - start);
    int value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc{} || end != part.data() + part.size()) value = part.empty() ? 0 : -1;
    params.push_back(value);
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  if (final == '~' && !params.empty() && params[0] == 200) {
    inPaste_ = true;
    pasted_ = 0;
    return Step::Done;
  }
  KeyText key = csiKey(final, params);
  if (!key.empty()) emit(std::move(key));
  return Step::Done;
}

KeyDecoder::Step KeyDecoder::decodeText(bool timedOut) {
  auto b = static_cast<unsigned char>(rest_[0]);
  if (b < 0x80) {
    consume(1);
    emit(std::string(1, static_cast<char>(b)));
    return Step::Done;
  }
  if (options_.shiftJis) {
    if (b >= 0xa1 && b <= 0xdf) {
      consume(1);
      emit(std::string(1, static_cast<char>(b)));
      return Step::Done;
    }
    if (!isLeadByte(b)) {
      consume(1);
      return Step::Done;
    }
    if (rest_.size() < 2) {
      if (!timedOut) return Step::NeedMore;
      consume(1);
      return Step::Done;
    }
    std::string pair(rest_.substr(0, 2));
    auto trail = static_cast<unsigned char>(pair[1]);
    bool trailByte = trail >= 0x40 && trail <= 0xfc && trail != 0x7f;
    if (trailByte && cp932CharToUtf8(pair)) {
      consume(2);
      emit(std::move(pair));
    } else {
      consume(trailByte ? 2 : 1);  // a pair that is no character goes whole
    }
    return Step::Done;
  }
  // UTF-8: one character, converted to CP932 or ignored.
  std::size_t length = b >= 0xc2 && b <= 0xdf ? 2 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xf0 && b <= 0xf4 ? 4 : 0;
  if (length == 0) {
    consume(1);
    return Step::Done;
  }
  char32_t cp = b & (0x7f >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (k >= rest_.size()) {
      if (!timedOut) return Step::NeedMore;
      consume(1);
      return Step::Done;
    }
    auto c = static_cast<unsigned char>(rest_[k]);
    if ((c & 0xc0) != 0x80) {
      consume(1);
      return Step::Done;
    }
    cp = (cp << 6) | (c & 0x3f);
  }
  consume(length);
  static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < smallest[length] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return Step::Done;
  if (auto bytes = codePointToCp932(cp)) {
    if (!bytes->empty() && !(bytes->size() == 1 && isControl(static_cast<unsigned char>((*bytes)[0])))) {
      emit(std::move(*bytes));
    }
  }
  return Step::Done;
}

}  // namespace kx73
